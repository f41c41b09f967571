/*
 * Looks up each argument in OPTION_NAMES and gathers the matches in one Options, where answer
 * options add up in any order.
 */
#include "options.h"

#include <algorithm>
#include <string_view>

#include "platform.h"

namespace console {

Options parsed(std::span<char* const> arguments) {
    Options options;
    for (const std::string_view argument : arguments) {
        const auto* option = std::ranges::find(OPTION_NAMES, argument, &OptionName::name);
        if (option == OPTION_NAMES.end() || (option->windows_only && !WINDOWS)) {
            continue;  // an argument the program ignores
        }
        if (option->answer != nullptr) {
            options.answers.*(option->answer) = true;
        } else if (options.request == Request::dialogue) {
            // Only the first request counts: --help followed by --version keeps help.
            options.request = option->request;
        }
    }
    return options;
}

}  // namespace console
