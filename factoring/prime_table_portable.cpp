// The prime table and its divisor constants, built by trial division.
#include "divisibility.h"
#include "kernels.h"
#include "table_build.h"

namespace factoring {

// The portable path: each odd candidate in turn, tried by the primes up to its square root.
void build_prime_table_portable(Slots primes, DivisorTable& divisors) {
    store_two(primes, divisors);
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
            if (divides(divisors.inverse[slot], CANDIDATE_BOUND,
                        static_cast<std::uint32_t>(candidate))) {
                composite = true;
                break;
            }
        }
        if (!composite) {
            store_prime(primes, divisors, next_slot, candidate);
            ++next_slot;
        }
    }
    finish_table(primes, divisors);
}

}  // namespace factoring
