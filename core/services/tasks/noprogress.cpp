#include "noprogress.h"

#include "cancellablework.h"

namespace Kelvane::Core {

NoProgress::NoProgress() = default;

NoProgress::~NoProgress() = default;

NoProgress& NoProgress::instance()
{
    static NoProgress shared;
    return shared;
}

void NoProgress::note(const QString&) { }

bool NoProgress::shouldContinue()
{
    // A caller without a monitor of its own may still run inside work the user can cancel.
    return CancellableWork::shouldContinue();
}

void NoProgress::progress(const QString&, qint64) { }

} // namespace Kelvane::Core
