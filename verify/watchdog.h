// The verifier's watchdog: each thread tells what it is doing, the table build of a path, the
// sieve of a segment or the walk of a number on a path, and a step that does not end in time
// ends the run with its name, rather than leave it to hang.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "factoring/factoring.h"

namespace verify {

// Far longer than any one step takes, even under an emulator or a sanitizer: a table build
// takes well under a millisecond, a walk or a segment's sieve microseconds.
inline constexpr double STALL_SECONDS = 10;

// What one thread is doing, on a cache line of its own: one relaxed store a step.
class alignas(64) Activity {
  public:
    void building(factoring::Path path) {
        store(Step::table_build, path, 0);
    }
    void sieving(std::uint64_t first) {
        store(Step::sieve, factoring::Path{}, first);
    }
    void walking(factoring::Path path, std::uint64_t n) {
        store(Step::walk, path, n);
    }
    void finished() {
        state_.store(IDLE, std::memory_order_relaxed);
    }
    // The step, for watch: a thread never takes the same step twice.
    std::uint64_t state() const {
        return state_.load(std::memory_order_relaxed);
    }
    // A step as watch names it.
    static std::string describe(std::uint64_t state);
    static constexpr std::uint64_t IDLE = 0;

  private:
    enum class Step : std::uint8_t { idle, table_build, sieve, walk };
    void store(Step step, factoring::Path path, std::uint64_t n) {
        state_.store(n << 16 | std::uint64_t{static_cast<std::uint8_t>(path)} << 8 |
                         static_cast<std::uint8_t>(step),
                     std::memory_order_relaxed);
    }
    std::atomic<std::uint64_t> state_{IDLE};
};

// Until finished() holds, which it looks at every 20 ms, calls show() every quarter of a second
// and looks at each activity: one that has not changed for STALL_SECONDS, other than a finished
// one, is printed as "hang: ..." on standard output, and the process exits with status 1 (its
// threads are stuck).
void watch(std::span<const Activity> activities, const std::function<bool()>& finished,
           const std::function<void()>& show);

}  // namespace verify
