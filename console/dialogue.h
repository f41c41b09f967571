// The question-and-answer loop of the program, over any byte source and sink.
#pragma once

#include "factoring/factoring.h"
#include "number_reader.h"
#include "output_buffer.h"

namespace console {

// Writes the banner, then answers every number read until 0 or the end of input. primes and
// divisors must hold the built table; factors and exponents are scratch lists. Everything written
// is handed to write_output before each call of read_input and at the end. Returns false if writing
// failed.
bool run_dialogue(factoring::ConstSlots primes, const factoring::DivisorTable& divisors,
                  factoring::Slots factors, factoring::Slots exponents, const ReadInput& read_input,
                  const WriteOutput& write_output);

}  // namespace console
