// Console output, diagnostics, the command line and how names are shown:
// every byte the program prints passes through here, and the platform
// layer beneath it is the only platform-specific code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ravitol {

// The failure a run cannot go on from: a read or write that fails, or a
// number at the DS prompt that is not one. The driver ends the run with the
// message and its own exit status.
class RunError : public std::runtime_error {
public:
    RunError(std::string_view subject, std::string_view problem)
        : std::runtime_error(std::string(subject) + ": " + std::string(problem)),
          subject_(subject),
          problem_(problem) {}
    const std::string& subject() const { return subject_; }
    const std::string& problem() const { return problem_; }

private:
    std::string subject_;
    std::string problem_;
};

// Prints "ravitol: SUBJECT: PROBLEM" on standard error, ended by the
// platform's own line end.
void reportError(std::string_view subject, std::string_view problem);

// Standard output. A line is built by write and writeUnsigned and handed to
// the console in one write by writeLine, so that it is never seen
// half-written beside standard error; flush and prompt hand on what has
// been built so far.
class ConsoleWriter {
public:
    void write(std::string_view text);
    void writeUnsigned(std::uint32_t n);
    void writeLine(std::string_view text = {});  // ends the line with CR LF
    void flush();
    // A prompt stands on the console, without a line end, while the answer
    // is typed behind it. When standard output goes to a file (not a pipe)
    // but the answer comes from a terminal, the prompt is shown on standard
    // error too, or the screen would stay blank.
    void prompt(std::string_view text);
    // How many lines writeLine has ended, for a caller that says where in
    // the output a line it printed stands.
    std::uint64_t linesWritten() const { return lines_; }

private:
    std::string line_;
    std::uint64_t lines_ = 0;
};

ConsoleWriter& console();

// A prompt on standard error, for a run whose standard output holds
// something a program reads (a diff).
void promptOnStandardError(std::string_view text);

// One line on standard error that a long run rewrites in place to say how
// far it is, cleared when the run ends. Only a terminal shows it: standard
// error going to a file or a pipe gets nothing, and nor does a terminal
// that standard output writes to as well.
class StatusLine {
public:
    StatusLine();
    ~StatusLine();  // clears the line
    StatusLine(const StatusLine&) = delete;
    StatusLine& operator=(const StatusLine&) = delete;

    bool canShow() const { return terminal_; }
    void show(std::string_view text);
    void clear();

private:
    bool terminal_;
    std::size_t width_ = 0;
};

// The command line after the program name, each argument as the platform
// names files (on Windows, the UTF-16 command line as UTF-8).
std::vector<std::string> commandLineArguments(int argc, char** argv);

// True when a file (or folder) of that name exists.
bool fileExists(const std::string& name);

// True when the name is a folder.
bool isFolder(const std::string& name);

// The files of a folder (not its folders), each as the folder joined with
// its name, in no particular order. False, with why, when the folder cannot
// be listed.
bool listFolder(const std::string& folder, std::vector<std::string>& files, std::string& why);

// Where the program, not the shell, expands wildcards (Windows): true when
// the argument holds a '*' or '?', with the names it matches (folders too),
// each with the argument's folder, in name order. False elsewhere.
bool expandWildcards(const std::string& argument, std::vector<std::string>& names);

// Untrusted text (a name, a line of a server's file, a refused answer) as it
// is shown to a person: every control character (C0, DEL, the C1 controls
// raw or as UTF-8) and the bidirectional overrides and isolates (U+202A to
// U+202E, U+2066 to U+2069) as '?', so that it can neither break a line nor
// send escapes to a terminal nor read as other text. Bytes that are not
// UTF-8 are kept, or each shown as '?' where the text must be UTF-8 (CSV).
enum class OtherBytes { kept, marked };
std::string shownText(std::string_view text, OtherBytes otherBytes = OtherBytes::kept);

// A file name as the console shows it: in the console's code page, with a
// character it lacks and every control character (C0, DEL, C1 and the
// bidirectional overrides) shown as '?', so that a name can neither break a
// line nor send escapes to the terminal nor read as another name.
std::string nameForConsole(std::string_view name);

// The first `count` characters of a name: of UTF-8 (every name on
// Windows), whole characters; of other bytes, one a byte.
std::string firstCharacters(std::string_view name, std::size_t count);

// A name longer than this, in characters, is refused, never cut and opened:
// the cut name may be another file's.
inline constexpr std::size_t NAME_MAX_LENGTH = 255;
inline constexpr std::string_view NAME_TOO_LONG = "name longer than 255 characters";

// When ravitol made its console window itself (started by a double click or
// a report dropped onto it), the window would close with the advice; this
// asks for Enter first. Does nothing where no person is plainly looking.
void holdOwnWindowOpen();

// How messages name standard input.
inline constexpr std::string_view STANDARD_INPUT = "standard input";
// A message's problem when a file cannot be opened, before the reason.
inline constexpr std::string_view CANNOT_OPEN = "cannot open: ";

}  // namespace ravitol
