#include "factoring/factoring.h"

namespace factoring {

void build_prime_table(Slots primes) {
    primes[0] = 2;
    primes[1] = 3;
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
            if (candidate % primes[slot] == 0) {
                composite = true;
                break;
            }
        }
        if (!composite) {
            primes[next_slot] = candidate;
            ++next_slot;
        }
    }
    // The loop found one prime beyond the kept ones; its slot becomes the terminator.
    primes[TABLE_SLOTS - 1] = 0;
}

}  // namespace factoring
