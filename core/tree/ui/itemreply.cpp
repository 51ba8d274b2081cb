/*
 * Passes the outcome of a request to one of two stored functions, and turns a captured exception
 * into text for the user.
 */
#include "itemreply.h"

#include <core/services/failures/failures.h>
#include <core/services/failures/shownmessage.h>

#include <exception>

namespace Kelvane::Tree {

std::shared_ptr<ItemReply> ItemReply::make(ResultHandler onResult, FailureHandler onFailure)
{
    return std::make_shared<ItemReply>(std::move(onResult), std::move(onFailure));
}

ItemReply::ItemReply(ResultHandler onResult, FailureHandler onFailure)
    : m_onResult(std::move(onResult))
    , m_onFailure(std::move(onFailure))
{ }

void ItemReply::onResult(const std::shared_ptr<const Core::EntryInfo>& result)
{
    // Calling an empty std::function throws, so a reply whose handler was left out is dropped
    // here.
    if (m_onResult)
        m_onResult(result);
}

void ItemReply::onFailure(const std::exception_ptr& failure)
{
    if (m_onFailure)
        m_onFailure(failure);
}

QString ItemReply::message(const std::exception_ptr& failure)
{
    try {
        // Rethrowing needs a non-null pointer; a null one, like an exception not derived from
        // std::exception, ends at the fixed text.
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception& caught) {
        return Core::shownMessage(caught);
    } catch (...) { }
    return QStringLiteral("The item could not be read.");
}

} // namespace Kelvane::Tree
