/*
 * Builds the failure types and turns failures back into text. Messages go into the standard
 * exception bases as UTF-8 and are decoded the same way, so text outside ASCII survives the round
 * trip. A CoreFailure made from a cause takes that cause's text form as its own message and keeps
 * the cause for callers that want to look deeper.
 */
#include "failures.h"

#include "enums.h"

#include <typeinfo>

namespace Kelvane::Core {

namespace {

std::string utf8(const QString& text)
{
    return text.toStdString();
}

} // namespace

IllegalArgument::IllegalArgument(const QString& message)
    : std::invalid_argument(utf8(message))
{ }

IllegalArgument::~IllegalArgument() = default;

UncheckedFailure::UncheckedFailure(const QString& message)
    : std::logic_error(utf8(message))
{ }

UncheckedFailure::~UncheckedFailure() = default;

CoreFailure::CoreFailure(const QString& message)
    : std::runtime_error(utf8(message))
{ }

// The base is initialised before m_cause, so the text is taken from the parameter before it is
// moved away.
CoreFailure::CoreFailure(std::exception_ptr cause)
    : std::runtime_error(cause ? utf8(failureText(cause)) : std::string())
    , m_cause(std::move(cause))
{ }

CoreFailure::~CoreFailure() = default;

QString CoreFailure::message() const
{
    return failureMessage(*this);
}

QString CoreFailure::category() const
{
    return QStringLiteral("The operation could not be completed.");
}

QString failureMessage(const std::exception& failure)
{
    return QString::fromUtf8(failure.what());
}

QString failureMessage(const std::exception_ptr& failure)
{
    // The pointer must not be null, since rethrowing a null one is undefined; failureText and
    // shownMessage test for null first.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& caught) {
        return failureMessage(caught);
    } catch (...) {
        return QStringLiteral("an unknown failure");
    }
}

QString failureText(const std::exception_ptr& failure)
{
    if (!failure)
        return QStringLiteral("null");
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& caught) {
        // The exception is caught by reference, so typeid gives its run-time type: a CoreFailure
        // with the message "disk full" becomes "Kelvane::Core::CoreFailure: disk full".
        const QString type = QString::fromStdString(typeName(typeid(caught)));
        const QString message = failureMessage(caught);
        return message.isEmpty() ? type : type + QStringLiteral(": ") + message;
    } catch (...) {
        return QStringLiteral("Unknown failure");
    }
}

} // namespace Kelvane::Core
