#include "dialogue.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "answering.h"
#include "chunked_answers.h"
#include "texts.h"

namespace console {

namespace {

using answering::BUFFER_BYTES;
using answering::LARGEST;
using answering::Stop;

// Everything written is handed over before each read, which may block: a peer that drives the
// dialogue through pipes gets each answer before it sends the next number. Once a write has
// failed, nothing is read any more: the run ends at once, whatever the input withholds.
constexpr BeforeRead flush_before_read(OutputBuffer& out) {
    constexpr auto flush_output = [](void* output) {
        auto& buffer = *static_cast<OutputBuffer*>(output);
        flush(buffer);
        return !buffer.failed;
    };
    return {flush_output, &out};
}

// The dialogue, in the layout of OPTIONS: a template argument, so that the loop without an
// option is the same code as before the option was.
template <AnswerOptions OPTIONS>
Outcome converse(factoring::ConstSlots primes, const factoring::DivisorTable& divisors,
                 factoring::Slots factors, factoring::Slots exponents, const ReadInput& read_input,
                 const WriteOutput& write_output) {
    std::array<char, BUFFER_BYTES> output_bytes;
    InputStorage<BUFFER_BYTES - READ_SLACK> input_bytes;  // BUFFER_BYTES with the slack
    OutputBuffer out{output_bytes, write_output};
    InputBuffer in{input_bytes, read_input, flush_before_read(out)};

    if constexpr (!OPTIONS.quiet) {
        put<texts::BANNER>(out);
        put<texts::RANGE>(out, {LARGEST});
    }
    const Stop stop =
        answering::answer_tokens<OPTIONS>(in, out, primes, divisors, factors, exponents);
    const Outcome outcome =
        stop == Stop::end_of_input && in.failed ? Outcome::read_failed : Outcome::finished;
    flush(out);
    return out.failed ? Outcome::write_failed : outcome;
}

// The dialogue where threads may answer: as converse's until a read fills what it asked for,
// the input being ahead, then on the threads of chunked_answers.h from the next token that the
// reader for tokens within the buffer declines; back on this thread where the threads give the
// input back (a read that returned less, so that the next one may wait), and so on. The
// threads are started at the first hand-over and stopped at the end of the run.
template <AnswerOptions OPTIONS>
Outcome converse_on_threads(factoring::ConstSlots primes, const factoring::DivisorTable& divisors,
                            factoring::Slots factors, factoring::Slots exponents,
                            const ReadInput& read_input, const WriteOutput& write_output,
                            const AnswerOptions& answers, unsigned threads,
                            const InputReady& input_ready) {
    std::array<char, BUFFER_BYTES> output_bytes;
    InputStorage<BUFFER_BYTES - READ_SLACK> input_bytes;  // BUFFER_BYTES with the slack
    OutputBuffer out{output_bytes, write_output};
    bool input_ahead = false;  // the last read filled what it asked for
    const ReadInput watched_input =
        [&read_input, &input_ahead](std::span<char> buffer) -> std::optional<std::size_t> {
        const std::optional<std::size_t> got = read_input(buffer);
        input_ahead = got.has_value() && *got == buffer.size();
        return got;
    };
    InputBuffer in{input_bytes, watched_input, flush_before_read(out)};

    if constexpr (!OPTIONS.quiet) {
        put<texts::BANNER>(out);
        put<texts::RANGE>(out, {LARGEST});
    }
    constexpr bool NEVER_AHEAD = false;  // once the threads could not be started
    const bool* hand_over_when = &input_ahead;
    ChunkedAnswers* chunked = nullptr;
    Outcome outcome = Outcome::finished;
    for (;;) {
        const Stop stop = answering::answer_tokens<OPTIONS, true>(
            in, out, primes, divisors, factors, exponents, hand_over_when);
        if (stop != Stop::hand_over) {
            outcome =
                stop == Stop::end_of_input && in.failed ? Outcome::read_failed : Outcome::finished;
            break;
        }
        flush(out);
        if (out.failed) {
            break;
        }
        if (chunked == nullptr) {
            chunked = start_chunked_answers(threads, answers, primes, divisors, write_output);
            if (chunked == nullptr) {
                hand_over_when = &NEVER_AHEAD;
                continue;
            }
        }
        // The threads' tail, the bytes they give back, is this thread's input buffer.
        const std::span<char> tail = in.buffer.first(in.buffer.size() - READ_SLACK);
        const ChunksEnded ended =
            answer_in_chunks(*chunked, {in.buffer.data() + in.next, in.filled - in.next},
                             in.decoding, read_input, input_ready, tail);
        if (ended.run_over) {
            outcome = ended.outcome;
            break;
        }
        refilled_with(in, ended.tail_size);
        input_ahead = false;
    }
    if (chunked != nullptr) {
        stop_chunked_answers(chunked);
    }
    flush(out);
    return out.failed ? Outcome::write_failed : outcome;
}

}  // namespace

Outcome run_dialogue(factoring::ConstSlots primes, const factoring::DivisorTable& divisors,
                     factoring::Slots factors, factoring::Slots exponents,
                     const ReadInput& read_input, const WriteOutput& write_output,
                     const AnswerOptions& answers, unsigned threads,
                     const InputReady& input_ready) {
    return answering::as_given(answers, [&]<AnswerOptions OPTIONS>() {
        return threads > 1
                   ? converse_on_threads<OPTIONS>(primes, divisors, factors, exponents, read_input,
                                                  write_output, answers, threads, input_ready)
                   : converse<OPTIONS>(primes, divisors, factors, exponents, read_input,
                                       write_output);
    });
}

}  // namespace console
