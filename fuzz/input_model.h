// What the dialogue should make of an input, worked out here on its own, character by
// character with plain strings and 64-bit numbers, for the fuzz target to hold the dialogue's
// output against. It shares no code with console/.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace input_model {

// Windows' text-mode convention, which the Windows program keeps: Ctrl-Z ends the input.
#ifdef _WIN32
constexpr bool CTRL_Z_ENDS_INPUT = true;
#else
constexpr bool CTRL_Z_ENDS_INPUT = false;
#endif

// How the dialogue answers one token.
enum class Answer {
    number,      // 2 to 2147483647: its factorization, or that it is a prime
    correction,  // 1, a negative number or a word
    too_large,   // above 2147483647
};

struct Token {
    Answer answer;
    std::int64_t value;  // the number, for Answer::number
    std::size_t offset;  // where the token starts among the characters
};

constexpr std::int64_t LARGEST = 2147483647;

// The characters the numbers are read from: the input without a byte order mark at the very
// start; after a UTF-16 one, one character per code unit, a unit beyond ASCII, or an odd last
// byte, a unit the end cut short, a character that is neither white space, sign nor digit.
// Where Ctrl-Z ends the input, the characters end before the first one.
inline std::string characters_of(std::string_view input) {
    std::string characters;
    const bool little = input.starts_with("\xFF\xFE");
    if (little || input.starts_with("\xFE\xFF")) {
        for (std::size_t i = 2; i + 1 < input.size(); i += 2) {
            const auto low = static_cast<unsigned char>(input[little ? i : i + 1]);
            const auto high = static_cast<unsigned char>(input[little ? i + 1 : i]);
            characters += high == 0 && low < 128 ? static_cast<char>(low) : '?';
        }
        if (input.size() % 2 != 0) {
            characters += '?';
        }
    } else if (input.starts_with("\xEF\xBB\xBF")) {
        characters = input.substr(3);
    } else {
        characters = input;
    }
    if constexpr (CTRL_Z_ENDS_INPUT) {
        characters = characters.substr(0, characters.find('\x1A'));
    }
    return characters;
}

// Whether the last of the characters of input is a UTF-16 code unit that the end cut short,
// not left out by a Ctrl-Z before it.
inline bool ends_in_a_cut_unit(std::string_view input) {
    const bool utf16 = input.starts_with("\xFF\xFE") || input.starts_with("\xFE\xFF");
    return utf16 && input.size() % 2 != 0 && characters_of(input).size() == (input.size() - 1) / 2;
}

inline bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The tokens "%d" and one more character read, up to the first 0 or the end of the
// characters, each with the answer it draws. White space is skipped; a number is an optional
// sign and digits, and the character after the digits is read with it, whatever it is; any
// other token runs up to the next white space. Where the last character is a code unit the
// end cut short (cut_unit_last), a number it ends is a word, as the unit may have been a digit.
inline std::vector<Token> tokens_of(std::string_view characters, bool cut_unit_last = false) {
    std::vector<Token> tokens;
    std::size_t at = 0;
    for (;;) {
        while (at < characters.size() && is_space(characters[at])) {
            ++at;
        }
        if (at == characters.size()) {
            return tokens;
        }
        const std::size_t start = at;
        const bool negative = characters[at] == '-';
        if (characters[at] == '-' || characters[at] == '+') {
            ++at;
        }
        if (at == characters.size() || !is_digit(characters[at])) {
            while (at < characters.size() && !is_space(characters[at])) {
                ++at;
            }
            tokens.push_back({Answer::correction, 0, start});
            continue;
        }
        // The value stops growing past the largest number, which is all that tells the
        // answers apart.
        std::int64_t value = 0;
        while (at < characters.size() && is_digit(characters[at])) {
            value = std::min(value * 10 + (characters[at] - '0'), LARGEST + 1);
            ++at;
        }
        if (cut_unit_last && at + 1 == characters.size()) {
            tokens.push_back({Answer::correction, 0, start});
            return tokens;
        }
        if (at < characters.size()) {
            ++at;  // the character after the number
        }
        if (value == 0) {
            return tokens;
        }
        if (negative || value == 1) {
            tokens.push_back({Answer::correction, 0, start});
        } else if (value > LARGEST) {
            tokens.push_back({Answer::too_large, 0, start});
        } else {
            tokens.push_back({Answer::number, value, start});
        }
    }
}

}  // namespace input_model
