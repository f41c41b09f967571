#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dialogue.h"
#include "factoring/factoring.h"
#include "options.h"
#include "standard_streams.h"
#include "texts.h"
#include "threads.h"

namespace {

int report_failure(const char* what, int error) {
    static_cast<void>(std::fprintf(stderr, "prime-factors: %s: %s\n", what, std::strerror(error)));
    return 1;
}

// The buffer of --help's and --version's texts, each written in one reservation.
constexpr std::size_t TEXT_BYTES = 2048;
// reserve checks the size only with assert, which a build with NDEBUG drops, so a text that is too
// long has to stop the build here.
static_assert(console::texts::USAGE.most_bytes <= TEXT_BYTES,
              "--help's text must fit the buffer it is written to");
static_assert(console::texts::VERSION.most_bytes <= TEXT_BYTES,
              "--version's text must fit the buffer it is written to");

// Writes the text of --help or --version.
console::Outcome write_text(console::Request request, const console::WriteOutput& write_output) {
    // Left uninitialized: flush hands over only the bytes that put has committed.
    std::array<char, TEXT_BYTES> bytes;
    console::OutputBuffer out{bytes, write_output};
    if (request == console::Request::help) {
        console::put<console::texts::USAGE>(out);
    } else {
        console::put<console::texts::VERSION>(out);
    }
    // put only fills the buffer here; the sink runs in this flush, so out.failed means nothing
    // before it.
    console::flush(out);
    return out.failed ? console::Outcome::write_failed : console::Outcome::finished;
}

// Whether the dialogue refuses to run on an input that is its own output, as cat does, with
// nothing written: the answers would be read back as input without end, and the file would
// grow until the disk is full. That is so while the input has bytes left, and also at its end
// where the banner is written before the first read; --quiet writes nothing before it, so a
// file emptied by the shell's > or read to its end only ends the run.
bool refuses(console::SharedFile shared, const console::AnswerOptions& answers) {
    return shared == console::SharedFile::bytes_left ||
           (shared == console::SharedFile::read_to_end && !answers.quiet);
}

constexpr const char* INPUT_IS_OUTPUT =
    "prime-factors: standard input: input file is output file\n";

// The usage error of an option's value: one line naming the option and the value; status 2.
int report_usage_error(const console::ValueError& error) {
    const console::OptionName& option = *error.option;
    if (error.missing) {
        static_cast<void>(std::fprintf(stderr, "prime-factors: %.*s needs a number from %u to %u\n",
                                       static_cast<int>(option.name.size()), option.name.data(),
                                       option.least, option.most));
    } else {
        static_cast<void>(std::fprintf(
            stderr, "prime-factors: %.*s: '%.*s' is not a number from %u to %u\n",
            static_cast<int>(option.name.size()), option.name.data(),
            static_cast<int>(error.value.size()), error.value.data(), option.least, option.most));
    }
    return 2;
}

// The threads that factor: -j's count, else the CPUs the process may run on, at most
// MOST_THREADS.
unsigned threads_of(const console::Options& options) {
    if (options.values.threads != 0) {
        return options.values.threads;
    }
    return std::min(console::available_cpus(), console::MOST_THREADS);
}

}  // namespace

int main(int argc, char** argv) {
    console::prepare_standard_streams();
    int read_errno = 0;
    int write_errno = 0;
    const console::ReadInput read_input = [&read_errno](std::span<char> buffer) {
        const std::optional<std::size_t> got = console::read_stdin(buffer);
        if (!got) {
            read_errno = errno;
        }
        return got;
    };
    const console::WriteOutput write_output = [&write_errno](std::span<const char> bytes) {
        if (console::write_stdout(bytes)) {
            return true;
        }
        write_errno = errno;
        return false;
    };

    const console::Options options = console::parsed(argc, argv);
    if (options.error.has_value()) {
        return report_usage_error(*options.error);
    }
    console::Outcome outcome = console::Outcome::finished;
    if (options.request == console::Request::dialogue &&
        refuses(console::input_shares_output(), options.answers)) {
        static_cast<void>(std::fputs(INPUT_IS_OUTPUT, stderr));
        return 1;
    }
    if (options.request == console::Request::dialogue) {
        // Filled before they are read: no need to clear them first.
        std::array<std::int32_t, factoring::TABLE_SLOTS> primes;
        std::array<std::int32_t, factoring::TABLE_SLOTS> factors;
        std::array<std::int32_t, factoring::TABLE_SLOTS> exponents;
        factoring::DivisorTable divisors;
        factoring::build_prime_table(primes, divisors);
        // stdin_ready in a lambda: a std::function of a function pointer would link the type
        // information of every fundamental type, some 280 relocations more at each start.
        outcome = console::run_dialogue(primes, divisors, factors, exponents, read_input,
                                        write_output, options.answers, threads_of(options),
                                        [] { return console::stdin_ready(); });
    } else {
        outcome = write_text(options.request, write_output);
    }

    // Closing reports what a file system may only report then.
    if (outcome != console::Outcome::write_failed && std::fclose(stdout) != 0) {
        write_errno = errno;
        outcome = console::Outcome::write_failed;
    }
    if (outcome == console::Outcome::write_failed) {
        return report_failure("cannot write standard output", write_errno);
    }
    if (outcome == console::Outcome::read_failed) {
        return report_failure("cannot read standard input", read_errno);
    }
    return 0;
}
