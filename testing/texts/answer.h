// The bytes of the program's answers, made of the texts of program_texts.h, for the C++ tests
// and the fuzz target. An answer is given as GNU factor writes it, with powers: "360: 2^3 3^2 5"
// is 360's factorization, "7: 7" says 7 is a prime (the notation of program_texts.py).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "program_texts.h"

namespace program_texts {

// format with each %d or %s replaced by the next of values.
inline std::string fill(std::string_view format, const std::vector<std::string>& values) {
    std::string text;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() &&
            (format[i + 1] == 'd' || format[i + 1] == 's')) {
            text += values.at(next++);
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

// The line of n's answer, factors as (prime, exponent) pairs in ascending order.
inline std::string factorization(
    std::int64_t n, const std::vector<std::pair<std::int64_t, std::int64_t>>& factors) {
    if (factors.size() == 1 && factors[0].first == n && factors[0].second == 1) {
        return fill(PRIME, {std::to_string(n)});
    }
    std::string terms;
    for (const auto& [prime, exponent] : factors) {
        if (!terms.empty()) {
            terms += TIMES;
        }
        terms += exponent > 1 ? fill(POWER, {std::to_string(prime), std::to_string(exponent)})
                              : std::to_string(prime);
    }
    return fill(PRODUCT, {std::to_string(n), terms});
}

// The text the program writes for one number's answer, the prompt after it included.
inline std::string answer(std::string_view notation) {
    const std::size_t colon = notation.find(':');
    const std::int64_t n = std::stoll(std::string(notation.substr(0, colon)));
    std::vector<std::pair<std::int64_t, std::int64_t>> factors;
    std::size_t at = colon + 1;
    while (at < notation.size()) {
        const std::size_t start = notation.find_first_not_of(' ', at);
        if (start == std::string_view::npos) {
            break;
        }
        const std::size_t end = std::min(notation.find(' ', start), notation.size());
        const std::string term(notation.substr(start, end - start));
        const std::size_t caret = term.find('^');
        factors.emplace_back(std::stoll(term.substr(0, caret)),
                             caret == std::string::npos ? 1 : std::stoll(term.substr(caret + 1)));
        at = end;
    }
    return factorization(n, factors) + std::string(PROMPT);
}

}  // namespace program_texts
