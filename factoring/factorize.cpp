#include "factoring/factoring.h"

namespace factoring {

std::int32_t factorize(ConstSlots primes, Slots factors, Slots exponents, std::int32_t n) {
    std::size_t pairs = 0;
    if (n > 1) {
        std::int32_t rest = n;
        // Every table prime is at most 46337, so prime * prime cannot overflow. Once it exceeds
        // rest, rest has no factor left below its square root: it is 1 or a prime.
        for (std::size_t slot = 0; primes[slot] != 0 && primes[slot] * primes[slot] <= rest;
             ++slot) {
            const std::int32_t prime = primes[slot];
            if (rest % prime != 0) {
                continue;
            }
            std::int32_t exponent = 0;
            do {
                rest /= prime;
                ++exponent;
            } while (rest % prime == 0);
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
