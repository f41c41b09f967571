// The bytes of the program's answers, made of the texts of program_texts.h, for the C++ tests
// and the fuzz target. An answer is given as GNU factor writes it, with powers: "360: 2^3 3^2 5"
// is 360's factorization, "7: 7" says 7 is a prime, "correction" and "too_large" are the
// corrections (the notation of program_texts.py). Each is written in a layout: the texts as the
// program writes them given some arguments, which the options that change how the answers are
// written make of their layout in docs/behaviour.json (LAYOUT_CHANGES), as program_texts.py
// makes its own of the same two files.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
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

// Every text by its name, as the program writes it given some arguments. The power alone may be
// none: a prime power is then written as its prime repeated, joined by times, as often as it
// divides.
class Layout {
  public:
    // The texts of options that change how the answers are written, for each of arguments that
    // names one; any other argument changes nothing, as the program ignores it.
    explicit Layout(const std::vector<std::string_view>& arguments = {}) {
        for (const auto& [name, text] : TEXTS) {
            texts_.emplace(name, std::string(text));
        }
        for (const AnswerOptionName& option : ANSWER_OPTION_NAMES) {
            if (std::ranges::find(arguments, option.name) == arguments.end()) {
                continue;
            }
            for (const LayoutChange& change : LAYOUT_CHANGES) {
                if (change.option == option.option) {
                    texts_.at(std::string(change.text)) =
                        change.written ? std::optional<std::string>(*change.written) : std::nullopt;
                }
            }
        }
    }

    // The text called name, which must be one the layout writes.
    [[nodiscard]] const std::string& operator[](std::string_view name) const {
        const auto found = texts_.find(name);
        if (found == texts_.end() || !found->second) {
            std::abort();  // no such text, or the power of a layout that repeats primes
        }
        return *found->second;
    }

    [[nodiscard]] bool repeats_primes() const {
        return !texts_.at("power").has_value();
    }

  private:
    std::map<std::string, std::optional<std::string>, std::less<>> texts_;
};

// The first name of each option that changes how the answers are written, in the order of
// their definitions.
inline std::vector<std::string_view> answer_options() {
    std::vector<std::string_view> options;
    for (const AnswerOptionName& option : ANSWER_OPTION_NAMES) {
        if (option.name == option.option) {
            options.push_back(option.name);
        }
    }
    return options;
}

// The arguments of each option that changes how the answers are written, by its first name,
// and, where there are several, of all of them together.
inline std::vector<std::vector<std::string_view>> answer_option_runs() {
    const std::vector<std::string_view> options = answer_options();
    std::vector<std::vector<std::string_view>> runs;
    runs.reserve(options.size() + 1);
    for (const std::string_view option : options) {
        runs.push_back({option});
    }
    if (options.size() > 1) {
        runs.push_back(options);
    }
    return runs;
}

// The line of n's answer, factors as (prime, exponent) pairs in ascending order.
inline std::string factorization(std::int64_t n,
                                 const std::vector<std::pair<std::int64_t, std::int64_t>>& factors,
                                 const Layout& layout = Layout()) {
    if (factors.size() == 1 && factors[0].first == n && factors[0].second == 1) {
        return fill(layout["prime"], {std::to_string(n)});
    }
    std::string terms;
    const auto add = [&](const std::string& term) {
        terms += terms.empty() ? term : layout["times"] + term;
    };
    for (const auto& [prime, exponent] : factors) {
        if (exponent == 1) {
            add(std::to_string(prime));
        } else if (layout.repeats_primes()) {
            for (std::int64_t i = 0; i < exponent; ++i) {
                add(std::to_string(prime));
            }
        } else {
            add(fill(layout["power"], {std::to_string(prime), std::to_string(exponent)}));
        }
    }
    return fill(layout["product"], {std::to_string(n), terms});
}

// The text the program writes for one answer, the prompt after a number's included.
inline std::string answer(std::string_view notation, const Layout& layout = Layout()) {
    if (notation == "correction" || notation == "too_large") {
        return layout[notation];
    }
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
    return factorization(n, factors, layout) + layout["prompt"];
}

namespace detail {
// The values of line if it is format whole, each %d a run of digits and each %s a run of any
// bytes up to the fixed text after it; else none.
inline std::optional<std::vector<std::string>> values_of(std::string_view format,
                                                         std::string_view line) {
    std::vector<std::string> values;
    while (!format.empty()) {
        const std::size_t conversion = format.find('%');
        const std::string_view fixed = format.substr(0, conversion);
        if (!line.starts_with(fixed)) {
            return std::nullopt;
        }
        line.remove_prefix(fixed.size());
        if (conversion == std::string_view::npos) {
            format = {};
            break;
        }
        const char kind = format[conversion + 1];
        format.remove_prefix(conversion + 2);
        const std::string_view next = format.substr(0, format.find('%'));
        std::size_t end = 0;
        if (kind == 'd') {
            end = std::min(line.find_first_not_of("0123456789"), line.size());
        } else {
            end = next.empty() ? line.size() : line.find(next);
        }
        if (end == 0 || end == std::string_view::npos) {
            return std::nullopt;
        }
        values.emplace_back(line.substr(0, end));
        line.remove_prefix(end);
    }
    return line.empty() ? std::optional(values) : std::nullopt;
}
}  // namespace detail

// The notation of a line the program writes in the layout without options, newline included:
// a number's answer, or a correction; else none.
inline std::optional<std::string> notation_of(std::string_view line) {
    const Layout plain;
    for (const std::string_view correction : {"correction", "too_large"}) {
        if (line == plain[correction]) {
            return std::string(correction);
        }
    }
    if (const auto prime = detail::values_of(plain["prime"], line)) {
        std::string notation = (*prime)[0];
        notation.append(": ").append((*prime)[0]);
        return notation;
    }
    const auto product = detail::values_of(plain["product"], line);
    if (!product) {
        return std::nullopt;
    }
    std::string notation = (*product)[0];
    notation += ':';
    std::string_view terms = (*product)[1];
    const std::string& times = plain["times"];
    for (;;) {
        const std::string_view term = terms.substr(0, terms.find(times));
        if (const auto power = detail::values_of(plain["power"], term)) {
            notation.append(" ").append((*power)[0]).append("^").append((*power)[1]);
        } else if (detail::values_of("%d", term)) {
            notation.append(" ").append(term);
        } else {
            return std::nullopt;
        }
        if (term.size() == terms.size()) {
            return notation;
        }
        terms.remove_prefix(term.size() + times.size());
    }
}

// What the program writes in layout for the dialogue it wrote as output without options: the
// same answers, each written in layout; none if output is not all banner, answers and
// corrections.
inline std::optional<std::string> relaid(std::string_view output, const Layout& layout) {
    const Layout plain;
    if (!output.starts_with(plain["banner"])) {
        return std::nullopt;
    }
    output.remove_prefix(plain["banner"].size());
    std::string written = layout["banner"];
    while (!output.empty()) {
        const std::string_view line = output.substr(0, output.find('\n') + 1);
        const std::optional<std::string> notation = notation_of(line);
        if (!notation || line.empty()) {
            return std::nullopt;
        }
        output.remove_prefix(line.size());
        if (*notation != "correction" && *notation != "too_large") {
            if (!output.starts_with(plain["prompt"])) {
                return std::nullopt;
            }
            output.remove_prefix(plain["prompt"].size());
        }
        written += answer(*notation, layout);
    }
    return written;
}

}  // namespace program_texts
