/*
 * Builds the failures for bad arguments and checks preconditions. The Checks factories only return
 * an IllegalArgument with its message filled in, so the caller has to write the throw; calling one
 * alone has no effect. Preconditions works the other way: its checks throw an UncheckedFailure
 * themselves. The two therefore end in different failure types, which matters to code that catches
 * them.
 */
#include "checks.h"

#include <chrono>
#include <thread>

namespace Kelvane::Core {

namespace {

// The fixed texts of the messages. Parts are joined with nothing in between; a lead-in
// that opens a quotation ends with an apostrophe and the message closes it.
const QLatin1String s_unhandledLeadIn("Unhandled value '");
const QLatin1String s_unhandledOfType("' of enumeration '");
const QLatin1String s_unhandledClose("'");
const QLatin1String s_unhandledNull("Unhandled value: the value is absent.");
const QLatin1String s_badIndex("Bad index '");
const QLatin1String s_badChar("Bad character '");
const QLatin1String s_badText("Bad text '");
const QLatin1String s_badObject("Bad object '");
const QLatin1String s_badArgument("Bad argument of type '");
const QLatin1String s_badNullArgument("Bad argument: the argument is absent.");
const QLatin1String s_unsupported("This operation is not supported.");
const QLatin1String s_close("'");
const QLatin1String s_null("null");

const QLatin1String s_argumentLeadIn("Illegal argument: ");
const QLatin1String s_notNullLeadIn("Required value is absent: ");
const QLatin1String s_nullLeadIn("Value must be absent: ");
const QLatin1String s_defaultText("check failed");

QString orNull(const QString& text)
{
    // Makes a null text readable in a message, while an empty one stays empty and shows as two
    // adjacent apostrophes.
    return text.isNull() ? QString(s_null) : text;
}

} // namespace

IllegalArgument Checks::unhandledValueNamed(const QString& constantName,
                                            const QString& enumerationType)
{
    // For a constant RED of type Color the message is "Unhandled value 'RED' of enumeration
    // 'Color'".
    return IllegalArgument(s_unhandledLeadIn + constantName + s_unhandledOfType + enumerationType
                           + s_unhandledClose);
}

IllegalArgument Checks::unhandledNullValue()
{
    return IllegalArgument(s_unhandledNull);
}

IllegalArgument Checks::badIndex(int index)
{
    return IllegalArgument(s_badIndex + QString::number(index) + s_close);
}

IllegalArgument Checks::badChar(QChar character)
{
    return IllegalArgument(s_badChar + character + s_close);
}

IllegalArgument Checks::badText(const QString& text)
{
    return IllegalArgument(s_badText + orNull(text) + s_close);
}

IllegalArgument Checks::badObject(const QString& textForm)
{
    return IllegalArgument(s_badObject + orNull(textForm) + s_close);
}

IllegalArgument Checks::badArgumentOfType(const std::type_info& runtimeType)
{
    // The word "class " is a fixed part of the message, whatever kind of type was passed.
    return IllegalArgument(s_badArgument + QStringLiteral("class ")
                           + QString::fromStdString(typeName(runtimeType)) + s_close);
}

IllegalArgument Checks::badNullArgument()
{
    return IllegalArgument(s_badNullArgument);
}

IllegalArgument Checks::unsupported()
{
    return IllegalArgument(s_unsupported);
}

bool Checks::allCharsMatch(const QString& text)
{
    // Tests for Unicode decimal digits, so digits of other scripts pass as well as 0 to 9. An
    // empty text passes because the loop finds nothing to reject. A digit outside the basic plane
    // is stored as two surrogates, which are not in this category, and fails.
    for (const QChar character : text) {
        if (character.category() != QChar::Number_DecimalDigit)
            return false;
    }
    return true;
}

void Checks::sleepQuietly(qint64 milliseconds)
{
    // Zero and negative differ: zero gives up the rest of the time slice, a negative value throws
    // and the message carries the number.
    if (milliseconds < 0)
        throw IllegalArgument(QStringLiteral("Timeout value is negative: ")
                              + QString::number(milliseconds));
    if (milliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

Callback Checks::doNothing()
{
    // Gives callers something they can invoke without testing for a missing callback.
    return [] {
    };
}

void Preconditions::checkArgument(bool condition)
{
    // The fixed text stands in for a message, so a failed check reads "Illegal argument: check
    // failed".
    if (!condition)
        throw UncheckedFailure(s_argumentLeadIn + s_defaultText);
}

void Preconditions::checkArgument(bool condition, const QString& message)
{
    // The message is built by the caller even when the condition holds, so a costly one is paid
    // for on each call.
    if (!condition)
        throw UncheckedFailure(s_argumentLeadIn + orNull(message));
}

QString Preconditions::defaultText()
{
    return s_defaultText;
}

void Preconditions::failNotNull(const QString& message)
{
    // Throws without testing anything; the decision that the value is absent has to be made before
    // the call.
    throw UncheckedFailure(s_notNullLeadIn + orNull(message));
}

void Preconditions::failNull(const QString& message)
{
    throw UncheckedFailure(s_nullLeadIn + orNull(message));
}

} // namespace Kelvane::Core
