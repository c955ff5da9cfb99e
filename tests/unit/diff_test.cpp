// The text --diff edits, as the check's reader cuts it, and the hunks of the
// diff, applied back by a plain reading of the unified format.
#include "diff/diff.hpp"
#include "check/check.hpp"
#include "temp_file.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace ravitol {
namespace {

FileText textOf(const std::string& bytes) {
    const TempFile file(bytes);
    const std::vector<ServerFile> files{{.kind = FileKind::startupNcf, .name = file.name()}};
    std::vector<FileText> texts;
    EXPECT_TRUE(readServerFiles(files, &texts).has_value());
    return texts.at(0);
}

struct TextCase {
    std::string bytes;
    std::vector<std::string> lines;  // text and end, one after the other
    std::string tail;
};

class KeptText : public testing::TestWithParam<TextCase> {};

// The lines are the reader's lines, numbered as the findings number them,
// and put together again they are the file, byte for byte.
TEST_P(KeptText, IsTheFileCutAsTheReaderCutsIt) {
    const TextCase& c = GetParam();
    const FileText text = textOf(c.bytes);
    std::vector<std::string> lines;
    for (const FileText::Line& line : text.lines) {
        lines.push_back(line.text);
        lines.push_back(line.end);
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(text.tail, c.tail);
    EXPECT_EQ(text.kept, FileText::Kept::asBytes);
    EXPECT_EQ(text.bytes(), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    LineEndsAndEnds, KeptText,
    testing::Values(TextCase{"", {}, ""},
                    TextCase{"a\r\nb\nc\rd", {"a", "\r\n", "b", "\n", "c", "\r", "d", ""}, ""},
                    TextCase{"\r\n\n", {"", "\r\n", "", "\n"}, ""},
                    TextCase{"a\r\n\x1a", {"a", "\r\n"}, "\x1a"},
                    TextCase{"a\x1a\r\nSET x=1\r\n\x1a", {"a", ""}, "\x1a\r\nSET x=1\r\n\x1a"},
                    TextCase{std::string(300, 'x') + "\r\n", {std::string(300, 'x'), "\r\n"}, ""}));

TEST(KeptText, KeepsAUtf8MarkApartButNotUtf16NorALongFile) {
    const FileText marked = textOf("\xEF\xBB\xBFSET a=1\r\n");
    EXPECT_EQ(marked.head, "\xEF\xBB\xBF");
    EXPECT_EQ(marked.lines.at(0).text, "SET a=1");
    EXPECT_EQ(marked.kept, FileText::Kept::asBytes);
    EXPECT_EQ(textOf(std::string("\xFF\xFE"
                                 "a\0\r\0\n\0",
                                 8))
                  .kept,
              FileText::Kept::decoded);
    EXPECT_EQ(textOf(std::string(FILE_TEXT_MAX + 1, 'x')).kept, FileText::Kept::tooLong);
    EXPECT_EQ(textOf(std::string(FILE_TEXT_MAX, 'x')).kept, FileText::Kept::asBytes);
}

// The counts of a hunk's header, "-a,b +c,d" (no ",b" for one line).
std::pair<std::size_t, std::size_t> hunkCounts(const std::string& header) {
    const auto count = [&](char sign) {
        const std::size_t at = header.find(sign, 3);
        const std::size_t end = header.find(' ', at);
        const std::size_t comma = header.find(',', at);
        return comma < end ? std::strtoul(header.c_str() + comma + 1, nullptr, 10) : 1UL;
    };
    return {count('-'), count('+')};
}

// The file a unified diff's hunks make of `before`, read as patch reads
// them: "@@ -a,b +c,d @@", then lines starting with ' ', '-' or '+', a line
// without its LF marked by the line after it. Each hunk must hold the lines
// its header counts.
std::string applyHunks(const std::string& before, const std::string& diff) {
    std::vector<std::string> old;
    for (std::size_t at = 0; at < before.size();) {
        const std::size_t end = before.find('\n', at);
        const std::size_t next = end == std::string::npos ? before.size() : end + 1;
        old.push_back(before.substr(at, next - at));
        at = next;
    }
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < diff.size();) {
        const std::size_t next = diff.find('\n', at) + 1;
        lines.push_back(diff.substr(at, next - at));
        at = next;
    }
    std::string after;
    std::size_t copied = 0;  // lines of `old` taken so far
    std::pair<std::size_t, std::size_t> counted{0, 0};
    std::pair<std::size_t, std::size_t> header{0, 0};
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.starts_with("@@ -")) {
            EXPECT_EQ(counted, header);
            header = hunkCounts(line);
            counted = {0, 0};
            std::size_t from = std::strtoul(line.c_str() + 4, nullptr, 10);
            const std::size_t comma = line.find(',');
            const bool empty = comma < line.find(' ', 4) && line[comma + 1] == '0';
            from = empty ? from : from - 1;
            EXPECT_GE(from, copied) << line;
            while (copied < from) {
                after += old.at(copied++);
            }
            continue;
        }
        std::string text = line.substr(1);
        if (i + 1 < lines.size() && lines[i + 1].starts_with("\\ ")) {
            // A line without its LF and nothing on it is no line: patch refuses it.
            EXPECT_NE(text, "\n") << "line " << i + 1;
            text.pop_back();
        }
        if (line[0] == ' ' || line[0] == '-') {
            EXPECT_EQ(old.at(copied), text) << "line " << copied + 1;
            ++copied;
            ++counted.first;
        }
        if (line[0] == ' ' || line[0] == '+') {
            after += text;
            ++counted.second;
        }
        if (line[0] == '\\') {
            continue;
        }
    }
    EXPECT_EQ(counted, header);
    while (copied < old.size()) {
        after += old[copied++];
    }
    return after;
}

struct EditCase {
    std::string before;
    std::vector<ByteEdit> edits;
};

class Hunks : public testing::TestWithParam<EditCase> {};

TEST_P(Hunks, ApplyToTheEditedFile) {
    const EditCase& c = GetParam();
    std::string after = c.before;
    std::ptrdiff_t shift = 0;
    for (const ByteEdit& edit : c.edits) {
        after.replace(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(edit.at) + shift),
                      edit.length, edit.text);
        shift += static_cast<std::ptrdiff_t>(edit.text.size()) -
                 static_cast<std::ptrdiff_t>(edit.length);
    }
    const std::string diff = unifiedDiff("f", diffLines(c.before, c.edits));
    EXPECT_EQ(applyHunks(c.before, diff), after) << diff;
}

const std::string TEN_LINES = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n";

INSTANTIATE_TEST_SUITE_P(Edits, Hunks,
                         testing::Values(
                             // A changed last line, then lines added after it.
                             EditCase{"a=5\r\n", {{0, 5, "a=6\r\n"}, {5, 0, "b\r\nc\r\n"}}},
                             // The same without a final line end, which the new last line keeps.
                             EditCase{"x\na=5", {{2, 3, "a=6\n"}, {5, 0, "b"}}},
                             // Lines added before a Ctrl-Z at the start of the last line.
                             EditCase{"a\r\n\x1a", {{3, 0, "b\r\n"}}},
                             // CR line ends: the whole file is one line to patch.
                             EditCase{"a\rb\rc", {{2, 1, "B"}, {5, 0, "\rd"}}},
                             // An empty file.
                             EditCase{"", {{0, 0, "a\r\nb\r\n"}}},
                             // A file of a byte-order mark alone, kept apart from the lines.
                             EditCase{"\xEF\xBB\xBF", {{3, 0, "a\r\nb\r\n"}}},
                             // Changes far apart, and next to each other.
                             EditCase{TEN_LINES, {{0, 1, "#1"}, {18, 1, "#10"}}},
                             EditCase{TEN_LINES,
                                      {{2, 2, "#2\n"}, {4, 2, "#3\n"}, {18, 3, "#10\n"}}}));

}  // namespace
}  // namespace ravitol
