#pragma once

#include <differs/text/view/textview_export.h>

#include <QColor>
#include <QWidget>

class QCheckBox;

namespace Kelvane::Ui {
class ButtonField;
}

namespace Kelvane::TextView {

struct RuleStyle;

/// Edits a rule's colour and style: a colour swatch that opens the colour dialog, and bold
/// and italic switches. Keeps a reference to the style, which must outlive it, and writes
/// into it on commit only. UI thread only.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT RuleStyleEditor : public QWidget
{
    Q_OBJECT

public:
    static const QString BOLD_TEXT;
    static const QString ITALIC_TEXT;
    static const QString COLOR_TIP;
    static const QString DIALOG_TITLE;
    static constexpr int SWATCH_INSET = 5;
    static constexpr int SWATCH_WIDTH = 70;

    RuleStyleEditor(RuleStyle& style, QWidget* parent);

    /// The flags from the two switches and the colour shown.
    void commit();

    /// The colour the swatch shows; the style gets it on commit.
    QColor color() const { return m_color; }
    /// Shows another colour (as choosing it in the dialog does).
    void setColor(const QColor& color);
    /// Opens the colour dialog at the current colour, application-modal; a chosen colour
    /// replaces it. Returns at once.
    void openColorDialog();

    Ui::ButtonField* swatch() const { return m_swatch; }
    QCheckBox* boldBox() const { return m_bold; }
    QCheckBox* italicBox() const { return m_italic; }

private:
    RuleStyle& m_style;
    QColor m_color;
    Ui::ButtonField* m_swatch;
    QCheckBox* m_bold;
    QCheckBox* m_italic;
};

} // namespace Kelvane::TextView
