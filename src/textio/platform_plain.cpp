// What POSIX and the web share: an argument or a name is the bytes it was
// given, the shell has expanded its wildcards, a line ends in LF, and no
// console window belongs to the program.
#include "platform.hpp"

namespace ravitol::platform {

std::vector<std::string> arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::string_view errorLineEnd() { return "\n"; }

std::string toConsoleCodePage(std::string_view name) { return std::string(name); }

ConsoleFacts consoleFacts() { return {}; }

void waitForEnterAtConsole(std::string_view /*line*/) {}

bool expandsWildcards() { return false; }

std::vector<std::string> matchWildcards(const std::string& /*pattern*/) { return {}; }

}  // namespace ravitol::platform
