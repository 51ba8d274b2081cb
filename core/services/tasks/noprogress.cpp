#include "noprogress.h"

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
    return true;
}

void NoProgress::progress(const QString&, qint64) { }

} // namespace Kelvane::Core
