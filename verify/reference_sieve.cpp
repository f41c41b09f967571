/*
 * Factors runs of consecutive numbers by striking the multiples of small primes. start_sieve finds
 * where each prime first lands, then sieve_segment divides the primes out of the numbers they hit
 * and leaves a larger prime factor, if there is one, in rest. The multiples carry over between
 * calls, so segments must follow one another without gaps, and the array behind the primes span
 * must outlive the state.
 */
#include "reference_sieve.h"

namespace verify {

std::vector<std::uint32_t> small_primes() {
    constexpr std::uint32_t limit = 46341;
    std::vector<bool> composite(limit + 1, false);
    std::vector<std::uint32_t> primes;
    for (std::uint32_t i = 2; i <= limit; ++i) {
        if (composite[i]) {
            continue;
        }
        primes.push_back(i);
        // Smaller multiples of i have a smaller prime factor and are already marked. The largest
        // square, 46341 * 46341 = 2147488281, still fits 32 bits.
        for (std::uint32_t j = i * i; j <= limit; j += i) {
            composite[j] = true;
        }
    }
    return primes;
}

SieveState start_sieve(std::span<const std::uint32_t> primes, std::uint64_t first) {
    SieveState state{primes, {}};
    state.next_multiple.reserve(primes.size());
    for (const std::uint32_t p : primes) {
        // Rounds first up to a multiple of p: first 10 and p 3 give 12 / 3 * 3 = 12.
        state.next_multiple.push_back((first + p - 1) / p * p);
    }
    return state;
}

void sieve_segment(SieveState& state, std::uint32_t first, std::size_t size, Segment& segment) {
    segment.first = first;
    segment.size = size;
    for (std::size_t i = 0; i < size; ++i) {
        segment.rest[i] = first + static_cast<std::uint32_t>(i);
        segment.count[i] = 0;
    }
    const std::uint64_t end = std::uint64_t{first} + size;
    for (std::size_t k = 0; k < state.primes.size(); ++k) {
        const std::uint32_t p = state.primes[k];
        std::uint64_t multiple = state.next_multiple[k];
        // A prime above the square root of every n here is at most the one large factor of an
        // n, which is what remains at the end; its multiples still move on.
        if (std::uint64_t{p} * p < end) {
            for (; multiple < end; multiple += p) {
                const auto i = static_cast<std::size_t>(multiple - first);
                std::uint32_t rest = segment.rest[i];
                std::uint8_t exponent = 0;
                do {
                    rest /= p;
                    ++exponent;
                } while (rest % p == 0);
                segment.rest[i] = rest;
                segment.factors[i][segment.count[i]] = static_cast<std::int32_t>(p);
                segment.exponents[i][segment.count[i]] = exponent;
                ++segment.count[i];
            }
        } else {
            while (multiple < end) {
                multiple += p;
            }
        }
        state.next_multiple[k] = multiple;
    }
    // The rest is 1 or a prime above those divided out, so appending it keeps the factors
    // ascending: 4098 has 2 and 3 divided out and ends with 683.
    for (std::size_t i = 0; i < size; ++i) {
        if (segment.rest[i] > 1) {
            segment.factors[i][segment.count[i]] = static_cast<std::int32_t>(segment.rest[i]);
            segment.exponents[i][segment.count[i]] = 1;
            ++segment.count[i];
        }
    }
}

}  // namespace verify
