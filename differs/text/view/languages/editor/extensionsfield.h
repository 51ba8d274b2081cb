#pragma once

#include <differs/text/view/textview_export.h>

#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace Kelvane::TextView {

/// The file-name extensions of a language in one line: a label, the field and a note on how
/// they are written. Leaving the field puts its words in normal form (single blanks between
/// them, none around). UI thread only.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT ExtensionsField : public QWidget
{
    Q_OBJECT

public:
    static const QString LABEL_TEXT;
    static const QString STATUS_TEXT;

    explicit ExtensionsField(QWidget* parent = nullptr);

    /// The extensions in the field, in normal form: without empty ones, whatever the field
    /// holds at the moment.
    QStringList words() const;
    /// Shows the extensions joined by single blanks.
    void setWords(const QStringList& words);

    QLineEdit* textField() const { return m_text; }
    QLabel* statusControl() const { return m_status; }

private:
    QLineEdit* m_text;
    QLabel* m_status;
};

} // namespace Kelvane::TextView
