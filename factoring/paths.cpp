// The choice of path: made once at start-up from the CPU (or, for NEON, by the build), taken at
// the two call sites below, one for the table build and one for factorize.
#include "divisibility.h"

namespace factoring {

namespace {

bool cpu_runs_avx2() {
#if PRIME_FACTORS_HAVE_AVX2
    // Also checks that the operating system saves the vector registers.
    __builtin_cpu_init();
    return static_cast<bool>(__builtin_cpu_supports("avx2"));
#else
    return false;
#endif
}

const bool AVX2_RUNS = cpu_runs_avx2();

// Every AArch64 CPU has NEON.
constexpr bool NEON_RUNS = PRIME_FACTORS_HAVE_NEON != 0;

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
    switch (path) {
        case Path::avx2:
            return AVX2_RUNS;
        case Path::neon:
            return NEON_RUNS;
        case Path::portable:
            break;
    }
    return true;
}

Path chosen_path() {
    if (NEON_RUNS) {
        return Path::neon;
    }
    return AVX2_RUNS ? Path::avx2 : Path::portable;
}

void build_prime_table(Path path, Slots primes, DivisorTable& divisors) {
#if PRIME_FACTORS_HAVE_AVX2
    if (path == Path::avx2) {
        build_prime_table_avx2(primes, divisors);
        return;
    }
#elif PRIME_FACTORS_HAVE_NEON
    if (path == Path::neon) {
        build_prime_table_neon(primes, divisors);
        return;
    }
#else
    static_cast<void>(path);
#endif
    build_prime_table_portable(primes, divisors);
}

void build_prime_table(Slots primes, DivisorTable& divisors) {
    build_prime_table(chosen_path(), primes, divisors);
}

std::int32_t factorize(Path path, ConstSlots primes, const DivisorTable& divisors, Slots factors,
                       Slots exponents, std::int32_t n) {
#if PRIME_FACTORS_HAVE_AVX2
    if (path == Path::avx2) {
        return factorize_avx2(primes, divisors, factors, exponents, n);
    }
#elif PRIME_FACTORS_HAVE_NEON
    if (path == Path::neon) {
        return factorize_neon(primes, divisors, factors, exponents, n);
    }
#else
    static_cast<void>(path);
#endif
    return factorize_portable(primes, divisors, factors, exponents, n);
}

std::int32_t factorize(ConstSlots primes, const DivisorTable& divisors, Slots factors,
                       Slots exponents, std::int32_t n) {
    return factorize(chosen_path(), primes, divisors, factors, exponents, n);
}

}  // namespace factoring
