#include "options.h"

#include <string_view>

namespace console {

Request requested(std::span<char* const> arguments) {
    for (const std::string_view argument : arguments) {
#ifdef _WIN32
        if (argument == "/?") {
            return Request::help;
        }
#endif
        if (argument == "--help" || argument == "-h") {
            return Request::help;
        }
        if (argument == "--version") {
            return Request::version;
        }
    }
    return Request::dialogue;
}

}  // namespace console
