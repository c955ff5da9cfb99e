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

// A line of a diff's hunks, as patch reads it.
struct DiffLine {
    enum class Kind { hunk, context, removed, added };
    Kind kind = Kind::context;
    // A hunk's "@@ -3,4 +3,5 @@"; a file's line as it is, with its line
    // end, which the last line of a file may lack.
    std::string text;
};

// A file that changes, as it is once corrected, and its part of the diff.
struct CorrectedFile {
    std::string name;  // as given
    std::string bytes;
    std::vector<DiffLine> changes;
    std::string diff;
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
Correction correctTexts(const MemoryFigures& settings, std::span<const ServerFile> files,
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

// The hunks of the unified diff of a file and the file with the edits (in
// order, apart) made: the lines that patch reads (each ended by LF, or the
// last without one), with three lines of context.
std::vector<DiffLine> diffLines(std::string_view before, std::span<const ByteEdit> edits);

// The diff as patch and git apply read it: the name on the "---" and "+++"
// lines, then the hunks. Empty for no hunk.
std::string unifiedDiff(std::string_view name, std::span<const DiffLine> lines);

// The lines --help adds to the usage text for --diff.
void printDiffUsage();

}  // namespace ravitol
