// The check of the server's own files against the advice: for each
// recommended line, whether startup.ncf, autoexec.ncf, _ndsdb.ini and
// autoexec.bat already hold it.
#pragma once

#include "advice/advice.hpp"
#include "figures/figures.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ravitol {

// What a file holds for one setting: the line that counts. Enough of the
// line is kept for an edit that puts the recommended value in its place:
// its number, the line as read and where the value stands in it.
struct Finding {
    enum class What {
        nothing,     // no line names it
        value,       // a line sets it to `value`
        unreadable,  // a line names it, but its value cannot be read
        cutShort,    // a line names it, but is too long to have been read whole
        noOption,    // autoexec.bat: a server line without -u
    };
    // Whether the server runs the line: an .ncf line starting with "?" (or
    // "?Y") is asked about at boot and run after a pause unless refused, one
    // starting with "?N" is not run unless accepted, and a line after the
    // end-of-file mark may not be read at all.
    enum class Runs { always, askedRunByDefault, askedNotRunByDefault, afterEndMark };
    What what = What::nothing;
    Runs runs = Runs::always;
    std::uint64_t line = 0;   // counted from 1
    std::string text;         // the line, as shownText shows it
    std::string raw;          // the line as read, at most 255 characters
    std::size_t valueAt = 0;  // where `value` stands in `raw`
    std::string value;        // as written, for What::value
    // An optional line: where its "?" mark starts in `raw`, and where the
    // command after the mark starts.
    std::size_t markAt = 0;
    std::size_t commandAt = 0;
    // A server line: where its -u word stands in `raw` ("-u1073741824"),
    // from its start to its end; without one, both where one would go,
    // just after the program's name.
    std::size_t optionAt = 0;
    std::size_t optionEnd = 0;
};

// A line of autoexec.bat that can start the server, and what its switches
// tell the server to run.
struct ServerLine {
    Finding option;              // its -u option (What::noOption without one)
    bool conditional = false;    // after an IF
    bool noStartupNcf = false;   // -ns: neither startup.ncf nor autoexec.ncf
    bool noAutoexecNcf = false;  // -na (or -ns)
    std::string startupFile;     // -s: the file run in place of startup.ncf
};

// No server file is this long; kept whole it would take a page's memory.
inline constexpr std::size_t FILE_TEXT_MAX = 64 * 1024;

// What one file holds, taken a line at a time by takeFileLine.
struct FileFindings {
    FileKind kind = FileKind::startupNcf;
    std::uint64_t lines = 0;
    // By the setting's place in the advice; autoexec.ncf uses the places of
    // the SET commands. For autoexec.bat, the first server line's -u.
    std::array<Finding, SETTING_COUNT> settings{};
    // By the same place: the lines that named the setting before the one
    // that counts (.ncf and .ini files), up to line FILE_TEXT_MAX.
    std::array<std::vector<std::uint64_t>, SETTING_COUNT> shadowed{};
    // autoexec.bat: every line that can start the server, in file order.
    std::vector<ServerLine> serverLines;
    // The line of the end-of-file mark (Ctrl-Z), 0 without one, and whether
    // anything but blanks follows it.
    std::uint64_t endMarkLine = 0;
    bool textAfterEndMark = false;
};

// Takes a line of the file (without its line end) into its findings, by the
// syntax of the file's kind: the next line, or the line of the given number
// (the rest of a line after its end-of-file mark keeps its number). Pure.
void takeFileLine(FileFindings& file, std::string_view line);
void takeFileLine(FileFindings& file, std::string_view line, std::uint64_t number);

enum class CheckState {
    inPlace,
    differs,
    missing,
    overridden,  // set again in autoexec.ncf, which the server runs after startup.ncf
    notUnderstood,
    notChecked,        // its file was not given
    setWithoutTuning,  // no tuning is recommended, yet the file sets it
    optional,          // a "?" line: the server asks at boot whether to run it
    notRun,            // the server line runs no startup.ncf, or another file
};

struct CheckResult {
    FileKind file = FileKind::startupNcf;
    // The recommended line as the advice prints it; with no tuning, the
    // setting's name alone.
    std::string line;
    std::string_view setting;  // its name, as a line of its file is matched
    std::string value;         // the recommended value; empty with no tuning
    CheckState state = CheckState::notChecked;
    Finding found;     // in the file the line belongs in
    Finding override;  // in autoexec.ncf
    // The server lines behind the state: for -u, every line that can start
    // the server when there are several; for "not run", the line whose
    // switches keep startup.ncf from running.
    std::vector<Finding> serverLines;
    std::size_t serverLineCount = 0;  // the lines of autoexec.bat that can start the server
    std::string runsInstead;          // "not run" by -s: the file the server runs
};

// The comparison: the settings as the calculation left them against the
// findings of the files given (at most one of each kind), a result per
// recommended line, or, when no tuning is recommended, one per setting a
// file sets. Pure.
std::vector<CheckResult> compareWithAdvice(const MemoryFigures& settings,
                                           std::span<const FileFindings> files);

// The state of a setting by what its own file holds alone, with no
// override and no server line considered.
CheckState findingState(const Finding& found, const Setting& setting, std::string_view value);

// Whether the state asks for a change to the files: anything but in place
// and not checked.
bool mustChange(CheckState state);

// The tally the check section ends with.
struct CheckCounts {
    std::size_t lines = 0;
    std::size_t inPlace = 0;
    std::size_t toChange = 0;
    std::size_t notChecked = 0;
};

CheckCounts countResults(std::span<const CheckResult> results);

// What the check could not see or could not be sure of, in words: files not
// given, and lines after an end-of-file mark.
std::vector<std::string> checkNotes(const MemoryFigures& settings,
                                    std::span<const FileFindings> files);

// True when every line checked is in place and nothing overrides one.
bool allInPlace(std::span<const CheckResult> results);

// The state in words, as the check section gives it.
std::string_view stateName(CheckState state);

// Why the state is what it is, as the check section gives it after the
// state's words: ": 5000 found", ": the server line has no -u option".
std::string stateDetail(const CheckResult& result);

// A server file's bytes cut into lines by the same rules that make its
// findings, so that an edit of line n is an edit of `lines[n - 1]`.
struct FileText {
    struct Line {
        std::string text;  // whole, however long
        std::string end;   // CR LF, LF, CR, or nothing for a last line without one
    };
    std::string head;  // a UTF-8 byte-order mark, which the reader passes over
    std::vector<Line> lines;
    std::string tail;  // from the end-of-file mark (Ctrl-Z) on
    // Whether the lines are the file's bytes. A file decoded from UTF-16
    // (read as its characters) or longer than FILE_TEXT_MAX is not edited
    // line by line, and its lines are not kept.
    enum class Kept { asBytes, decoded, tooLong };
    Kept kept = Kept::asBytes;

    std::string bytes() const;
};

// A server file named on the command line.
struct ServerFile {
    FileKind kind;
    std::string name;
};

// The arguments after --check: the report (or /i), then the server's files.
// Refuses, with a message for each, a missing report or file, a name longer
// than 255 characters, a name of no known kind and a second file of a kind:
// nothing then. `mode` is the switch the arguments came after.
std::optional<std::vector<ServerFile>> takeServerFiles(std::span<const std::string> arguments,
                                                       std::string_view mode = "--check");

// Reads each file once, in turn, under the report's line rules. Nothing,
// after saying why, when one cannot be opened or is not text.
// With `texts`, each file's text is kept there too, in the same order.
std::optional<std::vector<FileFindings>> readServerFiles(std::span<const ServerFile> files,
                                                         std::vector<FileText>* texts = nullptr);

// The findings of a file's bytes held in memory, read as readServerFiles
// reads a file.
FileFindings findingsOfBytes(FileKind kind, std::string_view bytes);

enum class CheckOutcome { allInPlace, mustChange, filesUnreadable };

// Reads the files, compares and prints the check section.
CheckOutcome checkServerFiles(const MemoryFigures& settings, std::span<const ServerFile> files);

// The lines --help adds to the usage text.
void printCheckUsage();

}  // namespace ravitol
