// --diff: the edits that put the advice into the server's files, found by
// the check's own reading, as the corrected files and as one unified diff.
#pragma once

#include "check/check.hpp"
#include "figures/figures.hpp"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ravitol {

// A file that changes, as it is once corrected.
struct CorrectedFile {
    std::string name;  // as given
    std::string bytes;
};

// What no edit of one line can mend, in the words of a diagnostic.
struct Unmendable {
    std::string subject;  // the file's name, as the console shows names
    std::string problem;
};

struct Correction {
    std::vector<CorrectedFile> files;  // each file that changes, in the order given
    std::string diff;                  // the unified diff of them, one after another
    std::vector<Unmendable> unmendable;
};

// Edits the files' texts (read with their findings) until the check finds
// nothing more that an edit of one line mends. Pure.
Correction correctFiles(const MemoryFigures& settings, std::span<const ServerFile> files,
                        std::span<const FileText> texts, std::span<const FileFindings> findings);

// Reads the files and corrects them; nothing, after saying why, when one
// cannot be read.
std::optional<Correction> correctServerFiles(const MemoryFigures& settings,
                                             std::span<const ServerFile> files);

// Replaces `length` bytes at `at` by `text`.
struct ByteEdit {
    std::size_t at = 0;
    std::size_t length = 0;
    std::string text;
};

// The unified diff of a file and the file with the edits (in order, apart)
// made: its two names, and hunks of the lines that patch reads (each ended
// by LF, or the last without one) with three lines of context.
std::string unifiedDiff(std::string_view name, std::string_view before,
                        std::span<const ByteEdit> edits);

// The lines --help adds to the usage text for --diff.
void printDiffUsage();

}  // namespace ravitol
