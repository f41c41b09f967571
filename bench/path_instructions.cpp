// One path's table build, or its walk over a fixed set of numbers, for callgrind to count
// through the library's explicit choice of path (bench/instructions.py paths):
//   path_instructions PATH table|random|primes|small
// The walks take the table built on PATH first. Prints the count of numbers walked and a
// checksum of the table or of the factorizations, the same on every path; exit status 2 on a
// bad argument, 3 where this CPU cannot run PATH.
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "factoring/factoring.h"
#include "reference_math.h"

namespace {

using factoring::TABLE_SLOTS;

// SplitMix64: the same numbers on every machine and standard library.
class Numbers {
  public:
    std::uint64_t next() {
        state_ += 0x9e3779b97f4a7c15U;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30U)) * 0xbf58476d1ce4e5b9U;
        z = (z ^ (z >> 27U)) * 0x94d049bb133111ebU;
        return z ^ (z >> 31U);
    }
    // Uniform enough in [low, high] for a benchmark's input.
    std::int32_t in(std::int32_t low, std::int32_t high) {
        const auto span = static_cast<std::uint64_t>(high - low) + 1;
        return low + static_cast<std::int32_t>(next() % span);
    }

  private:
    std::uint64_t state_ = 1;
};

constexpr std::size_t RANDOM_NUMBERS = 4096;
constexpr std::size_t PRIMES = 64;

// The numbers of each walk: 31-bit random ones, the largest primes below 2^31 (which walk the
// whole table), and random ones up to 1000.
std::optional<std::vector<std::int32_t>> walk_numbers(std::string_view what) {
    std::vector<std::int32_t> numbers;
    Numbers random;
    if (what == "random") {
        for (std::size_t i = 0; i < RANDOM_NUMBERS; ++i) {
            numbers.push_back(random.in(2, 2147483647));
        }
    } else if (what == "small") {
        for (std::size_t i = 0; i < RANDOM_NUMBERS; ++i) {
            numbers.push_back(random.in(2, 1000));
        }
    } else if (what == "primes") {
        for (std::int32_t n = 2147483647; numbers.size() < PRIMES; n -= 2) {
            if (reference::is_prime(n)) {
                numbers.push_back(n);
            }
        }
    } else {
        return std::nullopt;
    }
    return numbers;
}

std::optional<factoring::Path> path_named(std::string_view name) {
    for (const factoring::Path path : factoring::PATHS) {
        if (factoring::path_name(path) == name) {
            return path;
        }
    }
    return std::nullopt;
}

struct Tables {
    std::array<std::int32_t, TABLE_SLOTS> primes;
    factoring::DivisorTable divisors;
    std::array<std::int32_t, TABLE_SLOTS> factors;
    std::array<std::int32_t, TABLE_SLOTS> exponents;
};

Tables tables;  // too large for some stacks

}  // namespace

// The bytes of the divisor table, of which a walk reads all but the unused values, for
// factoring/README.md (bench/figures.py).
int print_table_bytes() {
    const factoring::DivisorTable& divisors = tables.divisors;
    static_cast<void>(std::printf(
        "divisor table: %zu bytes (inverses %zu, limits %zu, groups' squares and bounds %zu),\n"
        "in an L1 data cache of %zu\n",
        sizeof divisors, sizeof divisors.inverse, sizeof divisors.limit, sizeof divisors.groups,
        factoring::L1_DATA_BYTES));
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "bytes") {
        return print_table_bytes();
    }
    const std::optional<factoring::Path> path =
        argc == 3 ? path_named(argv[1]) : std::optional<factoring::Path>{};
    const std::string_view what = argc == 3 ? argv[2] : "";
    const std::optional<std::vector<std::int32_t>> numbers =
        what == "table" ? std::vector<std::int32_t>{} : walk_numbers(what);
    if (!path || !numbers) {
        static_cast<void>(
            std::fputs("usage: path_instructions PATH table|random|primes|small\n"
                       "       path_instructions bytes\n",
                       stderr));
        return 2;
    }
    if (!factoring::path_runs_here(*path)) {
        static_cast<void>(std::fputs("path_instructions: this CPU cannot run the path\n", stderr));
        return 3;
    }
    factoring::build_prime_table(*path, tables.primes, tables.divisors);
    std::uint64_t checksum = 0;
    for (std::size_t slot = 0; slot < TABLE_SLOTS; ++slot) {
        checksum = checksum * 31 + static_cast<std::uint32_t>(tables.primes[slot]) +
                   tables.divisors.inverse[slot];
    }
    for (const std::int32_t n : *numbers) {
        const std::int32_t pairs = factoring::factorize(*path, tables.primes, tables.divisors,
                                                        tables.factors, tables.exponents, n);
        for (std::int32_t i = 0; i < pairs; ++i) {
            const auto slot = static_cast<std::size_t>(i);
            checksum = checksum * 31 + static_cast<std::uint32_t>(tables.factors[slot]) +
                       static_cast<std::uint32_t>(tables.exponents[slot]);
        }
    }
    static_cast<void>(std::printf("%zu numbers, checksum %016llx\n", numbers->size(),
                                  static_cast<unsigned long long>(checksum)));
    return 0;
}
