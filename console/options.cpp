#include "options.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "platform.h"

namespace console {

namespace {

const OptionName* find_option(std::string_view name) {
    const auto* option = std::ranges::find(OPTION_NAMES, name, &OptionName::name);
    if (option == OPTION_NAMES.end() || (option->windows_only && !WINDOWS)) {
        return nullptr;
    }
    return option;
}

// text without its first count characters, or empty where it has no more: string_view's substr
// would throw, and the program throws nothing, nor links the code that would.
std::string_view after(std::string_view text, std::size_t count) {
    text.remove_prefix(std::min(count, text.size()));
    return text;
}

// The short option c, as in -c.
const OptionName* find_short(char c) {
    const std::array<char, 2> name{'-', c};
    return find_option({name.data(), name.size()});
}

// The value of decimal digits, at most nine of them.
unsigned value_of(std::string_view digits) {
    unsigned number = 0;
    for (const char c : digits) {
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    return number;
}

// Decimal digits alone, without a sign, within the option's range; leading zeros are taken.
bool in_range(const OptionName& option, std::string_view value) {
    const std::string_view digits = after(value, value.find_first_not_of('0'));
    if (value.empty() || digits.size() > 9 ||
        !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) {
        return false;  // more than nine digits are past every range here
    }
    const unsigned number = value_of(digits);
    return number >= option.least && number <= option.most;
}

// Takes one option into options; returns false where parsing stops (a text or an error).
// value is its value where it takes one, missing where none came.
bool take(Options& options, const OptionName& option, std::optional<std::string_view> value) {
    if (option.value != nullptr) {
        if (!value.has_value() || !in_range(option, *value)) {
            options.error = ValueError{&option, value.value_or(""), !value.has_value()};
            return false;
        }
        options.values.*(option.value) = value_of(after(*value, value->find_first_not_of('0')));
        return true;
    }
    if (option.answer != nullptr) {
        options.answers.*(option.answer) = true;
        return true;
    }
    options.request = option.request;
    return false;
}

}  // namespace

Options parsed(int argc, char* const* argv) {
    Options options;
    const std::span<char* const> arguments{argv + (argc > 0 ? 1 : 0),
                                           static_cast<std::size_t>(argc > 1 ? argc - 1 : 0)};
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        const auto next = [&]() -> std::optional<std::string_view> {
            if (i + 1 < arguments.size()) {
                return std::string_view{arguments[++i]};
            }
            return std::nullopt;
        };
        if (argument == "--") {
            break;  // what follows is no option
        }
        if (const OptionName* option = find_option(argument)) {
            if (!take(options, *option, option->value != nullptr ? next() : std::nullopt)) {
                break;
            }
            continue;
        }
        if (argument.starts_with("--")) {
            // --name=value, for an option that takes a value.
            const auto equals =
                static_cast<std::size_t>(std::ranges::find(argument, '=') - argument.begin());
            const OptionName* option =
                equals == argument.size() ? nullptr : find_option({argument.data(), equals});
            if (option != nullptr && option->value != nullptr &&
                !take(options, *option, after(argument, equals + 1))) {
                break;
            }
            continue;  // any other is ignored
        }
        if (argument.size() < 2 || argument[0] != '-') {
            continue;  // an argument the program ignores
        }
        // A group of short options, -qh or -qj4: taken only where each letter up to the first
        // that takes a value is an option; else the argument is ignored whole.
        const std::string_view letters = after(argument, 1);
        const auto* const unknown = std::ranges::find_if(letters, [](char c) {
            const OptionName* option = find_short(c);
            return option == nullptr || option->value != nullptr;
        });
        if (unknown != letters.end() && find_short(*unknown) == nullptr) {
            continue;
        }
        bool go_on = true;
        for (std::size_t at = 0; at < letters.size() && go_on; ++at) {
            const OptionName& option = *find_short(letters[at]);
            if (option.value == nullptr) {
                go_on = take(options, option, std::nullopt);
                continue;
            }
            go_on =
                take(options, option, at + 1 < letters.size() ? after(letters, at + 1) : next());
            break;
        }
        if (!go_on) {
            break;
        }
    }
    return options;
}

}  // namespace console
