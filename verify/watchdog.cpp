/*
 * Ends the process when a thread stays too long in one step. Each thread packs its current step
 * into one atomic word, and watch polls these words, remembering when it first saw each value.
 * Only a change of value restarts the clock, so consecutive steps must differ, and an idle thread
 * is never timed.
 */
#include "watchdog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "threads.h"

namespace verify {

// The step sits in the low byte, the path in the next and n from bit 16 up: a walk of 12 on path
// value 1 is 12 * 65536 + 256 + 3 = 786691.
std::string Activity::describe(std::uint64_t state) {
    const auto path = std::string(factoring::path_name(static_cast<factoring::Path>(state >> 8)));
    const std::string n = std::to_string(state >> 16);
    switch (static_cast<Step>(state & 0xff)) {
        case Step::table_build:
            return "the table build on " + path;
        case Step::sieve:
            return "the sieve of the segment from " + n;
        case Step::walk:
            return "the walk of " + n + " on " + path;
        case Step::idle:
            break;
    }
    return "nothing";
}

void watch(std::span<const Activity> activities, const std::function<bool()>& finished,
           const std::function<void()>& show) {
    using Clock = std::chrono::steady_clock;
    struct Seen {
        std::uint64_t state = Activity::IDLE;
        Clock::time_point since;
    };
    std::vector<Seen> seen(activities.size(), Seen{Activity::IDLE, Clock::now()});
    Clock::time_point shown = Clock::now();
    while (!finished()) {
        pause_for(20);
        const Clock::time_point now = Clock::now();
        if (now - shown >= std::chrono::milliseconds(250)) {
            show();
            shown = now;
        }
        for (std::size_t i = 0; i < activities.size(); ++i) {
            const std::uint64_t state = activities[i].state();
            if (state != seen[i].state) {
                seen[i] = {state, now};
            } else if (state != Activity::IDLE &&
                       std::chrono::duration<double>(now - seen[i].since).count() >=
                           STALL_SECONDS) {
                static_cast<void>(std::printf("hang: %s has not ended within %.0f s\n",
                                              Activity::describe(state).c_str(), STALL_SECONDS));
                // _Exit skips the flushing of streams, so the message could be lost without this.
                static_cast<void>(std::fflush(stdout));
                std::_Exit(1);
            }
        }
    }
}

}  // namespace verify
