// Every text the dialogue writes, as printf-style formats; %d is the only conversion, and the
// template argument says how many values each one takes.
#pragma once

#include "output_buffer.h"

namespace console::texts {

inline constexpr auto BANNER =
    format<0>("This program lists all the prime factors of a given natural number\n");
inline constexpr auto RANGE =
    format<1>("  between 2 and %d  or input zero to terminate program\n\n");
inline constexpr auto CORRECTION =
    format<0>("Please input zero to terminate, or a natural number > 1\n");
inline constexpr auto TOO_LARGE =
    format<1>("Please input zero to terminate, or a natural number up to %d\n");
inline constexpr auto PRIME = format<1>("%d is a prime\n");
inline constexpr auto PRODUCT = format<1>("%d  =  ");
inline constexpr auto POWER_TERM = format<2>("%d^%d x ");
inline constexpr auto TERM = format<1>("%d x ");
inline constexpr auto LAST_POWER_TERM = format<2>("%d^%d\n");
inline constexpr auto LAST_TERM = format<1>("%d\n");
inline constexpr auto PROMPT = format<0>("\nInput zero or natural number\n");

}  // namespace console::texts
