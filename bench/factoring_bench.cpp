#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "factoring/factoring.h"

namespace {

using factoring::TABLE_SLOTS;
using Slots = std::array<std::int32_t, TABLE_SLOTS>;

const Slots& table() {
    static const Slots primes = [] {
        Slots built{};
        factoring::build_prime_table(built);
        return built;
    }();
    return primes;
}

void BM_build_prime_table(benchmark::State& state) {
    Slots primes{};
    for (auto _ : state) {
        factoring::build_prime_table(primes);
        benchmark::DoNotOptimize(primes.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_build_prime_table);

void factorize_each(benchmark::State& state, const std::vector<std::int32_t>& numbers) {
    Slots factors{};
    Slots exponents{};
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(factoring::factorize(table(), factors, exponents, numbers[next]));
        next = next + 1 == numbers.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

std::vector<std::int32_t> random_numbers(std::int32_t low, std::int32_t high) {
    std::mt19937 random(42);  // NOLINT(cert-msc32-c,cert-msc51-cpp): the same numbers every run
    std::uniform_int_distribution<std::int32_t> pick(low, high);
    std::vector<std::int32_t> numbers(4096);
    for (auto& n : numbers) {
        n = pick(random);
    }
    return numbers;
}

void BM_factorize_random_31_bit(benchmark::State& state) {
    static const std::vector<std::int32_t> numbers = random_numbers(2, 2147483647);
    factorize_each(state, numbers);
}
BENCHMARK(BM_factorize_random_31_bit);

void BM_factorize_up_to_1000(benchmark::State& state) {
    static const std::vector<std::int32_t> numbers = random_numbers(2, 1000);
    factorize_each(state, numbers);
}
BENCHMARK(BM_factorize_up_to_1000);

// The slowest inputs: primes walk the whole table.
void BM_factorize_primes_below_2_31(benchmark::State& state) {
    static const std::vector<std::int32_t> primes = {2147483647, 2147483629, 2147483587,
                                                     2147483579, 2147483563, 2147483549,
                                                     2147483543, 2147483497};
    factorize_each(state, primes);
}
BENCHMARK(BM_factorize_primes_below_2_31);

}  // namespace

BENCHMARK_MAIN();
