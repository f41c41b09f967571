// The conventions of the platform the program is built for, gathered here: how written lines
// end, whether a Ctrl-Z ends the input, and whether /? asks for help. The system calls that
// differ by platform are in standard_streams.cpp.
#pragma once

#include <string_view>

namespace console {

#ifdef _WIN32
inline constexpr bool WINDOWS = true;
#else
inline constexpr bool WINDOWS = false;
#endif

// The line end written for each newline of a text: Windows' text files end lines in CR LF.
inline constexpr std::string_view LINE_END = WINDOWS ? "\r\n" : "\n";

// Windows' text-mode convention: a Ctrl-Z character ends the input.
inline constexpr bool CTRL_Z_ENDS_INPUT = WINDOWS;

// Windows' programs take the argument /? as a request for their help.
inline constexpr bool SLASH_QUESTION_ASKS_FOR_HELP = WINDOWS;

}  // namespace console
