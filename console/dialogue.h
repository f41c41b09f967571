// The question-and-answer loop of the program, over any byte source and sink.
#pragma once

#include "factoring/factoring.h"
#include "number_reader.h"
#include "options_table.h"
#include "output_buffer.h"

namespace console {

// Whether the input has bytes ready (or its end, or an error), so that a read would not wait.
using InputReady = std::function<bool()>;

enum class Outcome {
    finished,      // at 0 or at the end of input
    read_failed,   // reading failed; every answer before was written
    write_failed,  // writing failed, and the run stopped there
};

// Writes the banner, then answers every number read until 0, the end of input or a failure.
// primes and divisors must hold the built table; factors and exponents are scratch lists.
// Everything written is handed to write_output before each call of read_input and at the end.
// answers are the options given that change how the answers are written. threads is the most
// threads that factor: above 1, the input that is ahead of the program (a read filled what it
// asked for) is answered on that many threads, byte for byte as on one (chunked_answers.h),
// as long as input_ready, where given, says that a read would not wait.
Outcome run_dialogue(factoring::ConstSlots primes, const factoring::DivisorTable& divisors,
                     factoring::Slots factors, factoring::Slots exponents,
                     const ReadInput& read_input, const WriteOutput& write_output,
                     const AnswerOptions& answers = {}, unsigned threads = 1,
                     const InputReady& input_ready = {});

}  // namespace console
