// A test program leaves only once its other threads have ended.
//
// Qt Test runs every test function under a watchdog thread, and Qt's threads
// are detached: when the watchdog is told to stop, the program may leave
// main() before that thread has released its thread data. If Qt's own
// teardown at exit comes first, the release never happens, and the leak check
// that runs at exit reports the thread data (152 bytes from libQt6Core) as
// leaked. The object below is destroyed at exit before Qt tears down, and
// waits a bounded time for the process to be down to this one thread.

#include <chrono>
#include <filesystem>
#include <iterator>
#include <thread>

namespace {

std::ptrdiff_t threadsOfThisProcess()
{
    std::error_code error;
    const std::filesystem::directory_iterator tasks("/proc/self/task", error);
    return error ? 1 : std::distance(tasks, std::filesystem::directory_iterator());
}

struct OtherThreadsEnded
{
    OtherThreadsEnded() = default;
    OtherThreadsEnded(const OtherThreadsEnded &) = delete;
    OtherThreadsEnded &operator=(const OtherThreadsEnded &) = delete;
    ~OtherThreadsEnded()
    {
        using namespace std::chrono_literals;
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (threadsOfThisProcess() > 1 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(2ms);
    }
};

const OtherThreadsEnded waitAtExit;

} // namespace
