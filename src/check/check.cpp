// The comparison of the server's files with the advice, and the check
// section that says, line by line, what must change.
#include "check.hpp"

#include "reader/reader.hpp"
#include "report/report.hpp"
#include "settings.hpp"
#include "textio/textio.hpp"

#include <algorithm>

namespace ravitol {

namespace {

// The heading depends on whether tuning is recommended. NOTHING_SET closes the no-tuning section
// when no file sets any setting of the table.
constexpr std::string_view HEADING = "Checking the server's files against these settings:";
constexpr std::string_view NO_TUNING_HEADING =
    "Checking the server's files: no tuning is recommended, so none of these should be set:";
constexpr std::string_view NOTHING_SET = "None of these settings is set.";
constexpr std::string_view INDENT = "  ";

// These are the words stateName gives for each state. Whether a state counts as a change is
// decided by mustChange, not by this text.
constexpr std::string_view IN_PLACE = "in place";
constexpr std::string_view DIFFERS = "differs";
constexpr std::string_view MISSING = "missing";
constexpr std::string_view OVERRIDDEN = "overridden";
constexpr std::string_view NOT_UNDERSTOOD = "not understood";
constexpr std::string_view NOT_CHECKED = "not checked";
constexpr std::string_view SET_WITHOUT_TUNING = "set although no tuning is recommended";
constexpr std::string_view OPTIONAL = "optional";
constexpr std::string_view NOT_RUN = "not run";
constexpr std::string_view SET_WITHOUT_TUNING_COUNT =
    "Settings set although no tuning is recommended: ";

// checkNotes adds the first note when autoexec.ncf was not given and the server lines may still
// run it. It adds the second when autoexec.bat was not given.
constexpr std::string_view NO_AUTOEXEC_NCF =
    "Overrides were not checked: no autoexec.ncf given, which the server runs after "
    "startup.ncf.";
constexpr std::string_view NO_AUTOEXEC_BAT =
    "The server line was not checked: no autoexec.bat given, so whether the server runs "
    "startup.ncf and autoexec.ncf is not known.";

// The file kinds are appended from fileKindList, so the message follows the table of the server's
// files.
constexpr std::string_view FOUR_KINDS_LEAD =
    "give the report (or /i), then at most one of each of the server's files, known by how "
    "their names end: ";

// printCheckUsage prints these two fixed lines with the parenthesised kind list between them.
constexpr std::string_view CHECK_USAGE_FIRST =
    "or use --check segfile|/i file... to compare copies of the server's files";
constexpr std::string_view CHECK_USAGE_KINDS_END = ", known by how each name ends)";
constexpr std::string_view CHECK_USAGE_LAST = "with the advice";

// The four kinds are named from the table of the server's files.
std::string fourKinds() { return std::string(FOUR_KINDS_LEAD) + fileKindList(); }

// The line as the advice prints it, the server's option with where it goes;
// with no value the setting alone.
std::string adviceLine(const Setting& setting, std::string_view value) {
    // Only autoexec.bat's -u gets a suffix, because "-u1073741824" alone would not say where it
    // belongs.
    const std::string line = advisedLine(setting, value);
    return setting.file == FileKind::autoexecBat ? line + " on the server line" : line;
}

// The -u option is in place only when every line that can start the server
// gives it; otherwise the first line that does not decides the state.
void compareServerLines(CheckResult& result, const FileFindings& bat, const Setting& setting) {
    const std::vector<ServerLine>& lines = bat.serverLines;
    // The count is kept even when it is zero, so stateDetail can tell a server line without -u
    // from no server line at all.
    result.serverLineCount = lines.size();
    if (lines.empty()) {
        result.state = CheckState::missing;
        return;
    }
    // The check starts from the first line as the evidence, marked in place. The loop replaces
    // both with the first line that is not in place. For example, with three lines where only the
    // second lacks -u, the state is missing and found is that second line.
    result.found = lines.front().option;
    result.state = CheckState::inPlace;
    for (const ServerLine& line : lines) {
        const CheckState state = findingState(line.option, setting, result.value);
        if (state != CheckState::inPlace) {
            result.found = line.option;
            result.state = state;
            break;
        }
    }
    // With a single line, found is enough to show it. With several, every line is copied so the
    // check section lists them all.
    if (lines.size() > 1) {
        for (const ServerLine& line : lines) {
            result.serverLines.push_back(line.option);
        }
    }
}

// The files given, by kind; nothing for a kind not given.
std::array<const FileFindings*, FILE_KIND_COUNT> filesByKind(std::span<const FileFindings> files) {
    // A later file of a kind would replace an earlier one, but takeServerFiles refuses a second
    // one. The array holds pointers into `files`, which must outlive it.
    std::array<const FileFindings*, FILE_KIND_COUNT> byKind{};
    for (const FileFindings& file : files) {
        byKind[static_cast<std::size_t>(file.kind)] = &file;
    }
    return byKind;
}

// The first server line that keeps startup.ncf from running (-ns, or -s
// with another file); nothing when every line runs it.
const ServerLine* lineNotRunningStartupNcf(const FileFindings* bat) {
    if (bat == nullptr) {
        return nullptr;
    }
    for (const ServerLine& line : bat->serverLines) {
        // A -s file is judged by how its name ends. So a startup.ncf kept in another directory
        // still counts as running startup.ncf.
        if (line.noStartupNcf ||
            (!line.startupFile.empty() && fileKindOf(line.startupFile) != FileKind::startupNcf)) {
            return &line;
        }
    }
    return nullptr;
}

// Whether the server may run autoexec.ncf: not when every server line
// says -na (or -ns).
bool mayRunAutoexecNcf(const FileFindings* bat) {
    // With no autoexec.bat, or no server line in it, nothing is known to keep autoexec.ncf from
    // running. One line without -na is enough for it to run.
    return bat == nullptr || bat->serverLines.empty() ||
           std::any_of(bat->serverLines.begin(), bat->serverLines.end(),
                       [](const ServerLine& line) { return !line.noAutoexecNcf; });
}

std::string evidence(FileKind file, const Finding& finding) {
    // This is the indented line shown under a result: the file, the line number from 1 and the
    // line as shownText showed it.
    return std::string(INDENT) + std::string(fileKindName(file)) + " line " +
           std::to_string(finding.line) + ": " + finding.text;
}

}  // namespace

CheckState findingState(const Finding& found, const Setting& setting, std::string_view value) {
    // Whether the server runs the line at all comes before what it says.
    switch (found.runs) {
        case Finding::Runs::afterEndMark:
            return CheckState::notUnderstood;
        // A line asked about at boot is optional even when its value matches, because the answer
        // at boot may skip it.
        case Finding::Runs::askedRunByDefault:
        case Finding::Runs::askedNotRunByDefault:
            return CheckState::optional;
        case Finding::Runs::always:
            break;
    }
    switch (found.what) {
        // No line naming the setting and a server line without -u both leave the setting unset.
        case Finding::What::nothing:
        case Finding::What::noOption:
            return CheckState::missing;
        case Finding::What::unreadable:
        case Finding::What::cutShort:
            return CheckState::notUnderstood;
        case Finding::What::value:
            break;
    }
    // Values are compared under the setting's ValueRule through check::sameValue, not as raw text.
    return check::sameValue(setting.rule, found.value, value) ? CheckState::inPlace
                                                              : CheckState::differs;
}

bool mustChange(CheckState state) {
    // notChecked asks for no change, because its file was not given. Every other state but inPlace
    // does ask for one, including setWithoutTuning, optional and notRun.
    return state != CheckState::inPlace && state != CheckState::notChecked;
}

std::string_view stateName(CheckState state) {
    switch (state) {
        case CheckState::inPlace:
            return IN_PLACE;
        case CheckState::differs:
            return DIFFERS;
        case CheckState::missing:
            return MISSING;
        case CheckState::overridden:
            return OVERRIDDEN;
        case CheckState::notUnderstood:
            return NOT_UNDERSTOOD;
        case CheckState::notChecked:
            return NOT_CHECKED;
        case CheckState::setWithoutTuning:
            return SET_WITHOUT_TUNING;
        case CheckState::optional:
            return OPTIONAL;
        case CheckState::notRun:
            return NOT_RUN;
    }
    // Reached only for a value outside the enumeration, and gives an empty word.
    return {};
}

std::string stateDetail(const CheckResult& result) {
    const std::string file(fileKindName(result.file));
    std::string detail;
    switch (result.state) {
        case CheckState::inPlace:
            // A -u that is in place on several server lines says on how many; a single line needs
            // no detail.
            if (result.serverLineCount > 1) {
                return ": on each of the " + std::to_string(result.serverLineCount) +
                       " lines that can start the server";
            }
            return "";
        case CheckState::differs:
            detail = ": " + result.found.value + " found";
            break;
        case CheckState::missing:
            // For the .ncf and .ini files, missing names the file. For autoexec.bat, the server
            // line count separates a line without -u from no server line at all.
            if (result.file != FileKind::autoexecBat) {
                return ": not set in " + file;
            }
            detail = result.serverLineCount > 0
                         ? ": the server line has no -u option"
                         : ": no line of autoexec.bat starts the server (SERVER or SERVER.EXE)";
            break;
        case CheckState::overridden:
            return ": set again in autoexec.ncf, which the server runs after startup.ncf";
        case CheckState::notUnderstood:
            // A line after the end-of-file mark is explained by the mark, whatever its value held.
            if (result.found.runs == Finding::Runs::afterEndMark) {
                detail =
                    ": the line follows the end-of-file mark (Ctrl-Z), which the server may "
                    "or may not read past";
            } else {
                detail = result.found.what == Finding::What::cutShort
                             ? ": the line is 255 characters or longer and may have been cut"
                             : ": the value cannot be read";
            }
            break;
        case CheckState::notChecked:
            return ": no " + file + " given";
        case CheckState::optional:
            return result.found.runs == Finding::Runs::askedNotRunByDefault
                       ? ": asked at boot (?N), and not run unless the answer is yes"
                       : ": asked at boot (?), and run after a pause unless the answer is no";
        case CheckState::notRun:
            // runsInstead is filled only for -s, so an empty one means the line used -ns.
            return result.runsInstead.empty()
                       ? ": the server line (-ns) runs neither startup.ncf nor autoexec.ncf"
                       : ": the server line (-s) runs " + result.runsInstead +
                             " in place of startup.ncf";
        case CheckState::setWithoutTuning:
            return "";
    }
    if (result.serverLineCount > 1) {
        detail += " (line " + std::to_string(result.found.line) + ", one of the " +
                  std::to_string(result.serverLineCount) + " lines that can start the server)";
    }
    return detail;
}

std::vector<CheckResult> compareWithAdvice(const MemoryFigures& settings,
                                           std::span<const FileFindings> files) {
    const std::array<const FileFindings*, FILE_KIND_COUNT> byKind = filesByKind(files);
    std::vector<CheckResult> results;
    // With no tuning, each file given is scanned in kind order for every setting it names with a
    // value, an unreadable value or a line that is cut short. Each such setting gives one result,
    // with no recommended value. A kind that was not given is skipped by the loop's test.
    if (!recommendsTuning(settings)) {
        for (const FileFindings* file : byKind) {
            for (std::size_t i = 0; file != nullptr && i < SETTINGS.size(); ++i) {
                const Finding& found = file->settings[i];
                if (found.what != Finding::What::nothing && found.what != Finding::What::noOption) {
                    results.push_back({.file = file->kind,
                                       .line = adviceLine(SETTINGS[i], {}),
                                       .setting = SETTINGS[i].name,
                                       .value = {},
                                       .state = CheckState::setWithoutTuning,
                                       .found = found,
                                       .override = {},
                                       .serverLines = {},
                                       .serverLineCount = 0,
                                       .runsInstead = {}});
                }
            }
        }
        return results;
    }
    const FileFindings* bat = byKind[static_cast<std::size_t>(FileKind::autoexecBat)];
    // autoexec.ncf is looked at only when some server line may run it; when every line says -na,
    // its SET commands cannot override startup.ncf.
    const FileFindings* runsLater =
        mayRunAutoexecNcf(bat) ? byKind[static_cast<std::size_t>(FileKind::autoexecNcf)] : nullptr;
    const ServerLine* notRunning = lineNotRunningStartupNcf(bat);
    for (std::size_t i = 0; i < SETTINGS.size(); ++i) {
        const Setting& setting = SETTINGS[i];
        const std::string value = recommendedValue(setting, settings);
        CheckResult& result = results.emplace_back();
        result.file = setting.file;
        result.line = adviceLine(setting, value);
        result.setting = setting.name;
        result.value = value;
        // found is copied from the setting's own file even when a branch below decides the state
        // some other way, so its evidence is still printed.
        const FileFindings* own = byKind[static_cast<std::size_t>(setting.file)];
        if (own != nullptr) {
            result.found = own->settings[i];
        }
        // The branch order is the precedence. A server line that skips startup.ncf outranks an
        // override in autoexec.ncf, which outranks what startup.ncf itself holds. Only startup.ncf
        // settings can be not run or overridden, and both can be given even when startup.ncf
        // itself was not.
        if (setting.file == FileKind::startupNcf && notRunning != nullptr) {
            result.state = CheckState::notRun;
            result.serverLines.push_back(notRunning->option);
            if (!notRunning->noStartupNcf) {
                result.runsInstead = shownText(notRunning->startupFile);
            }
        } else if (setting.file == FileKind::startupNcf && runsLater != nullptr &&
                   runsLater->settings[i].what != Finding::What::nothing) {
            result.override = runsLater->settings[i];
            result.state = CheckState::overridden;
        } else if (own == nullptr) {
            result.state = CheckState::notChecked;
        } else if (setting.file == FileKind::autoexecBat) {
            // autoexec.bat is judged from all of its server lines, not only from its settings
            // entry.
            compareServerLines(result, *own, setting);
        } else {
            result.state = findingState(result.found, setting, value);
        }
    }
    return results;
}

CheckCounts countResults(std::span<const CheckResult> results) {
    CheckCounts counts{.lines = results.size()};
    for (const CheckResult& result : results) {
        // Each result falls into exactly one of three groups: to change, not checked, or the rest.
        // mustChange leaves only inPlace in the rest, so the subtraction below counts the lines in
        // place and cannot go below zero.
        counts.toChange += mustChange(result.state) ? 1U : 0U;
        counts.notChecked += result.state == CheckState::notChecked ? 1U : 0U;
    }
    counts.inPlace = counts.lines - counts.toChange - counts.notChecked;
    return counts;
}

std::vector<std::string> checkNotes(const MemoryFigures& settings,
                                    std::span<const FileFindings> files) {
    const std::array<const FileFindings*, FILE_KIND_COUNT> byKind = filesByKind(files);
    const FileFindings* bat = byKind[static_cast<std::size_t>(FileKind::autoexecBat)];
    std::vector<std::string> notes;
    // The notes about files not given matter only when recommended lines were compared. The
    // end-mark notes are given either way, in the order the files were named.
    if (recommendsTuning(settings)) {
        if (byKind[static_cast<std::size_t>(FileKind::autoexecNcf)] == nullptr &&
            mayRunAutoexecNcf(bat)) {
            notes.emplace_back(NO_AUTOEXEC_NCF);
        }
        if (bat == nullptr) {
            notes.emplace_back(NO_AUTOEXEC_BAT);
        }
    }
    for (const FileFindings& file : files) {
        if (file.textAfterEndMark) {
            notes.push_back(std::string(fileKindName(file.kind)) +
                            ": lines follow the end-of-file mark (Ctrl-Z) on line " +
                            std::to_string(file.endMarkLine) +
                            "; the server may or may not read them.");
        }
    }
    return notes;
}

bool allInPlace(std::span<const CheckResult> results) {
    // An empty list counts as all in place, as when no tuning is recommended and no file sets
    // anything.
    return std::none_of(results.begin(), results.end(),
                        [](const CheckResult& result) { return mustChange(result.state); });
}

namespace {

// The check section as printed, one string a line, without line ends.
std::vector<std::string> describeCheck(const MemoryFigures& settings,
                                       std::span<const CheckResult> results,
                                       std::span<const std::string> notes) {
    const bool tuning = recommendsTuning(settings);
    std::vector<std::string> lines{"", std::string(tuning ? HEADING : NO_TUNING_HEADING)};
    // group starts empty, so the first result also gets a blank line before it. A blank line then
    // goes before each change of file, in the order the results come.
    std::optional<FileKind> group;
    for (const CheckResult& result : results) {
        if (result.file != group) {
            lines.emplace_back();
            group = result.file;
        }
        lines.push_back(std::string(fileKindName(result.file)) + ": " + result.line);
        lines.push_back(std::string(INDENT) + std::string(stateName(result.state)) +
                        stateDetail(result));
        // Several server lines are shown together, the deciding one among them.
        const bool foundAmongServerLines =
            result.file == FileKind::autoexecBat && !result.serverLines.empty();
        // found is printed unless the server lines below already show it. A notRun result belongs
        // to startup.ncf, so its own line and the deciding server line are both printed.
        if (result.found.what != Finding::What::nothing && !foundAmongServerLines) {
            lines.push_back(evidence(result.file, result.found));
        }
        if (result.override.what != Finding::What::nothing) {
            lines.push_back(evidence(FileKind::autoexecNcf, result.override));
        }
        for (const Finding& serverLine : result.serverLines) {
            lines.push_back(evidence(FileKind::autoexecBat, serverLine));
        }
    }
    lines.emplace_back();
    // With no tuning the section ends with a count of the settings found. With tuning it ends with
    // the tally from countResults.
    if (!tuning) {
        lines.push_back(results.empty() ? std::string(NOTHING_SET)
                                        : std::string(SET_WITHOUT_TUNING_COUNT) +
                                              std::to_string(results.size()) + ".");
    } else {
        const CheckCounts counts = countResults(results);
        lines.push_back("Of the " + std::to_string(counts.lines) +
                        " recommended lines: " + std::to_string(counts.inPlace) + " in place, " +
                        std::to_string(counts.toChange) + " to change, " +
                        std::to_string(counts.notChecked) + " not checked.");
    }
    // The notes come after the tally, and a blank line closes the section.
    lines.insert(lines.end(), notes.begin(), notes.end());
    lines.emplace_back();
    return lines;
}

}  // namespace

std::optional<std::vector<ServerFile>> takeServerFiles(std::span<const std::string> arguments,
                                                       std::string_view mode) {
    // arguments[0] is the report (or /i) and is not examined here; at least one server file must
    // follow it.
    if (arguments.size() < 2) {
        reportError(mode, fourKinds());
        return std::nullopt;
    }
    std::vector<ServerFile> files;
    bool refused = false;
    // Every name is checked before anything is refused, so each bad name gets its own message. The
    // kind is read from the full name, while messages show the name cut to NAME_MAX_LENGTH in its
    // console form.
    for (const std::string& name : arguments.subspan(1)) {
        const std::string cutName = firstCharacters(name, NAME_MAX_LENGTH);
        const std::string shownName = nameForConsole(cutName);
        const std::optional<FileKind> kind = fileKindOf(name);
        // A cut that shortened the name means the name was too long. This is tested first, so such
        // a name is not also reported as being of an unknown kind.
        if (cutName.size() < name.size()) {
            reportError(shownName, NAME_TOO_LONG);
            refused = true;
        } else if (!kind) {
            reportError(shownName, "not a server file this check knows: " + fourKinds());
            refused = true;
        } else if (std::any_of(files.begin(), files.end(),
                               [&](const ServerFile& file) { return file.kind == *kind; })) {
            reportError(shownName,
                        "a second " + std::string(fileKindName(*kind)) + ": " + fourKinds());
            refused = true;
        } else {
            files.push_back({.kind = *kind, .name = name});
        }
    }
    // One refused name refuses the whole list; no partial list is returned.
    if (refused) {
        return std::nullopt;
    }
    return files;
}

CheckOutcome checkServerFiles(const MemoryFigures& settings, std::span<const ServerFile> files) {
    const std::optional<std::vector<FileFindings>> findings = readServerFiles(files);
    // readServerFiles has already said why when it gives nothing, so nothing is compared or
    // printed.
    if (!findings) {
        return CheckOutcome::filesUnreadable;
    }
    const std::vector<CheckResult> results = compareWithAdvice(settings, *findings);
    // The notes are worked out from the same findings, and the whole section is printed before the
    // outcome is returned.
    for (const std::string& line :
         describeCheck(settings, results, checkNotes(settings, *findings))) {
        console().writeLine(line);
    }
    return allInPlace(results) ? CheckOutcome::allInPlace : CheckOutcome::mustChange;
}

void printCheckUsage() {
    console().writeLine(CHECK_USAGE_FIRST);
    // The kind list goes in parentheses between the two fixed lines, and a blank line ends the
    // usage text.
    console().writeLine("(" + fileKindList() + std::string(CHECK_USAGE_KINDS_END));
    console().writeLine(CHECK_USAGE_LAST);
    console().writeLine();
}

}  // namespace ravitol
