// Checks factorize on every path this CPU runs against an independent segmented sieve, for
// every n of a range (by default all of 2..2147483647).
//   verify_factorize [--threads N] [FIRST LAST]
// Prints "verified N numbers on K paths: M mismatches (paths...)"; exit status 0 when every
// answer matched, 1 on a mismatch, a wrong table or a hang (watchdog.h), 2 on a bad argument.
#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/threads.h"
#include "factoring/factoring.h"
#include "reference_sieve.h"
#include "threads.h"
#include "watchdog.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

using factoring::Path;
using factoring::TABLE_SLOTS;

// 4194304 numbers, or 1024 full segments. Each chunk sets up its own sieve state, so a thread can
// take any chunk without regard to the one before.
constexpr std::uint64_t CHUNK_NUMBERS = std::uint64_t{1} << 22;  // the unit of work of a thread
constexpr std::size_t SHOWN_MISMATCHES = 5;

// Guards the shown mismatches; the threads meet here only when factorize is wrong.
struct SpinLock {
    std::atomic_flag flag;
};

// Holds the lock for the lifetime of the object, so every return from the guarded scope releases
// it. It can't be copied, since a second owner would clear the flag twice.
class [[nodiscard]] Locked {
  public:
    explicit Locked(SpinLock& lock) : lock_(lock) {
        // Spins until the flag was clear. The acquire here pairs with the release in the
        // destructor, so the new holder sees the list as the last one left it.
        while (lock_.flag.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~Locked() {
        lock_.flag.clear(std::memory_order_release);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

  private:
    SpinLock& lock_;
};

// The table under test. build_tables fills it before the workers start, and they only read it, so
// they share it without a lock.
struct Tables {
    std::array<std::int32_t, TABLE_SLOTS> primes;
    factoring::DivisorTable divisors;
};

// Everything the workers share. The range, tables, paths and primes stay fixed while they run; the
// atomics hand out work and count results, and shown is changed only under shown_lock. The spans
// and the reference point to objects in main, which must outlive the run.
struct Run {
    std::uint64_t first;
    std::uint64_t last;
    const Tables& tables;
    std::vector<Path> paths;
    std::span<const std::uint32_t> small_primes;
    std::span<verify::Activity> activities;  // one for each thread
    // Each worker takes one index at its start, so no two write to the same activity.
    std::atomic<std::size_t> next_activity{0};
    std::atomic<std::uint64_t> next_chunk{0};
    // Counts each n once, after every path has been checked on it, so reaching the size of the
    // range means that all comparisons are over.
    std::atomic<std::uint64_t> done{0};
    // Counts pairs of n and path: an n that is wrong on two paths adds 2.
    std::atomic<std::uint64_t> mismatches{0};
    SpinLock shown_lock;
    std::vector<std::pair<std::uint64_t, std::string>> shown;  // ascending n
};

std::string pairs_text(std::span<const std::int32_t> factors,
                       std::span<const std::int32_t> exponents, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text +=
            (i == 0 ? "" : " x ") + std::to_string(factors[i]) + "^" + std::to_string(exponents[i]);
    }
    return text.empty() ? "(none)" : text;
}

// Keeps the SHOWN_MISMATCHES smallest n that mismatched, with both factorizations.
void report_mismatch(Run& run, Path path, const verify::Segment& segment, std::size_t i,
                     std::span<const std::int32_t> factors, std::span<const std::int32_t> exponents,
                     std::int32_t count) {
    // Counted before the early return below, so the total includes mismatches that are not shown.
    run.mismatches.fetch_add(1);
    const std::uint64_t n = segment.first + i;
    const Locked locked(run.shown_lock);
    // Once the list is full, only an n below its largest can enter. An equal n, from another path,
    // is left out too.
    if (run.shown.size() == SHOWN_MISMATCHES && n >= run.shown.back().first) {
        return;
    }
    // The sieve keeps exponents as bytes while pairs_text takes 32-bit values, so they are widened
    // here.
    std::array<std::int32_t, verify::MOST_PAIRS> expected_exponents{};
    std::copy_n(segment.exponents[i].begin(), segment.count[i], expected_exponents.begin());
    // Shows one slot beyond the returned pairs, where the ending 0 belongs. The clamping keeps the
    // read inside the lists when count itself is wrong: -5 shows 1 slot, and a huge count shows
    // TABLE_SLOTS.
    const std::size_t shown_count =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)) + 1, TABLE_SLOTS);
    std::string text = std::to_string(n) + " on " + std::string(factoring::path_name(path)) +
                       ": factorize returned " + std::to_string(count) + " pairs, " +
                       pairs_text(factors, exponents, shown_count) + "; expected " +
                       std::to_string(segment.count[i]) + " pairs, " +
                       pairs_text(segment.factors[i], expected_exponents, segment.count[i]) +
                       " then 0^0";
    // Inserting after equal values keeps n ascending and leaves several paths' reports for one n
    // in order of arrival. With 6, 10, 14, 22, 26 held, 15 goes before 22 and 26 is dropped.
    const auto at = std::upper_bound(
        run.shown.begin(), run.shown.end(), n,
        [](std::uint64_t value, const auto& shown) { return value < shown.first; });
    run.shown.insert(at, {n, std::move(text)});
    if (run.shown.size() > SHOWN_MISMATCHES) {
        run.shown.pop_back();
    }
}

// Compares factorize on path with the sieve for every n of the segment.
void check_segment(Run& run, verify::Activity& activity, Path path, const verify::Segment& segment,
                   std::span<std::int32_t, TABLE_SLOTS> factors,
                   std::span<std::int32_t, TABLE_SLOTS> exponents) {
    // The lists are reused from call to call, so a 0 left by an earlier n could pass for the
    // ending that this call has to write. For n = 12 the sieve gives 2^2 x 3^1, so slot 2 is set
    // to -1 and must come back as 0.
    for (std::size_t i = 0; i < segment.size; ++i) {
        const std::size_t expected = segment.count[i];
        // The slot that must receive the ending 0 holds something else until then.
        factors[expected] = -1;
        exponents[expected] = -1;
        const auto n = static_cast<std::int32_t>(segment.first + i);
        // Recorded before the call, so that a walk that never returns can be named by the
        // watchdog.
        activity.walking(path, static_cast<std::uint64_t>(n));
        const std::int32_t count = factoring::factorize(path, run.tables.primes,
                                                        run.tables.divisors, factors, exponents, n);
        // The order of the pairs counts as well: both sides must list the primes ascending. The
        // loop below runs only if the count and the ending are right.
        bool same = count == static_cast<std::int32_t>(expected) && factors[expected] == 0 &&
                    exponents[expected] == 0;
        for (std::size_t k = 0; same && k < expected; ++k) {
            same = factors[k] == segment.factors[i][k] && exponents[k] == segment.exponents[i][k];
        }
        if (!same) {
            report_mismatch(run, path, segment, i, factors, exponents, count);
        }
    }
}

// The body of each worker: it claims chunks until none is left, sieves each one segment by segment
// and checks every path against the same sieved segment.
void work(Run& run) {
    // Per thread, allocated once: the segment and the result lists.
    auto segment = std::make_unique<verify::Segment>();
    std::array<std::int32_t, TABLE_SLOTS> factors{};
    std::array<std::int32_t, TABLE_SLOTS> exponents{};
    // Taken once per thread. The index stays in range because there are as many activities as
    // threads asked for.
    verify::Activity& activity = run.activities[run.next_activity.fetch_add(1)];
    for (;;) {
        // The counter gives each chunk to exactly one thread. With first = 2 the chunks start at
        // 2, 4194306, 8388610 and so on.
        const std::uint64_t chunk_first = run.first + run.next_chunk.fetch_add(1) * CHUNK_NUMBERS;
        if (chunk_first > run.last) {
            // Without this the last walk would stay on record, and a thread that ran out of work
            // early would look stuck while others go on.
            activity.finished();
            return;
        }
        const std::uint64_t chunk_last = std::min(run.last, chunk_first + CHUNK_NUMBERS - 1);
        // A thread's next chunk need not follow its last one, so the multiples are worked out anew
        // for each chunk.
        verify::SieveState state = verify::start_sieve(run.small_primes, chunk_first);
        for (std::uint64_t first = chunk_first; first <= chunk_last;
             first += verify::SEGMENT_NUMBERS) {
            // The last segment may be short: for the range 2 to 5000 the first covers 2 to 4097
            // and the second 4098 to 5000, which is 903 numbers.
            const auto size = static_cast<std::size_t>(
                std::min<std::uint64_t>(verify::SEGMENT_NUMBERS, chunk_last - first + 1));
            activity.sieving(first);
            verify::sieve_segment(state, static_cast<std::uint32_t>(first), size, *segment);
            for (const Path path : run.paths) {
                check_segment(run, activity, path, *segment, factors, exponents);
            }
            // Added only after all paths are done with the segment, since the watch loop in main
            // stops once this reaches the total.
            run.done.fetch_add(size);
        }
    }
}

// A slot's prime and constants, as table_difference shows them.
std::string slot_text(std::int64_t prime, std::uint64_t inverse, std::uint64_t limit) {
    return "prime " + std::to_string(prime) + ", inverse " + std::to_string(inverse) + ", limit " +
           std::to_string(limit);
}

std::string group_text(std::uint64_t square, std::uint64_t bound) {
    return "square " + std::to_string(square) + ", bound " + std::to_string(bound);
}

// p's inverse modulo 2^32 by Newton's iteration, each step doubling the bits that hold.
std::uint64_t inverse_of(std::uint64_t p) {
    std::uint64_t x = p;  // right to 3 bits for any odd p
    // Four steps take the 3 right bits to 6, 12, 24 and 48, past the 32 needed. The subtraction
    // may wrap, which does no harm because 2^32 divides 2^64. For p = 3 the result is 2863311531,
    // and 3 * 2863311531 = 2 * 2^32 + 1.
    for (int step = 0; step < 4; ++step) {
        x = x * (2 - p * x) % (std::uint64_t{1} << 32);
    }
    return x;
}

// The table holds the first 4792 primes of the sieve, then 0, and each prime's constants as
// defined, computed here in 64-bit arithmetic: its inverse, its limit in the slots that keep
// one, and each group's square and bound of its first prime; past the last prime they never
// divide and stop every walk. Returns the first slot or group that differs, what it holds and
// what it should, or nothing.
std::string table_difference(const Tables& tables, std::span<const std::uint32_t> small_primes) {
    const factoring::DivisorTable& divisors = tables.divisors;
    constexpr std::uint64_t ALL_ONES = 0xffffffffU;
    // Slots without a stored limit read as 0, which is also what is expected of them, so one
    // comparison serves all slots.
    const auto limit_of = [&](std::size_t slot) -> std::uint64_t {
        return slot < factoring::LIMIT_SLOTS ? divisors.limit[slot] : 0;
    };
    for (std::size_t slot = 0; slot < factoring::DIVISOR_SLOTS; ++slot) {
        // The last of the TABLE_SLOTS holds the ending 0, so it and any slot after it count as
        // past the last prime.
        const bool prime = slot + 1 < TABLE_SLOTS;
        const std::uint64_t p = prime ? small_primes[slot] : 0;
        // The prime 2 is divided out by a shift: its inverse and limit are not used.
        const std::uint64_t inverse = !prime  ? ALL_ONES
                                      : p > 2 ? inverse_of(p)
                                              : divisors.inverse[0];
        // For an odd prime p, n * inverse modulo 2^32 is at most this limit exactly when p divides
        // n. With p = 3 the limit is 1431655765: n = 6 gives 2 and passes, n = 7 gives 2863311533
        // and does not. Past the last prime, an inverse of all ones gives 2^32 - n, which is above
        // the limit 0 for every positive 32-bit n.
        const std::uint64_t limit = slot >= factoring::LIMIT_SLOTS || !prime ? 0
                                    : p > 2                                  ? ALL_ONES / p
                                                                             : limit_of(0);
        const std::int64_t held_prime = slot < TABLE_SLOTS ? tables.primes[slot] : 0;
        // A negative held prime turns into a huge unsigned value here and so counts as a
        // difference.
        if (static_cast<std::uint64_t>(held_prime) != p || divisors.inverse[slot] != inverse ||
            limit_of(slot) != limit) {
            return "slot " + std::to_string(slot) + " holds " +
                   slot_text(held_prime, divisors.inverse[slot], limit_of(slot)) + "; expected " +
                   slot_text(static_cast<std::int64_t>(p), inverse, limit) +
                   (prime ? "" : " (never dividing, past the last prime)");
        }
    }
    for (std::size_t group = 0; group < factoring::DIVISOR_GROUPS; ++group) {
        // Slot 0, the prime 2, belongs to no group, so group 0 starts at slot 1 with the prime 3:
        // square 9, bound 2147483647 / 3 = 715827882.
        const std::size_t first = 1 + group * factoring::GROUP_SLOTS;
        const std::uint64_t p = first + 1 < TABLE_SLOTS ? small_primes[first] : 0;
        // Past the last prime the square is above every n up to 2147483647.
        const std::uint64_t square = p != 0 ? p * p : ALL_ONES;
        const std::uint64_t bound = p != 0 ? 2147483647U / p : 0;
        if (divisors.groups[group].square != square || divisors.groups[group].bound != bound) {
            return "group " + std::to_string(group) + " holds " +
                   group_text(divisors.groups[group].square, divisors.groups[group].bound) +
                   "; expected " + group_text(square, bound) +
                   (p != 0 ? "" : " (ending every walk)");
        }
    }
    return "";
}

// Builds and checks the table of every path that runs here, then the table the walks use, the
// chosen path's, each build watched.
struct TableRun {
    Tables& tables;
    std::span<const std::uint32_t> small_primes;
    verify::Activity& activity;
    std::string wrong;  // the first wrong table, or empty
    std::atomic<bool> done{false};
};

// Runs on a thread of its own while main watches. All paths build into the same Tables, each build
// overwriting the last, so each is compared before the next one starts.
void build_tables(TableRun& run) {
    for (const Path path : factoring::PATHS) {
        // After the first wrong table the remaining paths are skipped, which keeps the first
        // message.
        if (factoring::path_runs_here(path) && run.wrong.empty()) {
            run.activity.building(path);
            factoring::build_prime_table(path, run.tables.primes, run.tables.divisors);
            // The activity still names the build here, so the comparison counts towards that
            // step's time.
            const std::string difference = table_difference(run.tables, run.small_primes);
            if (!difference.empty()) {
                run.wrong = "the " + std::string(factoring::path_name(path)) +
                            " table is wrong: " + difference;
            }
        }
    }
    // The loop leaves the table of the last path it built, so the chosen path's table is built
    // again for the walks.
    run.activity.building(factoring::chosen_path());
    factoring::build_prime_table(run.tables.primes, run.tables.divisors);
    run.activity.finished();
    // Stored last, because main's watch stops looking once it is set. main reads wrong only after
    // the thread has been joined.
    run.done.store(true);
}

bool stderr_is_terminal() {
#ifdef _WIN32
    return _isatty(2) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

// A whole decimal number within [low, high], or nothing.
bool parse(std::string_view text, std::uint64_t low, std::uint64_t high, std::uint64_t& value) {
    // from_chars takes no sign or leading space for an unsigned type, and end must reach the end
    // of the text, so "12x", "-5" and an empty argument all fail. A number outside the bounds is
    // still written to value; callers must not use it after a false return.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() && value >= low &&
           value <= high;
}

// Returns the exit status, so that main can report and leave in one statement.
int usage(const char* problem) {
    static_cast<void>(std::fprintf(stderr,
                                   "verify_factorize: %s\n"
                                   "usage: verify_factorize [--threads N] [FIRST LAST]\n"
                                   "  checks every n with 2 <= FIRST <= n <= LAST <= 2147483647\n",
                                   problem));
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t first = 2;
    std::uint64_t last = 2147483647;
    std::uint64_t threads = console::available_cpus();
    std::vector<std::string_view> bounds;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--threads") {
            if (i + 1 == argc || !parse(argv[++i], 1, 1024, threads)) {
                return usage("--threads takes a number from 1 to 1024");
            }
        } else {
            bounds.push_back(argument);
        }
    }
    if (!bounds.empty()) {
        if (bounds.size() != 2) {
            return usage("give both FIRST and LAST, or neither");
        }
        if (!parse(bounds[0], 2, 2147483647, first) || !parse(bounds[1], 2, 2147483647, last)) {
            return usage("FIRST and LAST must be whole numbers from 2 to 2147483647");
        }
        if (first > last) {
            return usage("FIRST must not exceed LAST");
        }
    }
    // No more threads than chunks of work.
    threads = std::min(threads, (last - first) / CHUNK_NUMBERS + 1);

    const std::vector<std::uint32_t> small_primes = verify::small_primes();
    const auto tables = std::make_unique<Tables>();
    std::vector<verify::Activity> activities(static_cast<std::size_t>(threads));
    TableRun table_run{*tables, small_primes, activities[0], {}, {}};
    verify::run_threads(
        1, [](void* context) { build_tables(*static_cast<TableRun*>(context)); }, &table_run,
        [&] {
            verify::watch(
                activities, [&] { return table_run.done.load(); }, [] {});
        });
    if (!table_run.wrong.empty()) {
        static_cast<void>(std::fprintf(stderr, "verify_factorize: %s\n", table_run.wrong.c_str()));
        return 1;
    }

    Run run{first, last, *tables, {}, small_primes, activities, {}, {}, {}, {}, {}, {}};
    std::string path_names;
    for (const Path path : factoring::PATHS) {
        if (factoring::path_runs_here(path)) {
            run.paths.push_back(path);
            path_names +=
                (path_names.empty() ? "" : ", ") + std::string(factoring::path_name(path));
        }
    }

    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t total = last - first + 1;
    const bool progress = stderr_is_terminal();
    const auto seconds_since_start = [&start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    const auto show_progress = [&] {
        if (progress) {
            const double seconds = seconds_since_start();
            const double done = static_cast<double>(run.done.load());
            const double rate = done / std::max(seconds, 1e-9);
            static_cast<void>(
                std::fprintf(stderr, "\r%.0f of %llu numbers, %.1f million/s, %.0f s left   ", done,
                             static_cast<unsigned long long>(total), rate / 1e6,
                             rate > 0 ? (static_cast<double>(total) - done) / rate : 0.0));
        }
    };
    verify::run_threads(
        threads, [](void* context) { work(*static_cast<Run*>(context)); }, &run,
        [&] {
            verify::watch(
                activities, [&] { return run.done.load() == total; }, show_progress);
        });
    const double seconds = std::max(seconds_since_start(), 1e-6);
    if (progress) {
        static_cast<void>(std::fprintf(stderr, "\r%80s\r", ""));
    }

    for (const auto& [n, line] : run.shown) {
        static_cast<void>(std::printf("mismatch: %s\n", line.c_str()));
    }
    const std::uint64_t mismatches = run.mismatches.load();
    static_cast<void>(std::printf("verified %llu numbers on %zu paths: %llu mismatches (%s)\n",
                                  static_cast<unsigned long long>(run.done.load()),
                                  run.paths.size(), static_cast<unsigned long long>(mismatches),
                                  path_names.c_str()));
    static_cast<void>(
        std::fprintf(stderr, "%.1f s on %llu threads: %.2f million numbers per second per thread\n",
                     seconds, static_cast<unsigned long long>(threads),
                     static_cast<double>(total) / seconds / static_cast<double>(threads) / 1e6));
    return mismatches == 0 && run.done.load() > 0 ? 0 : 1;
}
