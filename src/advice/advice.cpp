// How a recommended setting is written, and the names of the server's files.
#include "advice.hpp"

#include <algorithm>

namespace ravitol {

namespace {

// Lowers ASCII capitals only and leaves every other byte unchanged, so the result does not depend
// on the locale.
char lowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// Compares the last characters of the name with each ending in table order. Only the name's
// characters are lowered, because the table's endings are written in lower case. For example,
// "C:\NWSERVER\STARTUP.NCF" ends in "startup.ncf" and gives startupNcf, while "startup.ncf.old"
// matches no ending and gives nothing.
std::optional<FileKind> fileKindOf(std::string_view name) {
    for (std::size_t i = 0; i < FILE_KIND_NAMES.size(); ++i) {
        const std::string_view ending = FILE_KIND_NAMES[i];
        if (name.size() >= ending.size() &&
            std::equal(ending.begin(), ending.end(), name.end() - std::ssize(ending),
                       [](char a, char b) { return a == lowerCase(b); })) {
            return static_cast<FileKind>(i);
        }
    }
    return std::nullopt;
}

// The enumeration's order is the order of FILE_KIND_NAMES, so the kind's value serves as the
// index.
std::string_view fileKindName(FileKind kind) {
    return FILE_KIND_NAMES[static_cast<std::size_t>(kind)];
}

std::string fileKindList() {
    std::string list;
    for (std::string_view name : FILE_KIND_NAMES) {
        // The separator is added only once the list has a name in it, so the text has no leading
        // ", ".
        list += list.empty() ? "" : ", ";
        list += name;
    }
    return list;
}

// A setting made from a figure reads that member of the calculated settings as a decimal number; a
// fixed setting gives its fixedValue text as it stands.
std::string recommendedValue(const Setting& setting, const MemoryFigures& settings) {
    return setting.figure != nullptr ? std::to_string(settings.*setting.figure)
                                     : std::string(setting.fixedValue);
}

std::string advisedLine(const Setting& setting, std::string_view value) {
    const std::string name(setting.name);
    // The server option is joined to its value with no "=" and no "set". An _ndsdb.ini line also
    // drops the "set". An empty value drops the "=", so only the name remains.
    if (setting.block == CopyBlock::serverOption) {
        return name + std::string(value);
    }
    const std::string withValue = value.empty() ? "" : "=" + std::string(value);
    return (setting.file == FileKind::ndsdbIni ? "" : "set ") + name + withValue;
}

}  // namespace ravitol
