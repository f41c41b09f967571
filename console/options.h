// The command line: the options of options_table.h, made of their one definition in
// docs/behaviour.json; every other argument is ignored. Short options combine as POSIX
// utilities take them (-qj4, -qj 4), a long one takes its value as --threads=4 or
// --threads 4, and -- ends the options.
#pragma once

#include <optional>
#include <string_view>

#include "options_table.h"

namespace console {

// An option whose value is missing or out of its range: a usage error.
struct ValueError {
    const OptionName* option;  // the name given, long or short
    std::string_view value;    // as given; empty where it is missing
    bool missing;
};

struct Options {
    Request request = Request::dialogue;  // the first among the arguments that asks for a text
    AnswerOptions answers;                // those that change how the answers are written
    ValueOptions values;                  // those that take a value
    std::optional<ValueError> error;      // where parsing stopped at a bad value
};

// The options of a command line of argc arguments in argv, the first the program's name; argc
// may be 0, as execve allows, with argv holding only the null pointer that ends it.
Options parsed(int argc, char* const* argv);

}  // namespace console
