#include "fieldwords.h"

#include <differs/text/view/languages/language.h>

#include <core/services/failures/failures.h>

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace Kelvane::TextView {

namespace {

/// Rewrites a field's text in its normal form when the field loses the focus; left
/// untouched when it already is, so that the field's undo history stays.
class FocusOutNormaliser : public QObject
{
public:
    explicit FocusOutNormaliser(QWidget* field)
        : QObject(field)
    {
        field->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A pop-up such as the field's own context menu takes the focus only for a moment.
        if (event->type() != QEvent::FocusOut
            || static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
            return false;
        if (auto* line = qobject_cast<QLineEdit*>(watched)) {
            const QString text = FieldWords::normalised(line->text());
            if (text != line->text())
                line->setText(text);
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(watched)) {
            const QString text = FieldWords::normalised(plain->toPlainText());
            if (text != plain->toPlainText())
                plain->setPlainText(text);
        }
        return false;
    }
};

} // namespace

const QString FieldWords::SEPARATOR_PATTERN = QStringLiteral("\\s+");

QStringList FieldWords::words(const QString& text)
{
    QStringList words;
    for (const QString& piece : splitWords(text, SEPARATOR_PATTERN)) {
        const QString word = piece.trimmed();
        if (!word.isEmpty())
            words.append(word);
    }
    return words;
}

QString FieldWords::normalised(const QString& text)
{
    return words(text).join(u' ');
}

void FieldWords::normaliseOnFocusOut(QWidget* field)
{
    if (!qobject_cast<QLineEdit*>(field) && !qobject_cast<QPlainTextEdit*>(field))
        throw Core::IllegalArgument(
            QStringLiteral("Only line edits and plain text edits hold words"));
    new FocusOutNormaliser(field);
}

} // namespace Kelvane::TextView
