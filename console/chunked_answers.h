// The threads that answer the input while it is ahead of the program: one reader (the caller)
// cuts the decoded input into chunks at token boundaries, worker threads answer each chunk's
// tokens into that chunk's own output, and one writer thread writes the chunks' outputs in
// input order. The dialogue (dialogue.cpp) hands the input over to them at the start of a token
// when a read filled what it asked for, and takes it back where a read returns less (the next
// read may wait for a person or a peer) or where no white space is left to cut at.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "dialogue.h"
#include "input_decoding.h"
#include "number_reader.h"
#include "output_buffer.h"

namespace console {

// The decoded input a chunk holds at most, and the room of its output. Where a chunk's answers
// outgrow CHUNK_OUTPUT_BYTES, its worker stops at the start of a token, and once the writer
// has written them, a worker answers the rest of the chunk, which the writer writes next.
// Seven times the input is room for the answers of random 31-bit numbers with the prompts
// (about six times their input) and of numbers up to 1000 without (about four and a half).
inline constexpr std::size_t CHUNK_INPUT_BYTES = std::size_t{40} * 1024;
inline constexpr std::size_t CHUNK_OUTPUT_BYTES = 7 * CHUNK_INPUT_BYTES;
// The chunks in flight for each worker: one it answers, one the reader fills or the writer
// writes meanwhile.
inline constexpr std::size_t CHUNKS_PER_WORKER = 2;

struct ChunkedAnswers;  // the threads and their chunks, opaque

// Starts workers factoring threads and the writer, which writes with write_output, answering as
// answers says. Returns nullptr where the memory or a thread could not be had: then the
// dialogue goes on on one thread. The table is read by every worker and not changed.
ChunkedAnswers* start_chunked_answers(unsigned workers, const AnswerOptions& answers,
                                      factoring::ConstSlots primes,
                                      const factoring::DivisorTable& divisors,
                                      const WriteOutput& write_output);

// Stops the threads, once they have written everything, and frees them.
void stop_chunked_answers(ChunkedAnswers* chunked);

// How answer_in_chunks ended.
struct ChunksEnded {
    bool run_over;          // the run ended: at 0, at the end of the input, or by a failure
    Outcome outcome;        // where run_over
    std::size_t tail_size;  // else the bytes left in tail, at a token start, for one thread
};

// Answers the input on the threads: first start, decoded bytes that begin at a token, then what
// read_input reads, decoded by decoding (whose state it carries on). Returns once the run is
// over, or with every answer so far written and the bytes left to answer in tail (at most
// tail.size(), at a token start), where a read returned less than it asked for, where
// input_ready (if given) says that the next read would wait, or where tail.size() bytes came
// without white space.
ChunksEnded answer_in_chunks(ChunkedAnswers& chunked, std::string_view start,
                             InputDecoding& decoding, const ReadInput& read_input,
                             const InputReady& input_ready, std::span<char> tail);

}  // namespace console
