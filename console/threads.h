// The few pieces of threading the chunked dialogue needs: starting and joining a thread, one
// lock with a few conditions to wait on, and the count of CPUs the process may run on. POSIX
// threads on Linux; Windows' own threads in the .exe, whose MinGW-w64 (the win32 thread model)
// has no std::thread. No call throws: a thread that cannot be started is reported as such.
#pragma once

#include <array>
#include <cstddef>

#ifndef _WIN32
#include <pthread.h>
#endif

namespace console {

#ifdef _WIN32
using ThreadHandle = void*;  // a Windows HANDLE
#else
using ThreadHandle = pthread_t;
#endif

// Starts work(context) on a new thread; returns false if no thread could be started.
bool start_thread(ThreadHandle& thread, void (*work)(void* context), void* context);

// Waits for a thread that start_thread started to end.
void join_thread(ThreadHandle thread);

// The CPUs this process may run on: its affinity mask where the system tells it, at least 1.
unsigned available_cpus();

// A lock and CONDITIONS conditions that its waiters wait on, each waiter on the one that the
// changes it waits for are announced on: every change of the state the lock guards is followed
// by a notify of each condition whose waiters it may concern, and a woken waiter tests its own
// predicate again. A condition numbered c is 0 <= c < CONDITIONS.
inline constexpr std::size_t CONDITIONS = 3;

class Monitor {
  public:
    Monitor();
    ~Monitor();
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    void lock();
    void unlock();
    void wait(std::size_t condition);  // with the lock held: released while waiting, then held
    void notify_one(std::size_t condition);
    void notify_all(std::size_t condition);

  private:
#ifdef _WIN32
    void* lock_ = nullptr;                        // an SRWLOCK, which is one pointer
    std::array<void*, CONDITIONS> conditions_{};  // CONDITION_VARIABLEs, also one pointer each
#else
    pthread_mutex_t lock_;
    std::array<pthread_cond_t, CONDITIONS> conditions_;
#endif
};

// Holds a Monitor's lock for a scope.
class Locked {
  public:
    explicit Locked(Monitor& monitor) : monitor_(monitor) {
        monitor_.lock();
    }
    ~Locked() {
        monitor_.unlock();
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

  private:
    Monitor& monitor_;
};

}  // namespace console
