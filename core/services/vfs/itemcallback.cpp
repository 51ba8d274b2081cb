/*
 * Answers a failed query through the callback's own deliver, with a null result and the failure
 * itself left out.
 */
#include "itemcallback.h"

namespace Kelvane::Core {

ItemCallback::~ItemCallback() = default;

void ItemCallback::failed(const QPointer<QObject>& owner,
                          const std::shared_ptr<const EntryInfo>& previous,
                          const std::exception_ptr& /*failure*/)
{
    deliver(owner, previous, nullptr);
}

} // namespace Kelvane::Core
