#pragma once

#include <core/services/services_export.h>

#include <QString>

#include <exception>
#include <stdexcept>

namespace Kelvane::Core {

/// A value that an operation does not accept: a programming error, never a user error.
/// Built by the factories of Checks; its message quotes the offending value.
class KELVANE_CORE_SERVICES_EXPORT IllegalArgument : public std::invalid_argument
{
public:
    explicit IllegalArgument(const QString& message);
    ~IllegalArgument() override;
};

/// A broken precondition (Preconditions): a programming error.
class KELVANE_CORE_SERVICES_EXPORT UncheckedFailure : public std::logic_error
{
public:
    explicit UncheckedFailure(const QString& message);
    ~UncheckedFailure() override;
};

/// An outside condition that callers are expected to handle: a file that can't be read, a
/// store that can't be opened, a contribution that can't be created. Carries either a
/// message or the failure that caused it.
class KELVANE_CORE_SERVICES_EXPORT CoreFailure : public std::runtime_error
{
public:
    explicit CoreFailure(const QString& message);
    /// The message is the cause's text form; a null cause gives no message.
    explicit CoreFailure(std::exception_ptr cause);
    ~CoreFailure() override;

    /// The failure this one wraps; null when it was built from a message.
    std::exception_ptr cause() const { return m_cause; }
    /// The message, empty when there is none.
    QString message() const;
    /// A fixed title shared by every core failure, shown above the details.
    virtual QString category() const;

private:
    std::exception_ptr m_cause;
};

/// The message of a failure as text (what() decoded as UTF-8).
KELVANE_CORE_SERVICES_EXPORT QString failureMessage(const std::exception& failure);
/// The message of a held failure; a failure that is no standard exception gives a fixed text.
KELVANE_CORE_SERVICES_EXPORT QString failureMessage(const std::exception_ptr& failure);

/// The text form of a failure: its run-time type name, then ": " and its message when it
/// has one. Unknown (non-standard) failures give a fixed text.
KELVANE_CORE_SERVICES_EXPORT QString failureText(const std::exception_ptr& failure);

} // namespace Kelvane::Core
