// The path rows of the table of paths (factoring/paths.txt), as the build hands it to the tests
// (paths_table.h), for the tests to tell without the code under test where a path runs.
#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "paths_table.h"

namespace testing_support {

inline std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);) {
        parts.push_back(part);
    }
    return parts;
}

struct PathRow {
    std::string name;
    std::string architectures;  // comma-separated, or "any"
    std::string needs;          // the CPU flags, comma-separated, or "always"
};

inline std::vector<PathRow> path_rows() {
    std::vector<PathRow> rows;
    std::istringstream table{std::string(PATHS_TABLE)};
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string kind;
        PathRow row;
        if (fields >> kind >> row.name >> row.architectures >> row.needs && kind == "path") {
            rows.push_back(row);
        }
    }
    return rows;
}

// Whether the row's path is built for this build's architecture.
inline bool for_this_architecture(const PathRow& row) {
    return row.architectures == "any" ||
           std::ranges::any_of(split(row.architectures, ','), [](const std::string& architecture) {
               return architecture == ARCHITECTURE;
           });
}

}  // namespace testing_support
