// The choice of path. Which paths this build has is PRIME_FACTORS_HAVE_NAME, set by
// factoring/CMakeLists.txt for each path of factoring/paths.txt that the compiler takes and the
// configuration did not switch off; which of them this CPU runs is asked here (cpu_runs); the
// chosen one, the last of PATHS that runs, is fixed on first use. Each operation has one `if`
// per vector path, the portable default beside them.
#include <atomic>

#include "divisibility.h"

namespace factoring {

namespace {

// Whether path runs here: asked for every path of PATHS, it is false for a path this build does
// not have (PRIME_FACTORS_HAVE_NAME unset), whatever the CPU; for one it has, the CPU decides.
bool cpu_runs(Path path) {
    switch (path) {
        case Path::portable:
            return true;
        case Path::avx2:
#if PRIME_FACTORS_HAVE_AVX2
            // Also checks that the operating system saves the vector registers.
            __builtin_cpu_init();
            return static_cast<bool>(__builtin_cpu_supports("avx2"));
#else
            return false;
#endif
        case Path::neon:
            // Every AArch64 CPU has NEON.
#if PRIME_FACTORS_HAVE_NEON
            return true;
#else
            return false;
#endif
    }
    return false;
}

// PATHS lists the paths from the slowest: the last that runs here is the fastest.
Path fastest_path_here() {
    Path fastest = Path::portable;
    for (const Path path : PATHS) {
        if (cpu_runs(path)) {
            fastest = path;
        }
    }
    return fastest;
}

// The path chosen, once known. Constant-initialised, so that a call from another file's static
// initialiser, which may run before this file's, finds NOT_CHOSEN rather than a path not yet
// set; atomic, so that threads asking at once each store the same path without a race.
constexpr auto NOT_CHOSEN = static_cast<Path>(0xff);
constinit std::atomic<Path> chosen{NOT_CHOSEN};

// Out of line and called once, so that a call that finds the choice made saves no registers
// for it. (A function-local static made the program's factorize save and restore five
// registers a call: 23 instructions per number under callgrind; this way, 1.)
[[gnu::noinline, gnu::cold]] Path choose_path() {
    const Path path = fastest_path_here();
    chosen.store(path, std::memory_order_relaxed);
    return path;
}

}  // namespace

std::string_view path_name(Path path) {
    switch (path) {
        case Path::avx2:
            return "avx2";
        case Path::neon:
            return "neon";
        case Path::portable:
            break;
    }
    return "portable";
}

bool path_runs_here(Path path) {
    return cpu_runs(path);
}

Path chosen_path() {
    const Path path = chosen.load(std::memory_order_relaxed);
    return path == NOT_CHOSEN ? choose_path() : path;
}

void build_prime_table(Path path, Slots primes, DivisorTable& divisors) {
#if PRIME_FACTORS_HAVE_AVX2
    if (path == Path::avx2) {
        build_prime_table_avx2(primes, divisors);
        return;
    }
#endif
#if PRIME_FACTORS_HAVE_NEON
    if (path == Path::neon) {
        build_prime_table_neon(primes, divisors);
        return;
    }
#endif
    static_cast<void>(path);
    build_prime_table_portable(primes, divisors);
}

void build_prime_table(Slots primes, DivisorTable& divisors) {
    build_prime_table(chosen_path(), primes, divisors);
}

namespace {

// The one `if` per vector path of factorize, the portable default beside them. Only the
// overload without a path may pass NOT_CHOSEN, before the choice is made; it is tested after
// the vector paths, so that a vector path never reaches that test: on the AVX2 path the
// program's call costs a load, a comparison and two jumps, one instruction more than when the
// choice was a constant set at start-up (callgrind, GCC 12.2, AMD EPYC, 1.4.0, 2026-12-19: 910
// to 911 instructions per random number, 266 to 267 per small one). The portable path also
// takes that test: three instructions more a call than then.
template <bool MAY_BE_UNCHOSEN>
std::int32_t factorize_on(Path path, ConstSlots primes, const DivisorTable& divisors, Slots factors,
                          Slots exponents, std::int32_t n);

// Out of line, so that the common case saves no registers for it: chooses, then walks.
[[gnu::noinline, gnu::cold]] std::int32_t factorize_unchosen(ConstSlots primes,
                                                             const DivisorTable& divisors,
                                                             Slots factors, Slots exponents,
                                                             std::int32_t n) {
    return factorize_on<false>(choose_path(), primes, divisors, factors, exponents, n);
}

template <bool MAY_BE_UNCHOSEN>
std::int32_t factorize_on(Path path, ConstSlots primes, const DivisorTable& divisors, Slots factors,
                          Slots exponents, std::int32_t n) {
#if PRIME_FACTORS_HAVE_AVX2
    if (path == Path::avx2) {
        return factorize_avx2(primes, divisors, factors, exponents, n);
    }
#endif
#if PRIME_FACTORS_HAVE_NEON
    if (path == Path::neon) {
        return factorize_neon(primes, divisors, factors, exponents, n);
    }
#endif
    if constexpr (MAY_BE_UNCHOSEN) {
        if (path == NOT_CHOSEN) [[unlikely]] {
            return factorize_unchosen(primes, divisors, factors, exponents, n);
        }
    }
    static_cast<void>(path);
    return factorize_portable(primes, divisors, factors, exponents, n);
}

}  // namespace

std::int32_t factorize(Path path, ConstSlots primes, const DivisorTable& divisors, Slots factors,
                       Slots exponents, std::int32_t n) {
    return factorize_on<false>(path, primes, divisors, factors, exponents, n);
}

// Called once per number by the program: the choice is read, not asked for.
std::int32_t factorize(ConstSlots primes, const DivisorTable& divisors, Slots factors,
                       Slots exponents, std::int32_t n) {
    return factorize_on<true>(chosen.load(std::memory_order_relaxed), primes, divisors, factors,
                              exponents, n);
}

}  // namespace factoring
