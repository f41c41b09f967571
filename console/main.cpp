#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dialogue.h"
#include "factoring/factoring.h"
#include "standard_streams.h"

int main() {
    std::array<std::int32_t, factoring::TABLE_SLOTS> primes{};
    std::array<std::int32_t, factoring::TABLE_SLOTS> factors{};
    std::array<std::int32_t, factoring::TABLE_SLOTS> exponents{};
    factoring::DivisorTable divisors{};
    factoring::build_prime_table(primes, divisors);

    console::prepare_standard_streams();
    int write_errno = 0;
    const console::WriteOutput write_output = [&write_errno](std::span<const char> bytes) {
        if (console::write_stdout(bytes)) {
            return true;
        }
        write_errno = errno;
        return false;
    };
    const console::ReadInput read_input = console::read_stdin;

    bool written =
        console::run_dialogue(primes, divisors, factors, exponents, read_input, write_output);
    // Closing reports what a file system may only report then.
    if (written && std::fclose(stdout) != 0) {
        write_errno = errno;
        written = false;
    }
    if (!written) {
        static_cast<void>(std::fprintf(stderr, "prime-factors: cannot write standard output: %s\n",
                                       std::strerror(write_errno)));
        return 1;
    }
    return 0;
}
