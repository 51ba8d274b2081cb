#pragma once

#include <core/services/services_export.h>

#include <QString>

#include <exception>
#include <stdexcept>

namespace Kelvane::Core {

/// A failure of the tagged text format: a file that can't be read or written, a line that
/// doesn't scan, an element that isn't where the caller expects it. A handled failure like
/// CoreFailure; its message names the source, the line and, inside a line, the column.
class KELVANE_CORE_SERVICES_EXPORT ParseProblem : public std::runtime_error
{
public:
    /// A failure with a message only, for problems that have no source or position yet.
    explicit ParseProblem(const QString& message);
    ~ParseProblem() override;

    /// "source:line: text"; a null or empty source name is replaced by a fixed placeholder.
    static ParseProblem atLine(const QString& sourceName, int lineNumber, const QString& text);
    /// "source:line:column: text"; a column of -1 (no position) gives the atLine form.
    static ParseProblem atColumn(const QString& sourceName, int lineNumber, int column,
                                 const QString& text);
    /// "value@text", carrying the failure that caused it.
    static ParseProblem forValue(const QString& value, const QString& text,
                                 std::exception_ptr cause);

    /// The whole message, as what() gives it.
    QString message() const;
    /// The source name given, null when the problem has none.
    QString sourceName() const { return m_sourceName; }
    /// The line number, -1 when the problem has none.
    int lineNumber() const { return m_lineNumber; }
    /// The 1-based column inside the line, -1 when the problem has none.
    int column() const { return m_column; }
    /// The failure this one wraps; null unless built by forValue.
    std::exception_ptr cause() const { return m_cause; }

private:
    ParseProblem(const QString& message, const QString& sourceName, int lineNumber, int column,
                 std::exception_ptr cause);

    QString m_sourceName;
    int m_lineNumber = -1;
    int m_column = -1;
    std::exception_ptr m_cause;
};

} // namespace Kelvane::Core
