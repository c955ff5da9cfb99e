// The little the program needs of its operating system: the command line,
// reading files and standard input, writing standard output and error, and
// the console window. One implementation per platform is compiled in;
// nothing else in the program includes a system header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ravitol::platform {

// A file descriptor on POSIX, a HANDLE on Windows, a file number on the web.
using Handle = std::intptr_t;
inline constexpr Handle NO_HANDLE = -1;

enum class Stream { input, output, error };

// Why a report cannot be opened, in the words every platform uses.
inline constexpr std::string_view NOT_FOUND = "No such file or directory";
inline constexpr std::string_view IS_DIRECTORY = "is a directory";
inline constexpr std::string_view IN_USE = "in use by another process";

// The arguments after the program name: bytes on POSIX, UTF-8 on Windows.
std::vector<std::string> arguments(int argc, char** argv);

// Opens an existing file for reading, for this process's exclusive use. On
// failure returns NO_HANDLE and says why; nothing is ever created. The
// handle is never one of the standard streams.
Handle openExclusive(const std::string& name, std::string& why);

bool exists(const std::string& name);

// Standard input, read as raw bytes.
Handle standardInput();

void closeFile(Handle handle);

// Reads up to `size` bytes. Returns the count, 0 at the end of the input (a
// pipe whose writer has gone, or the end typed at a terminal), or -1 with
// `why` set on a failure.
std::ptrdiff_t readSome(Handle handle, char* buffer, std::size_t size, std::string& why);

// Writes all of `bytes` to standard output or standard error, unchanged.
// False with `why` set on a failure.
bool writeAll(Stream stream, std::string_view bytes, std::string& why);

// The line end of diagnostics on standard error: the platform's own.
std::string_view errorLineEnd();

bool isTerminal(Stream stream);

// True for a pipe (or a socket): another program reads what is written.
bool isPipe(Stream stream);

// A name (as arguments() gives it) in the console's output code page, a
// character the code page lacks as '?'.
std::string toConsoleCodePage(std::string_view name);

// What the platform can tell about the console this process runs on, for
// deciding whether a person is looking at it. All zero where there is no
// console, or no such thing on the platform.
struct ConsoleFacts {
    std::size_t processesOnConsole = 0;
    bool inputIsConsole = false;
    bool outputIsConsole = false;
    bool hasWindow = false;
    bool windowIsVisible = false;
    // False in a service's window station, which nobody can see.
    bool stationIsInteractive = false;
};

ConsoleFacts consoleFacts();

// Shows the line on the console window itself, whatever standard output
// is, and waits until Enter is pressed there.
void waitForEnterAtConsole(std::string_view line);

bool isFolder(const std::string& name);

// The entries of a folder that are files, each as the folder joined with its
// name. False, with why, when it cannot be listed.
bool listFolder(const std::string& folder, std::vector<std::string>& files, std::string& why);

// Whether programs expand '*' and '?' in their arguments themselves, as on
// Windows, rather than the shell doing it before they start.
bool expandsWildcards();

// The names that a pattern with '*' or '?' in its last part matches, folders
// too but not "." and "..", each with the pattern's folder; in no order.
std::vector<std::string> matchWildcards(const std::string& pattern);

}  // namespace ravitol::platform
