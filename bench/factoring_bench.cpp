// The factoring core on each path: the table build, and factorize on three kinds of input.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "built_table.h"
#include "factoring/factoring.h"
#ifdef PRIME_FACTORS_STEP_BOUND
#include "step_bound.h"
#endif

namespace {

using factoring::TABLE_SLOTS;
using Slots = std::array<std::int32_t, TABLE_SLOTS>;

void build_prime_table(benchmark::State& state, factoring::Path path) {
    if (!factoring::path_runs_here(path)) {
        state.SkipWithError("this CPU cannot run the path");
        return;
    }
    Slots primes{};
    factoring::DivisorTable divisors{};
    for (auto _ : state) {
        factoring::build_prime_table(path, primes, divisors);
        benchmark::DoNotOptimize(primes.data());
        benchmark::DoNotOptimize(divisors.inverse.values.data());
        benchmark::ClobberMemory();
    }
}

void factorize_each(benchmark::State& state, factoring::Path path,
                    const std::vector<std::int32_t>& numbers) {
    if (!factoring::path_runs_here(path)) {
        state.SkipWithError("this CPU cannot run the path");
        return;
    }
    const testing_support::BuiltTable& table = testing_support::built_table();
    Slots factors{};
    Slots exponents{};
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(factoring::factorize(path, table.primes, table.divisors, factors,
                                                      exponents, numbers[next]));
        next = next + 1 == numbers.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

std::vector<std::int32_t> random_numbers(std::int32_t low, std::int32_t high) {
    std::mt19937 random(42);  // NOLINT(cert-msc32-c,cert-msc51-cpp): the same numbers every run
    std::uniform_int_distribution<std::int32_t> pick(low, high);
    // As many numbers as a branch predictor cannot learn: with a few thousand, repeated, it
    // learns where the hits of each walk fall, and the walks seem several times as fast as on
    // numbers never seen before.
    std::vector<std::int32_t> numbers(std::size_t{1} << 20);
    for (auto& n : numbers) {
        n = pick(random);
    }
    return numbers;
}

const std::vector<std::int32_t>& random_31_bit() {
    static const std::vector<std::int32_t> numbers = random_numbers(2, 2147483647);
    return numbers;
}

const std::vector<std::int32_t>& up_to_1000() {
    static const std::vector<std::int32_t> numbers = random_numbers(2, 1000);
    return numbers;
}

// The slowest inputs: primes walk the whole table.
const std::vector<std::int32_t>& primes_below_2_31() {
    static const std::vector<std::int32_t> numbers = {2147483647, 2147483629, 2147483587,
                                                      2147483579, 2147483563, 2147483549,
                                                      2147483543, 2147483497};
    return numbers;
}

#ifdef PRIME_FACTORS_STEP_BOUND
// The least work of the walk of a prime near 2^31 at a path's width, each iteration a walk of the
// whole inverse column, to set beside BM_factorize_primes_below_2_31 of the same path
// (walk_bound.py gives the ratio).
void step_bound(benchmark::State& state, factoring::Path path,
                std::uint32_t (*steps)(const factoring::DivisorTable&, std::uint32_t,
                                       std::uint32_t)) {
    if (!factoring::path_runs_here(path)) {
        state.SkipWithError("this CPU cannot run the path");
        return;
    }
    const testing_support::BuiltTable& table = testing_support::built_table();
    const std::vector<std::int32_t>& primes = primes_below_2_31();
    // The bound of the table's last group, as a walk of such a prime compares with at its end.
    const std::uint32_t bound =
        table.divisors.groups[(factoring::TABLE_SLOTS - 3) / factoring::GROUP_SLOTS].bound;
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            steps(table.divisors, static_cast<std::uint32_t>(primes[next]), bound));
        next = next + 1 == primes.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
#endif

const bool registered = [] {
    for (const factoring::Path path : factoring::PATHS) {
        const std::string name(factoring::path_name(path));
        benchmark::RegisterBenchmark(("BM_build_prime_table/" + name).c_str(), build_prime_table,
                                     path);
        benchmark::RegisterBenchmark(("BM_factorize_random_31_bit/" + name).c_str(), factorize_each,
                                     path, random_31_bit());
        benchmark::RegisterBenchmark(("BM_factorize_up_to_1000/" + name).c_str(), factorize_each,
                                     path, up_to_1000());
        benchmark::RegisterBenchmark(("BM_factorize_primes_below_2_31/" + name).c_str(),
                                     factorize_each, path, primes_below_2_31());
    }
#ifdef PRIME_FACTORS_STEP_BOUND
    benchmark::RegisterBenchmark("BM_step_bound/avx2", step_bound, factoring::Path::avx2,
                                 bench::bound_steps_avx2);
    benchmark::RegisterBenchmark("BM_step_bound/avx512", step_bound, factoring::Path::avx512,
                                 bench::bound_steps_avx512);
#endif
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
