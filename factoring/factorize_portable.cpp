// The path for every CPU: one multiplication and one comparison per table prime.
#include "divisibility.h"

namespace factoring {

std::int32_t factorize_portable(ConstSlots primes, const DivisorTable& divisors, Slots factors,
                                Slots exponents, std::int32_t n) {
    if (n <= 1) {
        return no_factors(factors, exponents);
    }
    Walk walk = start_walk(factors, exponents, n);
    // Once a prime's square exceeds the rest, the rest is 1 or a prime. The terminator's
    // square, 2^32 - 1, ends the walk at the end of the table.
    for (std::size_t slot = 1; divisors.square[slot] <= walk.rest; ++slot) {
        if (divides(divisors, slot, walk.rest)) {
            divide_out(walk, primes, divisors, slot);
        }
    }
    return finish_walk(walk);
}

}  // namespace factoring
