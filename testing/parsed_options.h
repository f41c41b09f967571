// The answer options that the program's own parser makes of arguments, for the in-process runs
// of the dialogue in the tests and the fuzz target.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "options.h"

namespace testing_support {

inline console::AnswerOptions parsed_answer_options(
    const std::vector<std::string_view>& arguments) {
    std::vector<std::string> copies{"prime-factors"};  // main's arguments start with the name
    copies.insert(copies.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    pointers.reserve(copies.size() + 1);
    for (std::string& copy : copies) {
        pointers.push_back(copy.data());
    }
    pointers.push_back(nullptr);
    return console::parsed(static_cast<int>(copies.size()), pointers.data()).answers;
}

}  // namespace testing_support
