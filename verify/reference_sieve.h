// An independent reference for the verifier: a segmented factor sieve that shares no code with
// the factoring library.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace verify {

inline constexpr std::size_t SEGMENT_NUMBERS = 4096;
inline constexpr std::size_t MOST_PAIRS = 9;  // 2 * 3 * 5 * ... * 29 > 2^31

// Every prime up to 46341, the integer square root of 2^31, by the sieve of Eratosthenes.
std::vector<std::uint32_t> small_primes();

// The factorizations of SEGMENT_NUMBERS consecutive numbers (fewer in the last segment).
struct Segment {
    std::uint32_t first = 0;
    std::size_t size = 0;
    std::array<std::uint32_t, SEGMENT_NUMBERS> rest;
    std::array<std::uint8_t, SEGMENT_NUMBERS> count;
    std::array<std::array<std::int32_t, MOST_PAIRS>, SEGMENT_NUMBERS> factors;
    std::array<std::array<std::uint8_t, MOST_PAIRS>, SEGMENT_NUMBERS> exponents;
};

// Where each small prime's next multiple lies, carried from one segment to the next.
struct SieveState {
    std::span<const std::uint32_t> primes;
    std::vector<std::uint64_t> next_multiple;
};

// Prepares to sieve consecutive segments from first on.
SieveState start_sieve(std::span<const std::uint32_t> primes, std::uint64_t first);

// Factors every n of the segment [first, first + size), first >= 2, which must start where
// the previous segment of state ended.
void sieve_segment(SieveState& state, std::uint32_t first, std::size_t size, Segment& segment);

}  // namespace verify
