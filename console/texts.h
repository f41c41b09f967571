// Every text the dialogue writes, as printf-style formats; %d is the only conversion, and the
// template argument says how many values each one takes.
#pragma once

#include "format.h"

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

// The options' texts.
inline constexpr auto VERSION = format<0>("prime-factors " PRIME_FACTORS_VERSION "\n");

inline constexpr auto USAGE = format<0>(
    "Usage: prime-factors [-h | --help | --version]\n"
    "\n"
    "Reads natural numbers from standard input, one at a time, and answers each\n"
    "with its prime factorization as a product of prime powers, such as\n"
    "\"360  =  2^3 x 3^2 x 5\", or with \"N is a prime\", for every number from 2\n"
    "to 2147483647.\n"
    "\n"
    "Numbers are decimal, with an optional sign, separated by any white space;\n"
    "the one character right after a number is read with it and discarded.\n"
    "1, negative numbers and words draw a correction, and so do numbers above\n"
    "2147483647. 0 or the end of the input ends the run.\n"
    "Input saved with a UTF-8 or UTF-16 byte order mark, as Windows tools save\n"
    "it, works too.\n"
    "\n"
    "Options:\n"
    "  -h, --help   show this text and exit (also /? on Windows)\n"
    "  --version    show the version and exit\n"
    "Any other argument is ignored.\n"
    "\n"
    "Exit status: 0 after 0 or at the end of the input; 1 if standard input\n"
    "cannot be read or standard output cannot be written.\n");

}  // namespace console::texts
