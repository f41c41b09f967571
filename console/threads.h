// The few pieces of threading the chunked dialogue needs: starting and joining a thread, one
// lock with one condition to wait on, and the count of CPUs the process may run on. POSIX
// threads on Linux; Windows' own threads in the .exe, whose MinGW-w64 (the win32 thread model)
// has no std::thread. No call throws: a thread that cannot be started is reported as such.
#pragma once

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

// A lock and one condition that waiters on it are woken by: every change of the state it
// guards is followed by notify_all, and each waiter tests its own predicate again.
class Monitor {
  public:
    Monitor();
    ~Monitor();
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    void lock();
    void unlock();
    void wait();  // with the lock held: releases it while waiting, holds it again after
    void notify_all();

  private:
#ifdef _WIN32
    void* lock_ = nullptr;       // an SRWLOCK, which is one pointer
    void* condition_ = nullptr;  // a CONDITION_VARIABLE, also one pointer
#else
    pthread_mutex_t lock_;
    pthread_cond_t condition_;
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
