#include "threads.h"

#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <chrono>
#include <thread>
#endif

namespace verify {

#ifdef _WIN32

namespace {
struct Task {
    void (*work)(void*);
    void* context;
};

DWORD WINAPI run_task(LPVOID task) {
    const Task& t = *static_cast<const Task*>(task);
    t.work(t.context);
    return 0;
}
}  // namespace

void run_threads(std::uint64_t count, void (*work)(void*), void* context,
                 const std::function<void()>& watch) {
    // The threads read this local through a pointer; it stays valid because the function waits for
    // them before it returns.
    Task task{work, context};
    std::vector<HANDLE> threads;
    for (std::uint64_t i = 0; i < count; ++i) {
        const HANDLE thread = CreateThread(nullptr, 0, run_task, &task, 0, nullptr);
        // A failed creation only lowers the number of workers, so work must share out its load at
        // run time.
        if (thread != nullptr) {
            threads.push_back(thread);
        }
    }
    if (threads.empty()) {
        work(context);  // no thread could be made: this one does the work
    }
    watch();
    for (const HANDLE thread : threads) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
}

void pause_for(unsigned milliseconds) {
    Sleep(milliseconds);
}

#else

void run_threads(std::uint64_t count, void (*work)(void*), void* context,
                 const std::function<void()>& watch) {
    std::vector<std::thread> threads;
    for (std::uint64_t i = 0; i < count; ++i) {
        threads.emplace_back(work, context);
    }
    watch();
    for (std::thread& thread : threads) {
        thread.join();
    }
}

void pause_for(unsigned milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

#endif

}  // namespace verify
