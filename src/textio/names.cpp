// The command line and file names: as the platform passes them, and as the
// console can show them.
#include "platform.hpp"
#include "textio.hpp"

namespace ravitol {

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    return platform::arguments(argc, argv);
}

bool fileExists(const std::string& name) { return platform::exists(name); }

std::string nameForConsole(std::string_view name) {
    std::string shown = platform::toConsoleCodePage(name);
    for (char& c : shown) {
        auto code = static_cast<unsigned char>(c);
        if (code < 32 || code == 127) {
            c = '?';
        }
    }
    return shown;
}

std::string firstCharacters(std::string_view name, std::size_t count) {
    return platform::firstCharacters(name, count);
}

}  // namespace ravitol
