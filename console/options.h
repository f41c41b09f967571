// The command line: --help and --version; every other argument is ignored.
#pragma once

#include <span>

namespace console {

enum class Request {
    dialogue,  // no option: the program's usual run
    help,      // --help, -h, and /? on Windows
    version,   // --version
};

// The first of the options among arguments (the program's name excluded) decides.
Request requested(std::span<char* const> arguments);

}  // namespace console
