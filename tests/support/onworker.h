#pragma once

// Remote file systems refuse every call on the UI thread, so the tests make theirs on a
// worker and wait for the answer.

#include <future>
#include <utility>

namespace Kelvane::Testing {

template<class Function>
auto onWorker(Function&& function)
{
    return std::async(std::launch::async, std::forward<Function>(function)).get();
}

} // namespace Kelvane::Testing
