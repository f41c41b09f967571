// The conventions of the platform the program is built for, gathered here: how written lines
// end and whether a Ctrl-Z ends the input. The names of options that the Windows program alone
// takes, such as /?, are in options_table.h; the system calls that differ by platform are in
// standard_streams.cpp.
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

}  // namespace console
