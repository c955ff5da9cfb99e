// The syntax of the four server files as the check reads them: SET lines of
// the .ncf files, key=value lines of _ndsdb.ini, and the server line of
// autoexec.bat.
#include "check.hpp"
#include "reader/reader.hpp"
#include "settings.hpp"
#include "textio/textio.hpp"

#include <algorithm>

namespace ravitol {

namespace {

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

Finding::Runs runsOf(const FileFindings& file, Finding::Runs asked) {
    return file.endMarkLine != 0 ? Finding::Runs::afterEndMark : asked;
}

void note(Finding& finding, Finding::What what, const FileFindings& file, Finding::Runs runs,
          std::string_view line, std::string_view value = {}) {
    finding =
        Finding{.what = what,
                .runs = runs,
                .line = file.lines,
                .text = shownText(line),
                .raw = std::string(line),
                .valueAt = value.empty() ? 0 : static_cast<std::size_t>(value.data() - line.data()),
                .value = std::string(value)};
}

// "name = value", of a SET line after its SET or of an _ndsdb.ini line. The
// last line that names a setting is the one that counts.
// `command` is where the line's command starts, after an optional line's
// mark.
void takeAssignment(FileFindings& file, std::string_view text, std::string_view line,
                    Finding::Runs runs, std::string_view command) {
    const std::size_t equals = text.find('=');
    const std::string name = normalName(text.substr(0, equals));
    for (std::size_t i = 0; i < SETTINGS.size(); ++i) {
        const Setting& setting = SETTINGS[i];
        if (setting.file != check::settingsFileOf(file.kind)) {
            continue;
        }
        Finding& finding = file.settings[i];
        const std::uint64_t namedBefore = finding.what != Finding::What::nothing ? finding.line : 0;
        if (equals == std::string_view::npos) {
            // "SET auto tune server memory off" names the setting without
            // giving it a value that can be read.
            if (name == setting.name || name.starts_with(std::string(setting.name) + ' ')) {
                note(finding, Finding::What::unreadable, file, runs, line);
            } else {
                continue;
            }
        } else if (name == setting.name) {
            const std::string_view value = trimmed(text.substr(equals + 1));
            if (line.size() >= REPORT_LINE_MAX) {
                note(finding, Finding::What::cutShort, file, runs, line);
            } else if (isReadable(value, setting.rule)) {
                note(finding, Finding::What::value, file, runs, line, value);
            } else {
                note(finding, Finding::What::unreadable, file, runs, line);
            }
        } else {
            continue;
        }
        // Only a file short enough to be edited needs them, and its lines are
        // fewer than its bytes: the list never grows with a longer file.
        if (namedBefore != 0 && namedBefore <= FILE_TEXT_MAX) {
            file.shadowed[i].push_back(namedBefore);
        }
        finding.markAt = static_cast<std::size_t>(trimmed(line).data() - line.data());
        finding.commandAt = static_cast<std::size_t>(command.data() - line.data());
    }
}

// The next word, a quoted one ("C:\NW SERVER\SERVER.EXE") up to its closing
// quote; the text must not start with a blank.
std::string_view nextWord(std::string_view text) {
    if (text.starts_with('"')) {
        const std::size_t close = text.find('"', 1);
        return text.substr(0, close == std::string_view::npos ? text.size() : close + 1);
    }
    return firstWord(text);
}

std::string_view afterWord(std::string_view text, std::string_view word) {
    return trimmed(text.substr(word.size()));
}

// Drops what can stand before a command on a batch line: an "@", a CALL and
// the conditions of IF (IF [NOT] EXIST name, IF [NOT] ERRORLEVEL n,
// IF [NOT] a==b). Says whether an IF was among them.
bool dropCommandPrefix(std::string_view& text) {
    bool conditional = false;
    for (;;) {
        if (text.starts_with('@')) {
            text = trimmed(text.substr(1));
            continue;
        }
        const std::string_view word = firstWord(text);
        if (sameIgnoringCase(word, "call")) {
            text = afterWord(text, word);
        } else if (sameIgnoringCase(word, "if")) {
            conditional = true;
            text = afterWord(text, word);
            if (sameIgnoringCase(firstWord(text), "not")) {
                text = afterWord(text, firstWord(text));
            }
            const std::string_view test = nextWord(text);
            text = afterWord(text, test);
            if (sameIgnoringCase(test, "exist") || sameIgnoringCase(test, "errorlevel")) {
                text = afterWord(text, nextWord(text));
            } else if (test.ends_with("==")) {
                text = afterWord(text, nextWord(text));  // "a== b"
            } else if (test.find("==") == std::string_view::npos && text.starts_with("==")) {
                text = trimmed(text.substr(2));  // "a ==b", "a == b"
                text = afterWord(text, nextWord(text));
            }
        } else {
            return conditional;
        }
    }
}

bool endsInIgnoringCase(std::string_view text, std::string_view ending) {
    return text.size() >= ending.size() &&
           sameIgnoringCase(text.substr(text.size() - ending.size()), ending);
}

// Every line whose command (after "@", CALL or an IF's condition) is SERVER
// or SERVER.EXE, with or without a path, quoted or not, can start the
// server: a second one runs when the first server is brought down, one
// reached by GOTO or under IF when its condition holds.
void takeServerLine(FileFindings& file, std::string_view line, std::string_view text) {
    if (text.starts_with(':')) {
        return;  // a label
    }
    ServerLine server;
    server.conditional = dropCommandPrefix(text);
    const std::string_view command = nextWord(text);
    std::string_view program = command;
    if (program.size() >= 2 && program.starts_with('"') && program.ends_with('"')) {
        program = program.substr(1, program.size() - 2);
    }
    const std::size_t pathEnd = program.find_last_of("\\/:");
    if (pathEnd != std::string_view::npos) {
        program = program.substr(pathEnd + 1);
    }
    if (!sameIgnoringCase(program, "server") && !sameIgnoringCase(program, "server.exe")) {
        return;
    }
    // The server's switches are read without regard to case.
    Finding::What what = Finding::What::noOption;
    std::string_view value;
    // Without a -u, one would go just after the program's name.
    std::string_view option = text.substr(command.size(), 0);
    for (std::string_view rest = afterWord(text, command); !rest.empty();) {
        const std::string_view word = nextWord(rest);
        rest = afterWord(rest, word);
        if (word.size() >= 2 && word[0] == '-' && lowerCase(word[1]) == 'u') {
            option = word;
            value = word.substr(2);
            what = isReadable(value, ValueRule::number) ? Finding::What::value
                                                        : Finding::What::unreadable;
        } else if (sameIgnoringCase(word, "-ns")) {
            server.noStartupNcf = true;
            server.noAutoexecNcf = true;
        } else if (sameIgnoringCase(word, "-na")) {
            server.noAutoexecNcf = true;
        } else if (sameIgnoringCase(word, "-s")) {
            const std::string_view name = nextWord(rest);
            rest = afterWord(rest, name);
            server.startupFile = name.empty() ? std::string("?") : std::string(name);
        } else if (word.size() > 2 && sameIgnoringCase(word.substr(0, 2), "-s") &&
                   endsInIgnoringCase(word, ".ncf")) {
            server.startupFile = std::string(word.substr(2));
        }
    }
    if (line.size() >= REPORT_LINE_MAX) {
        what = Finding::What::cutShort;
    }
    note(server.option, what, file, runsOf(file, Finding::Runs::always), line,
         what == Finding::What::value ? value : std::string_view{});
    server.option.optionAt = static_cast<std::size_t>(option.data() - line.data());
    server.option.optionEnd = server.option.optionAt + option.size();
    // A server set although no tuning is recommended shows the first line
    // that gives a -u.
    Finding& first = file.settings[SETTINGS.size() - 1];
    if (first.what == Finding::What::nothing ||
        (first.what == Finding::What::noOption && what != Finding::What::noOption)) {
        first = server.option;
    }
    file.serverLines.push_back(std::move(server));
}

// An .ncf line starting with "?", "?Y" or "?N" is a command the server asks
// about at boot; what follows is the command.
Finding::Runs dropOptionalMark(std::string_view& text) {
    if (!text.starts_with('?')) {
        return Finding::Runs::always;
    }
    text = trimmed(text.substr(1));
    Finding::Runs runs = Finding::Runs::askedRunByDefault;
    if (!text.empty() && (text.size() == 1 || isBlank(text[1]))) {
        if (lowerCase(text[0]) == 'n') {
            runs = Finding::Runs::askedNotRunByDefault;
            text = trimmed(text.substr(1));
        } else if (lowerCase(text[0]) == 'y') {
            text = trimmed(text.substr(1));
        }
    }
    return runs;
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

void takeFileLine(FileFindings& file, std::string_view line) {
    takeFileLine(file, line, file.lines + 1);
}

void takeFileLine(FileFindings& file, std::string_view line, std::uint64_t number) {
    file.lines = number;
    std::string_view text = trimmed(line);
    if (file.endMarkLine != 0 && !text.empty()) {
        file.textAfterEndMark = true;
    }
    if (file.kind == FileKind::autoexecBat) {
        takeServerLine(file, line, text);
        return;
    }
    if (isComment(text)) {
        return;
    }
    Finding::Runs runs = Finding::Runs::always;
    std::string_view command = text;
    if (file.kind != FileKind::ndsdbIni) {
        runs = dropOptionalMark(text);
        command = text;
        const std::string_view word = firstWord(text);
        if (!sameIgnoringCase(word, "set")) {
            return;
        }
        text.remove_prefix(word.size());
    }
    takeAssignment(file, text, line, runsOf(file, runs), command);
}

}  // namespace ravitol
