// The path for every CPU: one multiplication per table prime; after the first primes, four at a
// time, sixteen primes a step against one bound, with one branch a step.
#include <algorithm>

#include "divisibility.h"
#include "kernels.h"
#include "walk.h"

namespace factoring {

namespace {
// Its row of factoring/paths.txt gives the step.
constexpr std::size_t STEP = step_of(Path::portable);
constexpr std::size_t BOUNDED_FROM = bounded_from(Path::portable);
constexpr std::size_t QUAD = 4;
static_assert(STEP % GROUP_SLOTS == 0 && BOUNDED_FROM <= LIMIT_SLOTS &&
              (BOUNDED_FROM - 1) % QUAD == 0 && (BOUNDED_FROM - 1) % GROUP_SLOTS == 0);

std::uint32_t square_of(std::int32_t prime) {
    const auto p = static_cast<std::uint32_t>(prime);
    return p * p;
}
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
    // The square past the last prime, 2^32 - 1, ends the walk at the end of the table.
    std::size_t slot = 1;
    // The first steps: each prime against its own limit, QUAD primes a branch, each quad begun
    // only if its first prime's square is at most the rest, so that small numbers stop soon.
    for (; slot < BOUNDED_FROM && square_of(primes[slot]) <= walk.rest; slot += QUAD) {
        const std::uint32_t rest = walk.rest;
        bool any = false;
        for (std::size_t lane = 0; lane < QUAD; ++lane) {
            any |= divides(divisors.inverse[slot + lane], divisors.limit[slot + lane], rest);
        }
        if (any) {
            for (std::size_t lane = 0; lane < QUAD; ++lane) {
                if (divides(divisors.inverse[slot + lane], divisors.limit[slot + lane],
                            walk.rest)) {
                    divide_out(walk, primes, divisors, slot + lane, divisors.limit[slot + lane]);
                }
            }
        }
    }
    if (slot < BOUNDED_FROM) {
        return finish_walk(walk);
    }
    // The rest: a prime of the step divides the rest exactly when its quotient is at most the
    // step's bound, so the least quotient of the step tells whether any does.
    for (; divisors.groups[group_of(slot)].square <= walk.rest; slot += STEP) {
        const std::uint32_t rest = walk.rest;
        const std::uint32_t bound = divisors.groups[group_of(slot)].bound;
        std::uint32_t least = rest * divisors.inverse[slot];
        for (std::size_t lane = 1; lane < STEP; ++lane) {
            least = std::min(least, rest * divisors.inverse[slot + lane]);
        }
        if (least <= bound) [[unlikely]] {
            for (std::size_t lane = 0; lane < STEP; ++lane) {
                if (divides(divisors.inverse[slot + lane], bound, walk.rest)) {
                    divide_out(walk, primes, divisors, slot + lane, bound);
                }
            }
        }
    }
    return finish_walk(walk);
}

}  // namespace factoring
