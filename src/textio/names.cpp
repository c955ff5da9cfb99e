// The command line and file names: as the platform passes them, and as the
// console can show them.
#include "platform.hpp"
#include "textio.hpp"

#include <algorithm>

namespace ravitol {

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    return platform::arguments(argc, argv);
}

bool fileExists(const std::string& name) { return platform::exists(name); }

bool isFolder(const std::string& name) { return platform::isFolder(name); }

bool listFolder(const std::string& folder, std::vector<std::string>& files, std::string& why) {
    return platform::listFolder(folder, files, why);
}

bool expandWildcards(const std::string& argument, std::vector<std::string>& names) {
    if (!platform::expandsWildcards()) {
        return false;
    }
    if (argument.find_first_of("*?") == std::string::npos) {
        return false;
    }
    names = platform::matchWildcards(argument);
    std::sort(names.begin(), names.end());
    return true;
}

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
