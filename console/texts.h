// Every text the dialogue writes, as printf-style formats; %d is the only conversion.
#pragma once

#include <string_view>

namespace console::texts {

inline constexpr std::string_view BANNER =
    "This program lists all the prime factors of a given natural number\n";
inline constexpr std::string_view RANGE =
    "  between 2 and %d  or input zero to terminate program\n\n";
inline constexpr std::string_view CORRECTION =
    "Please input zero to terminate, or a natural number > 1\n";
inline constexpr std::string_view TOO_LARGE =
    "Please input zero to terminate, or a natural number up to %d\n";
inline constexpr std::string_view PRIME = "%d is a prime\n";
inline constexpr std::string_view PRODUCT = "%d  =  ";
inline constexpr std::string_view POWER_TERM = "%d^%d x ";
inline constexpr std::string_view TERM = "%d x ";
inline constexpr std::string_view LAST_POWER_TERM = "%d^%d\n";
inline constexpr std::string_view LAST_TERM = "%d\n";
inline constexpr std::string_view PROMPT = "\nInput zero or natural number\n";

}  // namespace console::texts
