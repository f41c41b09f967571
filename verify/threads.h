// The verifier's threads: std::thread, or Windows' own threads where the standard library has
// none (MinGW-w64's default thread model).
#pragma once

#include <cstdint>
#include <functional>

namespace verify {

// Calls work(context) on each of count threads and, meanwhile, watch() on this one; returns
// once every thread has ended.
void run_threads(std::uint64_t count, void (*work)(void*), void* context,
                 const std::function<void()>& watch);

// Waits the given milliseconds.
void pause_for(unsigned milliseconds);

}  // namespace verify
