#pragma once

#include "tagrecord.h"

#include <core/services/failures/enums.h>
#include <core/services/services_export.h>
#include <core/services/util/statemachine.h>

#include <QString>

#include <optional>
#include <stdexcept>

namespace Kelvane::Core {

/// The states of TagScanner while it walks through one line.
KELVANE_ENUM(ScanState, BEFORE_TAG, TAG_OPENED, IN_NAME, BETWEEN_ATTRIBUTES, IN_ATTRIBUTE_NAME,
             AFTER_EQUALS, IN_VALUE, AFTER_SLASH, AFTER_TAG)

/// The scanner's failure for one line: a text and the 1-based column of the offending
/// character (leading blanks counted), -1 when there is no position.
class KELVANE_CORE_SERVICES_EXPORT TagSyntaxError : public std::runtime_error
{
public:
    TagSyntaxError(const QString& message, int column);
    ~TagSyntaxError() override;

    QString message() const;
    int column() const { return m_column; }

private:
    int m_column;
};

/// Turns one line of the tagged text format into one tag record, in time linear in the
/// line's length.
class KELVANE_CORE_SERVICES_EXPORT TagScanner
{
public:
    /// The most attributes one tag may hold; the program's own tags hold a handful.
    static constexpr qsizetype maxAttributes = 1024;

    TagScanner();
    ~TagScanner();

    /// Scans one line; none stands for the end of the text. Throws TagSyntaxError for a
    /// malformed tag or one with more than maxAttributes attributes (at the column of the
    /// first attribute too many), and IllegalArgument when the line completes no element name (an
    /// empty or blank line, or one that ends inside the name).
    TagRecord scanLine(const std::optional<QString>& line);

private:
    StateMachine<ScanState> m_machine;
    QString m_buffer;
    bool m_closing = false;
    bool m_emptyMarked = true;
};

} // namespace Kelvane::Core
