#include "wordlist.h"

#include <core/services/util/textsplit.h>

#include <QRegularExpression>
#include <QString>

namespace Kelvane::Settings {

const QRegularExpression& WordList::separators()
{
    static const QRegularExpression s_separators(QStringLiteral("[\\s,;]+"));
    return s_separators;
}

QStringList WordList::words(const QString& text)
{
    QStringList words;
    for (const QString& piece : Core::splitDroppingTrailingEmpty(text, separators())) {
        const QString word = piece.trimmed();
        if (!word.isEmpty())
            words.append(word);
    }
    return words;
}

QString WordList::normalise(const QString& text)
{
    // An empty list joins to a null text, which a setting does not take.
    const QString joined = words(text).join(u' ');
    return joined.isNull() ? QStringLiteral("") : joined;
}

} // namespace Kelvane::Settings
