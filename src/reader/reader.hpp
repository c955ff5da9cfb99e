// The reader: a report read line by line under the report's rules, and
// standard input under the keyboard's. Everything the program reads, but the
// command line, is read here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ravitol {

// The longest line the reader hands out; a line that long may be the start
// of a longer one whose rest was dropped. The report's line rules cut lines
// to it (report_reader.cpp), the key search passes over keys beyond it, and
// the check takes a line of this length as one that may have been cut.
inline constexpr std::size_t REPORT_LINE_MAX = 255;

// A key text that report lines are searched for, and what a line holding it
// must also hold to be of use. Lines without it are passed over at search
// speed, so a report of a million key lines without a figure costs no more
// than reading it. The texts are held by view: they must outlive the reader
// that searches for them.
struct ReportKey {
    enum class Needs { nothing, aDigit, text };
    std::string_view text;
    Needs needs = Needs::nothing;
    std::string_view neededText = {};  // for Needs::text

    bool operator==(const ReportKey&) const = default;
};

// A report is read a mebibyte at a time: the kernel copies a file into
// memory for about a quarter less a byte in reads of this size than in the
// 128 KiB reads of cat (and of the other files this program reads, which are
// small), and that saving is most of what the scan of the bytes costs.
inline constexpr std::size_t REPORT_BLOCK_SIZE = 1024 * 1024;
inline constexpr std::size_t FILE_BLOCK_SIZE = 128 * 1024;
inline constexpr std::size_t STDIN_BLOCK_SIZE = 64 * 1024;

// A report, read line by line under the report's rules (report_reader.cpp):
// a line holds up to 255 characters, the rest of a longer line is dropped,
// and a Ctrl-Z where a line starts (or in a dropped rest) ends the input.
class TextReader {
public:
    explicit TextReader(std::size_t blockSize = REPORT_BLOCK_SIZE);
    ~TextReader();
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    // The empty name is standard input. False when the file is missing,
    // unreadable, a directory or in use; whyNotOpened() then says which.
    bool openFile(const std::string& name);
    const std::string& whyNotOpened() const;

    bool atEnd();
    // The next line, without its line end; valid until the next call.
    std::string_view readLine();
    // A line found by nextLineWith, and the first of the keys it holds.
    struct KeyLine {
        std::string_view text;
        std::size_t key;
    };
    // The next line, as readLine returns it, that holds one of the keys
    // together with what that key needs; nothing once the input ends. The
    // first key it holds so is the one named.
    std::optional<KeyLine> nextLineWith(std::span<const ReportKey> keys);

    // What the input read so far was: nothing at all, something that is not
    // text (a NUL byte near its start), or text.
    enum class Content { nothing, notText, text };
    Content contentSoFar() const;
    // The bytes the input has given so far.
    std::uint64_t bytesSoFar() const;
    void close();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Standard input under the keyboard's rules (keyboard.cpp): a line holds up
// to 254 characters, a Ctrl-Z is dropped, the end of input reads as an empty
// line, and a NUL byte ends the run with RunError. Each result is valid
// until the next read.
std::string_view readTypedLine();
// The token typed at the DS prompt, after the blanks and line ends before
// it; the rest of its line is dropped. Throws RunError when the input ends
// first.
std::string_view readTypedToken();

// Forgets what has been read ahead from standard input and whether it has
// ended, for a harness that puts another input in its place between runs.
// Later reads take blocks of the given size.
void discardStandardInput(std::size_t blockSize = STDIN_BLOCK_SIZE);

}  // namespace ravitol
