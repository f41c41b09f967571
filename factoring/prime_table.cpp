#include <limits>

#include "divisibility.h"

namespace factoring {

namespace {

constexpr std::uint32_t ALL_ONES = std::numeric_limits<std::uint32_t>::max();

void store_prime(Slots primes, DivisorTable& divisors, std::size_t slot, std::int32_t prime) {
    const auto p = static_cast<std::uint32_t>(prime);
    primes[slot] = prime;
    divisors.inverse[slot] = inverse_mod_2_32(p);
    divisors.limit[slot] = ALL_ONES / p;
    divisors.square[slot] = p * p;
}

}  // namespace

void build_prime_table(Slots primes, DivisorTable& divisors) {
    primes[0] = 2;
    divisors.inverse[0] = 1;  // 2 is divided out by a shift, never by this test
    divisors.limit[0] = 0;
    divisors.square[0] = 4;
    store_prime(primes, divisors, 1, 3);
    std::size_t next_slot = 2;
    // root is the integer square root of candidate, tracked against the next square so that
    // no square root or floating point is needed.
    std::int32_t root = 2;
    std::int32_t next_square = 9;
    std::int32_t candidate = 3;
    while (next_slot < TABLE_SLOTS) {
        candidate += 2;
        if (candidate >= next_square) {
            ++root;
            next_square = (root + 1) * (root + 1);
        }
        // Odd candidates only, so the divisors start at 3 (slot 1). The slots read here are
        // already filled: there is always a prime between root and candidate.
        bool composite = false;
        for (std::size_t slot = 1; primes[slot] <= root; ++slot) {
            if (divides(divisors, slot, static_cast<std::uint32_t>(candidate))) {
                composite = true;
                break;
            }
        }
        if (!composite) {
            store_prime(primes, divisors, next_slot, candidate);
            ++next_slot;
        }
    }
    // The loop found one prime beyond the kept ones; its slot becomes the terminator, and its
    // constants and the padding never divide and stop every walk.
    primes[TABLE_SLOTS - 1] = 0;
    for (std::size_t slot = TABLE_SLOTS - 1; slot < DIVISOR_SLOTS; ++slot) {
        divisors.inverse[slot] = 1;
        divisors.limit[slot] = 0;
        divisors.square[slot] = ALL_ONES;
    }
}

}  // namespace factoring
