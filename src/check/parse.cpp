// The syntax of the four server files as the check reads them: SET lines of
// the .ncf files, key=value lines of _ndsdb.ini, and the server line of
// autoexec.bat.
#include "check.hpp"
#include "settings.hpp"
#include "textio/textio.hpp"

#include <algorithm>

namespace ravitol {

namespace {

using check::SETTINGS;
using check::ValueRule;

constexpr std::array<std::string_view, FILE_KIND_COUNT> FILE_KIND_NAMES{{
    "startup.ncf",
    "autoexec.ncf",
    "_ndsdb.ini",
    "autoexec.bat",
}};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

char lowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return lowerCase(x) == lowerCase(y); });
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The text up to the first blank; the text must not start with one.
std::string_view firstWord(std::string_view text) {
    return text.substr(0, static_cast<std::size_t>(std::find_if(text.begin(), text.end(), isBlank) -
                                                   text.begin()));
}

// Lower case, blanks at either end dropped and every run of blanks inside
// made one blank: "File  Cache\tMaximum Size " is "file cache maximum size".
std::string normalName(std::string_view text) {
    std::string name;
    for (char c : trimmed(text)) {
        if (!isBlank(c)) {
            name += lowerCase(c);
        } else if (name.back() != ' ') {
            name += ' ';
        }
    }
    return name;
}

// A line of a file as the check section shows it: a control character could
// break the section's lines or send escapes to the terminal.
std::string shownLine(std::string_view line) {
    std::string shown(line);
    for (char& c : shown) {
        auto code = static_cast<unsigned char>(c);
        if (code < 32 || code == 127) {
            c = '?';
        }
    }
    return shown;
}

bool isComment(std::string_view text) {
    return text.starts_with('#') || text.starts_with(';') ||
           sameIgnoringCase(firstWord(text), "rem");
}

bool isReadable(std::string_view value, ValueRule rule) {
    switch (rule) {
        case ValueRule::number:
            return !value.empty() && std::all_of(value.begin(), value.end(), isDigit);
        case ValueRule::onOff:
            return sameIgnoringCase(value, "on") || sameIgnoringCase(value, "off");
        case ValueRule::trueFalse:
            return sameIgnoringCase(value, "true") || sameIgnoringCase(value, "false");
    }
    return false;
}

void note(Finding& finding, Finding::What what, const FileFindings& file, std::string_view line,
          std::string_view value = {}) {
    finding = Finding{
        .what = what, .line = file.lines, .text = shownLine(line), .value = std::string(value)};
}

// "name = value", of a SET line after its SET or of an _ndsdb.ini line. The
// last line that names a setting is the one that counts.
void takeAssignment(FileFindings& file, std::string_view text, std::string_view line) {
    const std::size_t equals = text.find('=');
    const std::string name = normalName(text.substr(0, equals));
    for (std::size_t i = 0; i < SETTINGS.size(); ++i) {
        const check::Setting& setting = SETTINGS[i];
        if (setting.file != check::settingsFileOf(file.kind)) {
            continue;
        }
        Finding& finding = file.settings[i];
        if (equals == std::string_view::npos) {
            // "SET auto tune server memory off" names the setting without
            // giving it a value that can be read.
            if (name == setting.name || name.starts_with(std::string(setting.name) + ' ')) {
                note(finding, Finding::What::unreadable, file, line);
            }
        } else if (name == setting.name) {
            const std::string_view value = trimmed(text.substr(equals + 1));
            if (line.size() >= REPORT_LINE_MAX) {
                note(finding, Finding::What::cutShort, file, line);
            } else if (isReadable(value, setting.rule)) {
                note(finding, Finding::What::value, file, line, value);
            } else {
                note(finding, Finding::What::unreadable, file, line);
            }
        }
    }
}

// The first line whose first word is SERVER or SERVER.EXE, with or without
// a path, starts the server: the lines after it run only once it is down.
void takeServerLine(FileFindings& file, std::string_view line, std::string_view text) {
    Finding& finding = file.settings[SETTINGS.size() - 1];
    if (finding.what != Finding::What::nothing) {
        return;
    }
    // "@" keeps a batch line from being echoed; it is not part of the command.
    if (text.starts_with('@')) {
        text = trimmed(text.substr(1));
    }
    const std::string_view command = firstWord(text);
    const std::size_t pathEnd = command.find_last_of("\\/:");
    const std::string_view program =
        pathEnd == std::string_view::npos ? command : command.substr(pathEnd + 1);
    if (!sameIgnoringCase(program, "server") && !sameIgnoringCase(program, "server.exe")) {
        return;
    }
    Finding::What what = Finding::What::noOption;
    std::string_view value;
    for (std::string_view rest = trimmed(text.substr(command.size())); !rest.empty();) {
        const std::string_view word = firstWord(rest);
        rest = trimmed(rest.substr(word.size()));
        if (word.size() >= 2 && word[0] == '-' && lowerCase(word[1]) == 'u') {
            value = word.substr(2);
            what = isReadable(value, ValueRule::number) ? Finding::What::value
                                                        : Finding::What::unreadable;
        }
    }
    if (line.size() >= REPORT_LINE_MAX) {
        what = Finding::What::cutShort;
    }
    note(finding, what, file, line, what == Finding::What::value ? value : std::string_view{});
}

}  // namespace

namespace check {

bool sameValue(ValueRule rule, std::string_view found, std::string_view recommended) {
    if (rule != ValueRule::number) {
        return sameIgnoringCase(found, recommended);
    }
    while (found.size() > 1 && found.front() == '0') {
        found.remove_prefix(1);
    }
    return found == recommended;
}

}  // namespace check

std::optional<FileKind> fileKindOf(std::string_view name) {
    for (std::size_t i = 0; i < FILE_KIND_NAMES.size(); ++i) {
        const std::string_view ending = FILE_KIND_NAMES[i];
        if (name.size() >= ending.size() &&
            sameIgnoringCase(name.substr(name.size() - ending.size()), ending)) {
            return static_cast<FileKind>(i);
        }
    }
    return std::nullopt;
}

std::string_view fileKindName(FileKind kind) {
    return FILE_KIND_NAMES[static_cast<std::size_t>(kind)];
}

void takeFileLine(FileFindings& file, std::string_view line) {
    ++file.lines;
    std::string_view text = trimmed(line);
    if (file.kind == FileKind::autoexecBat) {
        takeServerLine(file, line, text);
        return;
    }
    if (isComment(text)) {
        return;
    }
    if (file.kind != FileKind::ndsdbIni) {
        const std::string_view word = firstWord(text);
        if (!sameIgnoringCase(word, "set")) {
            return;
        }
        text.remove_prefix(word.size());
    }
    takeAssignment(file, text, line);
}

}  // namespace ravitol
