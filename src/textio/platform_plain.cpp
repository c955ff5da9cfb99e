// What POSIX and the web share: a name is the bytes it was given, and no
// console window belongs to the program.
#include "platform.hpp"

namespace ravitol::platform {

std::string toConsoleCodePage(std::string_view name) { return std::string(name); }

std::string firstCharacters(std::string_view name, std::size_t count) {
    return std::string(name.substr(0, count));
}

std::size_t processesOnConsole() { return 0; }

void waitForEnterAtConsole(std::string_view /*line*/) {}

}  // namespace ravitol::platform
