// Every text the dialogue writes, as printf-style formats; %d is the only conversion, and the
// template argument says how many values each one takes.
#pragma once

#include "format.h"
#include "options_table.h"  // USAGE, made of the options' definitions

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

// The last piece of an answer and the prompt after it, copied in one piece.
inline constexpr auto PRIME_ANSWER = followed_by(PRIME, PROMPT);
inline constexpr auto LAST_POWER_ANSWER = followed_by(LAST_POWER_TERM, PROMPT);
inline constexpr auto LAST_ANSWER = followed_by(LAST_TERM, PROMPT);

// The text of --version; that of --help, USAGE, is made of the options' definitions.
inline constexpr auto VERSION = format<0>("prime-factors " PRIME_FACTORS_VERSION "\n");

}  // namespace console::texts
