// The path for every CPU: one multiplication and one comparison per table prime, four primes
// per step with one branch.
#include "divisibility.h"
#include "kernels.h"
#include "walk.h"

namespace factoring {

namespace {
// Its row of factoring/paths.txt gives the step.
constexpr std::size_t STEP = step_of(Path::portable);
// A step that starts on the last prime reads STEP slots from there, then the next square.
static_assert(DIVISOR_SLOTS >= TABLE_SLOTS + STEP - 1);
}  // namespace

std::int32_t factorize_portable(ConstSlots primes, const DivisorTable& divisors, Slots factors,
                                Slots exponents, std::int32_t n) {
    if (n <= 1) {
        return no_factors(factors, exponents);
    }
    Walk walk = start_walk(factors, exponents, n);
    // As in every path: a step starts only if its first prime's square is at most the rest, and
    // a later prime p of the step with p * p > rest divides it only if rest == p, the leftover.
    // The terminator's square, 2^32 - 1, ends the walk at the end of the table.
    for (std::size_t slot = 1; divisors.square[slot] <= walk.rest; slot += STEP) {
        const std::uint32_t rest = walk.rest;
        bool any = false;
        for (std::size_t lane = 0; lane < STEP; ++lane) {
            any |= divides(divisors, slot + lane, rest);
        }
        // Not the vector walks' hit mask and divide_out_hits: GCC then keeps each lane's
        // comparison for the mask, and a step without a hit, which most steps are, takes more
        // instructions (bench/results.md, "Designs of the walk and the dispatch").
        if (any) {
            for (std::size_t lane = 0; lane < STEP; ++lane) {
                if (divides(divisors, slot + lane, walk.rest)) {
                    divide_out(walk, primes, divisors, slot + lane);
                }
            }
        }
    }
    return finish_walk(walk);
}

}  // namespace factoring
