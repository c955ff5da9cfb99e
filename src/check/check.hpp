// The check of the server's own files against the advice: for each
// recommended line, whether startup.ncf, autoexec.ncf, _ndsdb.ini and
// autoexec.bat already hold it.
#pragma once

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

// The four files, each known by how its name ends.
enum class FileKind { startupNcf, autoexecNcf, ndsdbIni, autoexecBat };
inline constexpr std::size_t FILE_KIND_COUNT = 4;

// The kind a name ends in, without regard to case; nothing for another name.
std::optional<FileKind> fileKindOf(std::string_view name);

// "startup.ncf", "autoexec.ncf", "_ndsdb.ini" or "autoexec.bat".
std::string_view fileKindName(FileKind kind);

// The settings the advice gives: seven SET commands, five _ndsdb.ini lines
// and the -u option of the server line.
inline constexpr std::size_t SETTING_COUNT = 13;

// What a file holds for one setting: the line that counts.
struct Finding {
    enum class What {
        nothing,     // no line names it
        value,       // a line sets it to `value`
        unreadable,  // a line names it, but its value cannot be read
        cutShort,    // a line names it, but is too long to have been read whole
        noOption,    // autoexec.bat: a server line without -u
    };
    What what = What::nothing;
    std::uint64_t line = 0;  // counted from 1
    std::string text;        // the line, control characters shown as '?'
    std::string value;       // as written, for What::value
};

// What one file holds, taken a line at a time by takeFileLine.
struct FileFindings {
    FileKind kind = FileKind::startupNcf;
    std::uint64_t lines = 0;
    // By the setting's place in the advice; autoexec.ncf uses the places of
    // the SET commands.
    std::array<Finding, SETTING_COUNT> settings{};
};

// Takes the next line of the file (without its line end) into its findings,
// by the syntax of the file's kind. Pure.
void takeFileLine(FileFindings& file, std::string_view line);

enum class CheckState {
    inPlace,
    differs,
    missing,
    overridden,  // set again in autoexec.ncf, which the server runs after startup.ncf
    notUnderstood,
    notChecked,        // its file was not given
    setWithoutTuning,  // no tuning is recommended, yet the file sets it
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
};

// The comparison: the settings as the calculation left them against the
// findings of the files given (at most one of each kind), a result per
// recommended line, or, when no tuning is recommended, one per setting a
// file sets. Pure.
std::vector<CheckResult> compareWithAdvice(const MemoryFigures& settings,
                                           std::span<const FileFindings> files);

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

// True when every line checked is in place and nothing overrides one.
bool allInPlace(std::span<const CheckResult> results);

// The state in words, as the check section gives it.
std::string_view stateName(CheckState state);

// Why the state is what it is, as the check section gives it after the
// state's words: ": 5000 found", ": the server line has no -u option".
std::string stateDetail(const CheckResult& result);

// A server file named on the command line.
struct ServerFile {
    FileKind kind;
    std::string name;
};

// The arguments after --check: the report (or /i), then the server's files.
// Refuses, with a message for each, a missing report or file, a name longer
// than 255 characters, a name of no known kind and a second file of a kind:
// nothing then.
std::optional<std::vector<ServerFile>> takeServerFiles(std::span<const std::string> arguments);

// Reads each file once, in turn, under the report's line rules. Nothing,
// after saying why, when one cannot be opened or is not text.
std::optional<std::vector<FileFindings>> readServerFiles(std::span<const ServerFile> files);

enum class CheckOutcome { allInPlace, mustChange, filesUnreadable };

// Reads the files, compares and prints the check section.
CheckOutcome checkServerFiles(const MemoryFigures& settings, std::span<const ServerFile> files);

// The lines --help adds to the usage text.
void printCheckUsage();

}  // namespace ravitol
