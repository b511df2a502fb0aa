/*
 * Polls a condition on the calling thread, sleeping between tries.
 */
#include "support/WaitFor.h"

#include <thread>

namespace testsupport
{
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done())
    {
        // Tested only after `done` fails, so even a zero limit polls once.
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
}
