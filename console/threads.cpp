#include "threads.h"

#include <new>

#ifdef _WIN32
#include <windows.h>

#include <bit>
#else
#include <sched.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cstring>
#endif

namespace console {

#ifdef _WIN32

namespace {

static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*));

struct Start {
    void (*work)(void*);
    void* context;
};

DWORD WINAPI run_started(LPVOID start) {
    const Start begun = *static_cast<const Start*>(start);
    delete static_cast<Start*>(start);
    begun.work(begun.context);
    return 0;
}

SRWLOCK* srw(void*& lock) {
    return reinterpret_cast<SRWLOCK*>(&lock);
}

CONDITION_VARIABLE* condition(void*& variable) {
    return reinterpret_cast<CONDITION_VARIABLE*>(&variable);
}

}  // namespace

bool start_thread(ThreadHandle& thread, void (*work)(void*), void* context) {
    auto* start = new (std::nothrow) Start{work, context};
    if (start == nullptr) {
        return false;
    }
    thread = CreateThread(nullptr, 0, run_started, start, 0, nullptr);
    if (thread == nullptr) {
        delete start;
        return false;
    }
    return true;
}

void join_thread(ThreadHandle thread) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

unsigned available_cpus() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0 && process != 0) {
        return static_cast<unsigned>(std::popcount(process));
    }
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? static_cast<unsigned>(info.dwNumberOfProcessors) : 1U;
}

// SRWLOCK_INIT and CONDITION_VARIABLE_INIT are both a null pointer.
Monitor::Monitor() = default;
Monitor::~Monitor() = default;

void Monitor::lock() {
    AcquireSRWLockExclusive(srw(lock_));
}

void Monitor::unlock() {
    ReleaseSRWLockExclusive(srw(lock_));
}

void Monitor::wait(std::size_t condition_number) {
    SleepConditionVariableSRW(condition(conditions_[condition_number]), srw(lock_), INFINITE, 0);
}

void Monitor::notify_one(std::size_t condition_number) {
    WakeConditionVariable(condition(conditions_[condition_number]));
}

void Monitor::notify_all(std::size_t condition_number) {
    WakeAllConditionVariable(condition(conditions_[condition_number]));
}

#else

namespace {

struct Start {
    void (*work)(void*);
    void* context;
};

void* run_started(void* start) {
    const Start begun = *static_cast<const Start*>(start);
    delete static_cast<Start*>(start);
    begun.work(begun.context);
    return nullptr;
}

}  // namespace

bool start_thread(ThreadHandle& thread, void (*work)(void*), void* context) {
    auto* start = new (std::nothrow) Start{work, context};
    if (start == nullptr) {
        return false;
    }
    if (pthread_create(&thread, nullptr, run_started, start) != 0) {
        delete start;
        return false;
    }
    return true;
}

void join_thread(ThreadHandle thread) {
    static_cast<void>(pthread_join(thread, nullptr));
}

unsigned available_cpus() {
#ifdef __linux__
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
        // The bits counted here, not by CPU_COUNT, a call that the program would bind at
        // each start.
        std::array<unsigned long, sizeof(allowed) / sizeof(unsigned long)> words{};
        std::memcpy(words.data(), &allowed, sizeof(words));
        unsigned count = 0;
        for (const unsigned long word : words) {
            count += static_cast<unsigned>(std::popcount(word));
        }
        if (count > 0) {
            return count;
        }
    }
#endif
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1U;
}

// Static initializers, which cannot fail, as pthread_mutex_init and pthread_cond_init can.
Monitor::Monitor()
    : lock_(PTHREAD_MUTEX_INITIALIZER),
      conditions_{{PTHREAD_COND_INITIALIZER, PTHREAD_COND_INITIALIZER, PTHREAD_COND_INITIALIZER}} {
    static_assert(CONDITIONS == 3, "one initializer for each condition");
}

Monitor::~Monitor() {
    for (pthread_cond_t& condition : conditions_) {
        static_cast<void>(pthread_cond_destroy(&condition));
    }
    static_cast<void>(pthread_mutex_destroy(&lock_));
}

void Monitor::lock() {
    static_cast<void>(pthread_mutex_lock(&lock_));
}

void Monitor::unlock() {
    static_cast<void>(pthread_mutex_unlock(&lock_));
}

void Monitor::wait(std::size_t condition) {
    static_cast<void>(pthread_cond_wait(&conditions_[condition], &lock_));
}

void Monitor::notify_one(std::size_t condition) {
    static_cast<void>(pthread_cond_signal(&conditions_[condition]));
}

void Monitor::notify_all(std::size_t condition) {
    static_cast<void>(pthread_cond_broadcast(&conditions_[condition]));
}

#endif

}  // namespace console
