/*
 * Builds the message text once, when the problem is made, and keeps the position beside it as
 * separate fields. The factories and the public constructor all end in the private constructor,
 * which hands the finished text to std::runtime_error. A problem without a position carries -1 for
 * line and column.
 */
#include "parseproblem.h"

#include <core/services/failures/failures.h>

namespace Kelvane::Core {

namespace {

// Compiler-style positions ("file:12:5: text") are what developers and log readers expect.
const QLatin1String s_positionSeparator(":");
const QLatin1String s_textSeparator(": ");
const QLatin1Char s_valueSeparator('@');
const QLatin1String s_noSourcePlaceholder("(no source)");

QString sourceText(const QString& sourceName)
{
    // The placeholder goes into the message only; sourceName() still returns the empty name that
    // was given.
    return sourceName.isEmpty() ? QString(s_noSourcePlaceholder) : sourceName;
}

} // namespace

ParseProblem::ParseProblem(const QString& message)
    : ParseProblem(message, QString(), -1, -1, nullptr)
{ }

ParseProblem::ParseProblem(const QString& message, const QString& sourceName, int lineNumber,
                           int column, std::exception_ptr cause)
    : std::runtime_error(message.toStdString())
    , m_sourceName(sourceName)
    , m_lineNumber(lineNumber)
    , m_column(column)
    , m_cause(std::move(cause))
{ }

ParseProblem::~ParseProblem() = default;

ParseProblem ParseProblem::atLine(const QString& sourceName, int lineNumber, const QString& text)
{
    const QString message = sourceText(sourceName) + s_positionSeparator
        + QString::number(lineNumber) + s_textSeparator + text;
    return ParseProblem(message, sourceName, lineNumber, -1, nullptr);
}

ParseProblem ParseProblem::atColumn(const QString& sourceName, int lineNumber, int column,
                                    const QString& text)
{
    if (column < 0)
        return atLine(sourceName, lineNumber, text);
    const QString message = sourceText(sourceName) + s_positionSeparator
        + QString::number(lineNumber) + s_positionSeparator + QString::number(column)
        + s_textSeparator + text;
    return ParseProblem(message, sourceName, lineNumber, column, nullptr);
}

ParseProblem ParseProblem::forValue(const QString& value, const QString& text,
                                    std::exception_ptr cause)
{
    // The value stands where a source name would, but only in the text: the source name stays null
    // and both positions -1.
    return ParseProblem(value + s_valueSeparator + text, QString(), -1, -1, std::move(cause));
}

QString ParseProblem::message() const
{
    return failureMessage(*this);
}

} // namespace Kelvane::Core
