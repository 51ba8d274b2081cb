/*
 * Carries a go-on flag from a controlling thread to the operation that polls it; reports are
 * dropped, so the flag is the only state.
 */
#include "flagprogress.h"

namespace Kelvane::Core {

FlagProgress::FlagProgress() = default;

FlagProgress::~FlagProgress() = default;

void FlagProgress::note(const QString&) { }

bool FlagProgress::shouldContinue()
{
    return m_continue.load(std::memory_order_seq_cst);
}

void FlagProgress::progress(const QString&, qint64) { }

void FlagProgress::setContinue(bool flag)
{
    m_continue.store(flag, std::memory_order_seq_cst);
}

} // namespace Kelvane::Core
