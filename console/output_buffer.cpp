#include "output_buffer.h"

#include <charconv>

namespace console {

namespace {
constexpr std::size_t MAX_DECIMAL_CHARS = 11;  // "-2147483648"
}

void put(OutputBuffer& out, std::string_view format, std::initializer_list<std::int32_t> values) {
    if (out.buffer.size() - out.used < format.size() + MAX_DECIMAL_CHARS * values.size()) {
        flush(out);
    }
    char* cursor = out.buffer.data() + out.used;
    const auto* value = values.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'd' &&
            value != values.end()) {
            cursor = std::to_chars(cursor, cursor + MAX_DECIMAL_CHARS, *value).ptr;
            ++value;
            ++i;
        } else {
            *cursor++ = format[i];
        }
    }
    out.used = static_cast<std::size_t>(cursor - out.buffer.data());
}

void flush(OutputBuffer& out) {
    if (out.used > 0 && !out.failed) {
        out.failed = !out.sink(out.buffer.first(out.used));
    }
    out.used = 0;
}

}  // namespace console
