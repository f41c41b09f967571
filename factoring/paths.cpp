// The choice of path, in the way of simdjson's implementations. IMPLEMENTATIONS (generated from
// factoring/paths.txt) holds each path's name, its CPU check and its two kernels. The chosen one
// is `active`, which starts at FIRST_USE: its kernels choose, store the choice and forward, so the
// first call chooses and every later one goes straight to the chosen kernels.
#include <atomic>
#include <cstddef>

#include "implementations.h"

namespace factoring {

namespace {

const Implementation& implementation(Path path) {
    return IMPLEMENTATIONS[static_cast<std::size_t>(path)];
}

// The last of PATHS, which lists the paths from the slowest, that runs here.
const Implementation& fastest_here() {
    const Implementation* fastest = IMPLEMENTATIONS.data();
    for (const Implementation& candidate : IMPLEMENTATIONS) {
        if (candidate.runs_here()) {
            fastest = &candidate;
        }
    }
    return *fastest;
}

void choose_then_build_prime_table(Slots primes, DivisorTable& divisors);
std::int32_t choose_then_factorize(ConstSlots primes, const DivisorTable& divisors, Slots factors,
                                   Slots exponents, std::int32_t n);

constexpr Implementation FIRST_USE{Path::portable, "not chosen yet", [] { return false; },
                                   choose_then_build_prime_table, choose_then_factorize};

// Constant-initialised, so that a call from another file's static initialiser, which may run
// before this file's, finds FIRST_USE; atomic, so that threads choosing at once each store the
// same pointer without a race.
constinit std::atomic<const Implementation*> active{&FIRST_USE};

const Implementation& choose() {
    const Implementation& chosen = fastest_here();
    active.store(&chosen, std::memory_order_relaxed);
    return chosen;
}

void choose_then_build_prime_table(Slots primes, DivisorTable& divisors) {
    choose().build_prime_table(primes, divisors);
}

std::int32_t choose_then_factorize(ConstSlots primes, const DivisorTable& divisors, Slots factors,
                                   Slots exponents, std::int32_t n) {
    return choose().factorize(primes, divisors, factors, exponents, n);
}

}  // namespace

std::string_view path_name(Path path) {
    return implementation(path).name;
}

bool path_runs_here(Path path) {
    return implementation(path).runs_here();
}

Path chosen_path() {
    const Implementation* chosen = active.load(std::memory_order_relaxed);
    return chosen == &FIRST_USE ? choose().path : chosen->path;
}

void build_prime_table(Slots primes, DivisorTable& divisors) {
    active.load(std::memory_order_relaxed)->build_prime_table(primes, divisors);
}

void build_prime_table(Path path, Slots primes, DivisorTable& divisors) {
    implementation(path).build_prime_table(primes, divisors);
}

std::int32_t factorize(ConstSlots primes, const DivisorTable& divisors, Slots factors,
                       Slots exponents, std::int32_t n) {
    return active.load(std::memory_order_relaxed)
        ->factorize(primes, divisors, factors, exponents, n);
}

std::int32_t factorize(Path path, ConstSlots primes, const DivisorTable& divisors, Slots factors,
                       Slots exponents, std::int32_t n) {
    return implementation(path).factorize(primes, divisors, factors, exponents, n);
}

}  // namespace factoring
