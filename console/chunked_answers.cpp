#include "chunked_answers.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>

#include "answering.h"
#include "threads.h"

namespace console {

namespace {

using answering::Stop;

// A read asks for at most as much as one of the dialogue on one thread does, which a pipe whose
// writer is ahead fills.
constexpr std::size_t READ_BYTES = answering::BUFFER_BYTES - READ_SLACK;

static_assert(answering::ROOM_FOR_A_TOKEN <= CHUNK_OUTPUT_BYTES,
              "each token's answer must fit a chunk's output");

// The monitor's conditions, one for each who waits, so that a change wakes only those it
// concerns: a woken thread that finds nothing for it would take the lock from one with work.
// TO_ANSWER: the workers wait for a chunk filled or to be answered on, or the end; ANSWERED:
// the writer for a chunk answered, or the end; WRITTEN: the reader for a chunk written, or the
// run over.
constexpr std::size_t TO_ANSWER = 0;
constexpr std::size_t ANSWERED = 1;
constexpr std::size_t WRITTEN = 2;
static_assert(WRITTEN < CONDITIONS);

struct Chunk {
    std::array<char, CHUNK_INPUT_BYTES> input;  // decoded bytes, ending after white space
    std::array<char, CHUNK_OUTPUT_BYTES> output;
    std::size_t input_size = 0;
    std::size_t resume_at = 0;       // where its answers go on once its output is written
    std::size_t output_size = 0;     // the answers for the writer
    bool last = false;               // the input ends after this chunk
    bool read_failed = false;        // and it ended in a failed read
    bool cut_unit = false;           // or within a UTF-16 code unit (decode_end)
    Stop stop = Stop::end_of_input;  // output_full: answered up to resume_at
    bool done = false;               // answered, or up to resume_at; guarded by the monitor
};

struct Worker {
    ChunkedAnswers* chunked = nullptr;
    ThreadHandle thread{};
    std::array<std::int32_t, factoring::TABLE_SLOTS> factors;
    std::array<std::int32_t, factoring::TABLE_SLOTS> exponents;
    InputStorage<CHUNK_INPUT_BYTES> input;
};

}  // namespace

// The memory the threads add for each worker: its chunks, its own input buffer and lists.
// The stacks of the threads are left out: they touch a few pages each.
inline constexpr std::size_t BYTES_PER_WORKER = CHUNKS_PER_WORKER * sizeof(Chunk) + sizeof(Worker);
static_assert(BYTES_PER_WORKER <= std::size_t{1024} * 1024,
              "the threads keep to 1 MiB for each worker on top of the dialogue on one thread");

struct ChunkedAnswers {
    ChunkedAnswers(const AnswerOptions& answers, factoring::ConstSlots primes,
                   const factoring::DivisorTable& divisors, const WriteOutput& write_output)
        : answers(answers), primes(primes), divisors(divisors), write_output(write_output) {}

    const AnswerOptions answers;
    const factoring::ConstSlots primes;
    const factoring::DivisorTable& divisors;
    const WriteOutput& write_output;
    std::unique_ptr<Chunk[]> chunk_storage;
    std::unique_ptr<Worker[]> worker_storage;
    std::span<Chunk> chunks;
    std::span<Worker> workers;  // those started
    ThreadHandle writer{};

    Monitor monitor;  // guards what follows, its conditions those below
    // The chunks in the order of the input: each filled one a worker takes, and the writer
    // writes them in that order. Chunk s is chunks[s % chunks.size()].
    std::uint64_t filled = 0;
    std::uint64_t taken = 0;
    std::uint64_t written = 0;  // also those passed over once the run is over
    bool run_over = false;      // at 0, the last chunk, or a failed write
    Outcome outcome = Outcome::finished;
    bool stopping = false;
    bool resumed = false;  // chunk written is to be answered on from its resume_at

    Chunk& chunk(std::uint64_t sequence) const {
        return chunks[static_cast<std::size_t>(sequence % chunks.size())];
    }
};

namespace {

// Answers a chunk's tokens from its resume_at into its output, as the dialogue on one thread
// does: the chunk ends after white space, or where the input ended, so that no token crosses
// its end. Where the output has no room for another answer, stops at the start of a token, to
// go on from there once the writer has written the output.
void answer_chunk(const ChunkedAnswers& chunked, Worker& worker, Chunk& chunk) {
    bool handed = false;
    const ReadInput source = [&chunk,
                              &handed](std::span<char> buffer) -> std::optional<std::size_t> {
        if (!handed) {
            handed = true;
            const std::size_t size = chunk.input_size - chunk.resume_at;
            std::copy_n(chunk.input.begin() + static_cast<std::ptrdiff_t>(chunk.resume_at), size,
                        buffer.begin());
            return size;
        }
        if (chunk.read_failed) {
            return std::nullopt;
        }
        return 0;
    };
    // Never called: answer_tokens stops while there is room for the longest answer.
    const WriteOutput sink = [](std::span<const char>) { return false; };
    InputBuffer in{worker.input, source};
    // Decoded by the reader already; where the input ended within a UTF-16 code unit, the
    // decoding's pending byte is that unit's, which decode_end reports at the chunk's end.
    in.decoding = {Encoding::bytes, false, false, chunk.cut_unit ? 0 : -1};
    OutputBuffer out{chunk.output, sink};
    chunk.stop = answering::as_given(chunked.answers, [&]<AnswerOptions OPTIONS>() {
        return answering::answer_tokens<OPTIONS, false, true>(
            in, out, chunked.primes, chunked.divisors, worker.factors, worker.exponents);
    });
    if (chunk.stop == Stop::output_full) {
        chunk.resume_at += in.next;
    }
    if (out.failed) {
        chunk.stop = Stop::write_failed;
    }
    chunk.output_size = out.used;
}

void work(void* context) {
    Worker& worker = *static_cast<Worker*>(context);
    ChunkedAnswers& chunked = *worker.chunked;
    for (;;) {
        std::uint64_t sequence = 0;
        bool pass_over = false;
        {
            Locked locked{chunked.monitor};
            while (!chunked.resumed && chunked.taken == chunked.filled && !chunked.stopping) {
                chunked.monitor.wait(TO_ANSWER);
            }
            if (chunked.resumed) {
                // First the chunk whose output the writer has written and waits on the rest of.
                chunked.resumed = false;
                sequence = chunked.written;
            } else if (chunked.taken == chunked.filled) {
                return;  // stopping, with nothing left
            } else {
                sequence = chunked.taken++;
            }
            pass_over = chunked.run_over;
        }
        Chunk& chunk = chunked.chunk(sequence);
        if (!pass_over) {
            answer_chunk(chunked, worker, chunk);
        }
        Locked locked{chunked.monitor};
        chunk.done = true;
        chunked.monitor.notify_one(ANSWERED);
    }
}

// What a chunk's end means for the run: its 0, a failed write, or the end of the input.
void end_run_at(ChunkedAnswers& chunked, const Chunk& chunk, bool wrote) {
    if (!wrote || chunk.stop == Stop::write_failed) {
        chunked.run_over = true;
        chunked.outcome = Outcome::write_failed;
    } else if (chunk.stop == Stop::zero) {
        chunked.run_over = true;
    } else if (chunk.last && chunk.stop != Stop::output_full) {
        chunked.run_over = true;
        chunked.outcome = chunk.read_failed ? Outcome::read_failed : Outcome::finished;
    }
}

// The writer: each chunk's answers once it is answered, in input order, each in one write.
void write_chunks(void* context) {
    ChunkedAnswers& chunked = *static_cast<ChunkedAnswers*>(context);
    for (;;) {
        Chunk* chunk = nullptr;
        bool pass_over = false;
        {
            Locked locked{chunked.monitor};
            while (!(chunked.written < chunked.filled && chunked.chunk(chunked.written).done) &&
                   !(chunked.stopping && chunked.written == chunked.filled)) {
                chunked.monitor.wait(ANSWERED);
            }
            if (chunked.written == chunked.filled) {
                return;  // stopping, with nothing left
            }
            chunk = &chunked.chunk(chunked.written);
            pass_over = chunked.run_over;
        }
        const bool wrote = pass_over || chunk->output_size == 0 ||
                           chunked.write_output({chunk->output.data(), chunk->output_size});
        Locked locked{chunked.monitor};
        if (!pass_over) {
            end_run_at(chunked, *chunk, wrote);
        }
        chunk->done = false;
        if (!chunked.run_over && chunk->stop == Stop::output_full) {
            chunked.resumed = true;  // a worker answers the rest, which is written next
            chunked.monitor.notify_one(TO_ANSWER);
        } else {
            ++chunked.written;
        }
        chunked.monitor.notify_one(WRITTEN);
    }
}

// The end of the last white space among bytes [from, to) of data, else cut.
std::size_t after_last_space(const char* data, std::size_t from, std::size_t to, std::size_t cut) {
    for (std::size_t at = to; at > from; --at) {
        if (detail::is_space(static_cast<unsigned char>(data[at - 1]))) {
            return at;
        }
    }
    return cut;
}

// The chunk the reader fills next, once one is free; nullptr once the run is over, with its
// outcome.
Chunk* free_chunk(ChunkedAnswers& chunked, Outcome& outcome) {
    Locked locked{chunked.monitor};
    while (chunked.filled - chunked.written >= chunked.chunks.size() && !chunked.run_over) {
        chunked.monitor.wait(WRITTEN);
    }
    outcome = chunked.outcome;
    return chunked.run_over ? nullptr : &chunked.chunk(chunked.filled);
}

void hand_to_workers(ChunkedAnswers& chunked, Chunk& chunk, std::size_t size, bool last,
                     bool read_failed, bool cut_unit) {
    Locked locked{chunked.monitor};
    chunk.input_size = size;
    chunk.resume_at = 0;
    chunk.last = last;
    chunk.read_failed = read_failed;
    chunk.cut_unit = cut_unit;
    chunk.done = false;
    ++chunked.filled;
    chunked.monitor.notify_one(TO_ANSWER);
}

// Whether the run is over, with its outcome: once a write has failed, nothing more is read.
bool run_over(ChunkedAnswers& chunked, Outcome& outcome) {
    Locked locked{chunked.monitor};
    outcome = chunked.outcome;
    return chunked.run_over;
}

// Waits until every chunk handed over is written or the run is over; returns whether it is.
bool all_written(ChunkedAnswers& chunked, Outcome& outcome) {
    Locked locked{chunked.monitor};
    while (chunked.written != chunked.filled && !chunked.run_over) {
        chunked.monitor.wait(WRITTEN);
    }
    outcome = chunked.outcome;
    return chunked.run_over;
}

void stop_threads(ChunkedAnswers& chunked) {
    {
        Locked locked{chunked.monitor};
        chunked.stopping = true;
        for (const std::size_t condition : {TO_ANSWER, ANSWERED, WRITTEN}) {
            chunked.monitor.notify_all(condition);
        }
    }
    for (Worker& worker : chunked.workers) {
        join_thread(worker.thread);
    }
}

}  // namespace

ChunkedAnswers* start_chunked_answers(unsigned workers, const AnswerOptions& answers,
                                      factoring::ConstSlots primes,
                                      const factoring::DivisorTable& divisors,
                                      const WriteOutput& write_output) {
    std::unique_ptr<ChunkedAnswers> chunked{
        new (std::nothrow) ChunkedAnswers(answers, primes, divisors, write_output)};
    const std::size_t chunks = std::size_t{workers} * CHUNKS_PER_WORKER;
    if (chunked == nullptr) {
        return nullptr;
    }
    chunked->chunk_storage.reset(new (std::nothrow) Chunk[chunks]);
    chunked->worker_storage.reset(new (std::nothrow) Worker[workers]);
    if (chunked->chunk_storage == nullptr || chunked->worker_storage == nullptr) {
        return nullptr;
    }
    chunked->chunks = {chunked->chunk_storage.get(), chunks};
    std::size_t started = 0;
    for (; started < workers; ++started) {
        Worker& worker = chunked->worker_storage[started];
        worker.chunked = chunked.get();
        if (!start_thread(worker.thread, work, &worker)) {
            break;
        }
    }
    chunked->workers = {chunked->worker_storage.get(), started};
    if (started == 0 || !start_thread(chunked->writer, write_chunks, chunked.get())) {
        stop_threads(*chunked);
        return nullptr;
    }
    return chunked.release();
}

void stop_chunked_answers(ChunkedAnswers* chunked) {
    stop_threads(*chunked);
    join_thread(chunked->writer);
    delete chunked;
}

ChunksEnded answer_in_chunks(ChunkedAnswers& chunked, std::string_view start,
                             InputDecoding& decoding, const ReadInput& read_input,
                             const InputReady& input_ready, std::span<char> tail) {
    // start may lie in tail's storage, after its first byte.
    std::size_t carried = std::min(start.size(), tail.size());
    std::copy(start.begin(), start.begin() + static_cast<std::ptrdiff_t>(carried), tail.begin());
    for (;;) {
        Outcome outcome = Outcome::finished;
        Chunk* chunk = free_chunk(chunked, outcome);
        if (chunk == nullptr) {
            return {true, outcome, 0};
        }
        char* const data = chunk->input.data();
        std::copy_n(tail.begin(), carried, data);
        std::size_t size = carried;
        std::size_t cut = after_last_space(data, 0, size, 0);
        bool ended = false;
        bool failed = false;
        bool fell_short = false;
        // The bytes after the last white space stay at most tail.size(), which is what the
        // dialogue on one thread takes back.
        while (size < CHUNK_INPUT_BYTES && size - cut < tail.size()) {
            if (run_over(chunked, outcome)) {
                return {true, outcome, 0};
            }
            if (input_ready && !input_ready()) {
                fell_short = true;  // the read would wait: every answer so far is written first
                break;
            }
            const std::size_t ask =
                std::min({READ_BYTES, CHUNK_INPUT_BYTES - size, tail.size() - (size - cut)});
            const std::span<char> into{data + size, ask};
            const std::optional<std::size_t> got = read_input(into);
            if (!got.has_value() || *got == 0) {
                failed = !got.has_value();
                ended = true;
                break;
            }
            const std::size_t read = std::min(*got, ask);
            const std::size_t decoded = decode(decoding, into.first(read));
            cut = after_last_space(data, size, size + decoded, cut);
            size += decoded;
            if (decoding.ended) {
                ended = true;  // at a Ctrl-Z, where that ends the input
                break;
            }
            fell_short = read < ask;
            if (fell_short) {
                break;
            }
        }
        if (ended) {
            const bool cut_unit = !failed && decode_end(decoding);
            hand_to_workers(chunked, *chunk, size, true, failed, cut_unit);
            all_written(chunked, outcome);
            return {true, outcome, 0};
        }
        carried = size - cut;
        std::copy_n(data + cut, carried, tail.begin());
        if (cut > 0) {
            hand_to_workers(chunked, *chunk, cut, false, false, false);
        }
        if (fell_short || carried == tail.size()) {
            // The next read may wait, or no white space is left to cut at: one thread goes on
            // once every answer so far is written.
            if (all_written(chunked, outcome)) {
                return {true, outcome, 0};
            }
            return {false, Outcome::finished, carried};
        }
    }
}

}  // namespace console
