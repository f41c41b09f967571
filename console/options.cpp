#include "options.h"

#include <string_view>

#include "platform.h"

namespace console {

Request requested(std::span<char* const> arguments) {
    for (const std::string_view argument : arguments) {
        if (argument == "--help" || argument == "-h" ||
            (SLASH_QUESTION_ASKS_FOR_HELP && argument == "/?")) {
            return Request::help;
        }
        if (argument == "--version") {
            return Request::version;
        }
    }
    return Request::dialogue;
}

}  // namespace console
