#include "factoring/factoring.h"

namespace factoring {

namespace {

// rest / divisor, truncated, for 0 <= rest < 2^31 and 0 < divisor < 2^16. Computed in double
// because integer division is several times slower on common x86 cores. It is exact: both
// operands are exact doubles, and a quotient that is not an integer lies at least
// 1/divisor > 2^-16 from the next integer, far more than the rounding error (below 2^-21).
std::int32_t quotient(std::int32_t rest, std::int32_t divisor) {
    return static_cast<std::int32_t>(static_cast<double>(rest) / static_cast<double>(divisor));
}

}  // namespace

std::int32_t factorize(ConstSlots primes, Slots factors, Slots exponents, std::int32_t n) {
    std::size_t pairs = 0;
    if (n > 1) {
        std::int32_t rest = n;
        // Every table prime is at most 46337, so prime * prime cannot overflow. Once it exceeds
        // rest, rest has no factor left below its square root: it is 1 or a prime.
        for (std::size_t slot = 0; primes[slot] != 0 && primes[slot] * primes[slot] <= rest;
             ++slot) {
            const std::int32_t prime = primes[slot];
            std::int32_t next = quotient(rest, prime);
            if (next * prime != rest) {
                continue;
            }
            std::int32_t exponent = 0;
            do {
                rest = next;
                ++exponent;
                next = quotient(rest, prime);
            } while (next * prime == rest);
            factors[pairs] = prime;
            exponents[pairs] = exponent;
            ++pairs;
        }
        if (rest > 1) {
            factors[pairs] = rest;
            exponents[pairs] = 1;
            ++pairs;
        }
    }
    factors[pairs] = 0;
    exponents[pairs] = 0;
    return static_cast<std::int32_t>(pairs);
}

}  // namespace factoring
