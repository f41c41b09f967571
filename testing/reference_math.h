// Independent references for the factoring tests: they share no code with factoring/.
#pragma once

#include <cstdint>
#include <vector>

namespace reference {

// smallest_factor[n] is the smallest prime dividing n, for 2 <= n <= limit.
inline std::vector<std::int32_t> smallest_factor_sieve(std::int32_t limit) {
    // Indexed by n itself, hence limit + 1 slots; 0 means no prime factor found yet, and slots 0
    // and 1 keep it.
    std::vector<std::int32_t> smallest(static_cast<std::size_t>(limit) + 1, 0);
    for (std::int64_t i = 2; i <= limit; ++i) {
        if (smallest[static_cast<std::size_t>(i)] != 0) {
            continue;
        }
        // Starting at i marks the prime as its own smallest factor; the 64-bit j can step past
        // limit without overflow.
        for (std::int64_t j = i; j <= limit; j += i) {
            // Primes come in ascending order, so the first one to mark a slot stays: 12 keeps 2
            // when 3 reaches it.
            if (smallest[static_cast<std::size_t>(j)] == 0) {
                smallest[static_cast<std::size_t>(j)] = static_cast<std::int32_t>(i);
            }
        }
    }
    return smallest;
}

// Squares base once per exponent bit and multiplies in the squares whose bit is set; mod must not
// exceed 2^32, or the products overflow 64 bits.
inline std::uint64_t power_mod(std::uint64_t base, std::uint64_t exponent, std::uint64_t mod) {
    std::uint64_t result = 1;
    base %= mod;
    for (; exponent > 0; exponent >>= 1) {
        if ((exponent & 1) != 0) {
            result = result * base % mod;
        }
        base = base * base % mod;
    }
    return result;
}

// Deterministic Miller-Rabin; the bases 2, 7 and 61 decide every n below 4759123141.
inline bool is_prime(std::int64_t n) {
    if (n < 2) {
        return false;
    }
    // Leaves only odd n above 61, so no base below is 0 modulo n.
    for (const std::int64_t small : {2, 3, 5, 7, 11, 13, 61}) {
        if (n % small == 0) {
            return n == small;
        }
    }
    const auto odd = static_cast<std::uint64_t>(n);
    std::uint64_t d = odd - 1;
    int twos = 0;
    while (d % 2 == 0) {
        d /= 2;
        ++twos;
    }
    for (const std::uint64_t base : {2U, 7U, 61U}) {
        std::uint64_t x = power_mod(base, d, odd);
        if (x == 1 || x == odd - 1) {
            continue;
        }
        bool witness = true;
        // For 17, d is 1 and twos 4: base 2 gives 2, then 4, then 16, which is n - 1, so 2 is no
        // witness.
        for (int i = 1; i < twos && witness; ++i) {
            x = x * x % odd;
            witness = x != odd - 1;
        }
        if (witness) {
            return false;
        }
    }
    return true;
}

}  // namespace reference
