// The command line: the options of options_table.h, made of their one definition in
// docs/behaviour.json; every other argument is ignored.
#pragma once

#include <span>

#include "options_table.h"

namespace console {

struct Options {
    Request request = Request::dialogue;  // the first among the arguments that asks for a text
    AnswerOptions answers;                // those that change how the answers are written
};

// The options among arguments (the program's name excluded).
Options parsed(std::span<char* const> arguments);

}  // namespace console
