#pragma once

#include <differs/text/view/textview_export.h>

#include <QPointer>
#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace Kelvane::Text {
class TextInput;
}

namespace Kelvane::TextView {

/// The bar under a pane: the caret's line and column, the selection length, and the input's
/// line ending, charset and byte-order mark.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT FileInfoBar : public QWidget
{
    Q_OBJECT
public:
    static const QString BOM_PRESENT;
    static const QString BOM_ABSENT;
    /// Shown beside the line ending of a text that held more than one kind.
    static const QString MIXED_LINE_ENDINGS;

    explicit FileInfoBar(QWidget* parent = nullptr);
    ~FileInfoBar() override;

    /// Caret and selection changes of the viewer update the bar (after the change's event).
    void attach(QPlainTextEdit& viewer);
    void setInput(const Text::TextInput& input);
    void showCaret(int line, int column, int selectionLength);

    /// The six value texts, in order: line, column, selection, line ending, charset, mark.
    QStringList values() const;

private:
    void postUpdate();
    void showValue(int index, const QString& text);

    QList<QLabel*> m_values;
    QList<int> m_reserved;
    QPointer<QPlainTextEdit> m_viewer;
    bool m_updatePosted = false;
};

} // namespace Kelvane::TextView
