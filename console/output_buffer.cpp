/*
 * Empties the buffer into the sink, or drops it after a failure.
 */
#include "output_buffer.h"

namespace console {

void flush(OutputBuffer& out) {
    if (out.used > 0 && !out.failed) {
        out.failed = !out.sink(out.buffer.first(out.used));
    }
    out.used = 0;
}

}  // namespace console
