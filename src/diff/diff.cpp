// The corrections of --diff: each edit is made to the text the check read,
// the files are read again and compared again, until nothing more can be
// mended; then the edits are written as a unified diff that patch applies.
#include "diff.hpp"

#include "reader/reader.hpp"
#include "textio/textio.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

namespace ravitol {

namespace {

constexpr std::array<std::string_view, 3> DIFF_USAGE{{
    "or use --diff segfile|/i file... to print, as a unified diff, the changes",
    "that put the advice into copies of the server's files",
    "",
}};

constexpr std::string_view COMMENT = "#";
constexpr std::string_view DOS_LINE_END = "\r\n";
constexpr std::string_view NOT_CHANGED = "not changed";
constexpr std::string_view AFTER_END_MARK = "the line follows the end-of-file mark (Ctrl-Z)";
constexpr std::string_view LINE_TOO_LONG = "the line is 255 characters or longer";
constexpr std::string_view LINE_WOULD_BE_TOO_LONG = "the line would be 255 characters or longer";
constexpr std::string_view DECODED = "UTF-16 text, which is not edited line by line";
constexpr std::string_view NO_NEWLINE = "\\ No newline at end of file\n";
constexpr std::size_t CONTEXT = 3;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// One of the files being corrected.
struct Working {
    const ServerFile* given = nullptr;
    const FileText* original = nullptr;
    FileText text;
    FileFindings findings;
    std::size_t added = 0;              // lines added before the end-of-file mark
    std::set<std::uint64_t> touched;    // lines edited in this round
    std::vector<std::string> appended;  // lines to add at the end in this round
};

class Corrector {
public:
    Corrector(const MemoryFigures& settings, std::span<const ServerFile> files,
              std::span<const FileText> texts, std::span<const FileFindings> findings)
        : settings_(settings) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            working_.push_back({.given = &files[i],
                                .original = &texts[i],
                                .text = texts[i],
                                .findings = findings[i],
                                .added = 0,
                                .touched = {},
                                .appended = {}});
        }
    }

    Correction run() {
        // Each round mends at least one finding for good, so the rounds are
        // bounded by the lines; the bound is only a guard.
        std::size_t rounds = 64;
        for (const Working& file : working_) {
            rounds += file.text.lines.size();
        }
        while (rounds-- > 0 && round()) {
        }
        Correction correction;
        correction.unmendable = std::move(unmendable_);
        for (const Working& file : working_) {
            const std::vector<ByteEdit> edits = editsOf(file);
            if (edits.empty()) {
                continue;
            }
            CorrectedFile& corrected = correction.files.emplace_back();
            corrected.name = file.given->name;
            corrected.bytes = file.text.bytes();
            corrected.changes = diffLines(file.original->bytes(), edits);
            corrected.diff = unifiedDiff(file.given->name, corrected.changes);
            correction.diff += corrected.diff;
        }
        return correction;
    }

private:
    Working* fileOf(FileKind kind) {
        for (Working& file : working_) {
            if (file.given->kind == kind) {
                return &file;
            }
        }
        return nullptr;
    }

    // One comparison and the edits it asks for; false when it asks for none.
    bool round() {
        std::vector<FileFindings> findings;
        for (const Working& file : working_) {
            findings.push_back(file.findings);
        }
        bool edited = false;
        for (const CheckResult& result : compareWithAdvice(settings_, findings)) {
            if (mustChange(result.state)) {
                edited = mend(result) || edited;
            }
        }
        for (Working& file : working_) {
            const bool appended = appendLines(file);
            edited = edited || appended;
            if (appended || !file.touched.empty()) {
                file.touched.clear();
                file.findings = findingsOfBytes(file.given->kind, file.text.bytes());
            }
        }
        return edited;
    }

    bool mend(const CheckResult& result) {
        const Setting& setting =
            *std::find_if(SETTINGS.begin(), SETTINGS.end(),
                          [&](const Setting& s) { return s.name == result.setting; });
        Working* own = fileOf(result.file);
        if (result.state == CheckState::overridden) {
            return mendOverride(result, setting, own);
        }
        if (result.state == CheckState::notRun) {
            Working* bat = fileOf(FileKind::autoexecBat);
            return bat != nullptr && cannot(*bat, result, result.serverLines.front());
        }
        // Every other state comes of a line of the setting's own file, or of
        // its absence there.
        if (own == nullptr) {
            return false;
        }
        const bool serverLine = result.file == FileKind::autoexecBat;
        switch (result.state) {
            case CheckState::differs:
                if (serverLine && result.serverLineCount > 1) {
                    return cannot(*own, result, {});
                }
                return edit(*own, result, result.found, [&](std::string& text) {
                    const Finding& found = result.found;
                    text.replace(found.valueAt, found.value.size(), result.value);
                });
            case CheckState::missing:
                if (!serverLine) {
                    if (!whyNotKept(*own).empty()) {
                        return cannot(*own, result, {}, whyNotKept(*own));
                    }
                    own->appended.push_back(advisedLine(setting, result.value));
                    return true;
                }
                if (result.serverLineCount != 1) {
                    return cannot(*own, result, {});
                }
                return edit(*own, result, result.found, [&](std::string& text) {
                    text.insert(result.found.optionAt, " " + advisedLine(setting, result.value));
                });
            case CheckState::optional:
                if (result.found.what != Finding::What::value) {
                    return cannot(*own, result, result.found);
                }
                return edit(*own, result, result.found, [&](std::string& text) {
                    const Finding& found = result.found;
                    text.replace(found.valueAt, found.value.size(), result.value);
                    text.erase(found.markAt, found.commandAt - found.markAt);
                });
            case CheckState::setWithoutTuning:
                if (!serverLine) {
                    return commentOut(*own, result, result.found, setting);
                }
                return removeOptions(*own, result);
            case CheckState::notUnderstood:
            case CheckState::overridden:
            case CheckState::notRun:
            case CheckState::inPlace:
            case CheckState::notChecked:
                break;
        }
        return cannot(*own, result, result.found);
    }

    // Takes the -u option off every server line that gives one, all in one
    // round, blanks before it too.
    bool removeOptions(Working& bat, const CheckResult& result) {
        bool edited = false;
        for (const ServerLine& line : bat.findings.serverLines) {
            const Finding& option = line.option;
            if (option.what == Finding::What::nothing || option.what == Finding::What::noOption) {
                continue;
            }
            edited = edit(bat, result, option,
                          [&](std::string& text) {
                              std::size_t from = option.optionAt;
                              while (from > 0 && isBlank(text[from - 1])) {
                                  --from;
                              }
                              text.erase(from, option.optionEnd - from);
                          }) ||
                     edited;
        }
        return edited;
    }

    // The override in autoexec.ncf is commented out, and startup.ncf's own
    // line mended in the same round, so that added lines keep the advice's
    // order.
    bool mendOverride(const CheckResult& result, const Setting& setting, Working* own) {
        Working* later = fileOf(FileKind::autoexecNcf);
        bool edited = later != nullptr && commentOut(*later, result, result.override, setting);
        if (own != nullptr) {
            CheckResult ownResult = result;
            ownResult.state = findingState(result.found, setting, result.value);
            ownResult.override = {};
            if (mustChange(ownResult.state)) {
                edited = mend(ownResult) || edited;
            }
        }
        return edited;
    }

    // Why the file's lines are not kept to be edited; nothing when they are.
    static std::string_view whyNotKept(const Working& file) {
        static const std::string tooLong = "the file is longer than " +
                                           std::to_string(FILE_TEXT_MAX / 1024) +
                                           " KiB, which is not edited line by line";
        switch (file.text.kept) {
            case FileText::Kept::decoded:
                return DECODED;
            case FileText::Kept::tooLong:
                return tooLong;
            case FileText::Kept::asBytes:
                break;
        }
        return {};
    }

    // Edits the line of the finding, unless the line cannot be edited as a
    // line: after the end-of-file mark (in the tail), cut short by the
    // reader, or in a file whose lines are not its bytes.
    template <typename Change>
    bool edit(Working& file, const CheckResult& result, const Finding& found, Change&& change) {
        std::string_view why = whyNotKept(file);
        if (why.empty() && found.runs == Finding::Runs::afterEndMark) {
            why = AFTER_END_MARK;
        } else if (why.empty() && found.what == Finding::What::cutShort) {
            why = LINE_TOO_LONG;
        }
        if (!why.empty() || found.line == 0 || found.line > file.text.lines.size()) {
            return cannot(file, result, found, why);
        }
        if (file.touched.contains(found.line)) {
            return false;  // the next round looks again
        }
        std::string& text = file.text.lines[static_cast<std::size_t>(found.line - 1)].text;
        if (!text.starts_with(found.raw)) {
            return cannot(file, result, found);
        }
        // A line grown that long is one the server may cut, value and all;
        // a line commented out says nothing however long it is.
        std::string changed = text;
        change(changed);
        if (changed.size() >= REPORT_LINE_MAX && !changed.starts_with(COMMENT)) {
            return cannot(file, result, found, LINE_WOULD_BE_TOO_LONG);
        }
        text = std::move(changed);
        file.touched.insert(found.line);
        return true;
    }

    // Comments out the line that counts for the setting and every line
    // before it that names the setting too, which would count next.
    bool commentOut(Working& file, const CheckResult& result, const Finding& found,
                    const Setting& setting) {
        const auto comment = [](std::string& text) { text.insert(0, COMMENT); };
        if (!edit(file, result, found, comment)) {
            return false;
        }
        const auto index = static_cast<std::size_t>(&setting - SETTINGS.data());
        for (const std::uint64_t line : file.findings.shadowed[index]) {
            if (line < found.line && file.touched.insert(line).second) {
                comment(file.text.lines[static_cast<std::size_t>(line - 1)].text);
            }
        }
        return true;
    }

    // Adds the round's missing lines at the end, before an end-of-file
    // mark, with the file's own line end. A file whose last line had no
    // line end keeps it so: the new last line has none.
    bool appendLines(Working& file) {
        if (file.appended.empty()) {
            return false;
        }
        std::vector<FileText::Line>& lines = file.text.lines;
        std::string end(DOS_LINE_END);
        const auto withEnd =
            std::find_if(lines.rbegin(), lines.rend(),
                         [](const FileText::Line& line) { return !line.end.empty(); });
        if (withEnd != lines.rend()) {
            end = withEnd->end;
        }
        const bool lastWithoutEnd = !lines.empty() && lines.back().end.empty();
        if (lastWithoutEnd) {
            lines.back().end = end;
        }
        for (std::string& line : file.appended) {
            lines.push_back({.text = std::move(line), .end = end});
        }
        if (lastWithoutEnd) {
            lines.back().end.clear();
        }
        file.added += file.appended.size();
        file.appended.clear();
        return true;
    }

    // Says what cannot be mended, once, with the line's number in the file
    // as given: a line after the end-of-file mark has moved down by the
    // lines added before the mark.
    bool cannot(const Working& file, const CheckResult& result, const Finding& at,
                std::string_view why = {}) {
        std::uint64_t line = at.line;
        if (at.runs == Finding::Runs::afterEndMark) {
            line -= file.added;
        }
        std::string problem = line != 0 ? "line " + std::to_string(line) + ": " : std::string();
        problem += NOT_CHANGED;
        // A server line that runs no startup.ncf is one thing to say, whichever
        // of the file's settings it keeps from running.
        if (result.state != CheckState::notRun) {
            problem += " (" + result.line + ")";
        }
        problem += ": " + std::string(stateName(result.state)) + stateDetail(result);
        if (!why.empty()) {
            problem += "; " + std::string(why);
        }
        Unmendable said{.subject = nameForConsole(file.given->name), .problem = problem};
        if (std::none_of(unmendable_.begin(), unmendable_.end(), [&](const Unmendable& u) {
                return u.subject == said.subject && u.problem == said.problem;
            })) {
            unmendable_.push_back(std::move(said));
        }
        return false;
    }

    // The edits that turn the file as given into the corrected one.
    static std::vector<ByteEdit> editsOf(const Working& file) {
        std::vector<ByteEdit> edits;
        const FileText& before = *file.original;
        std::size_t at = before.head.size();
        for (std::size_t i = 0; i < before.lines.size(); ++i) {
            const FileText::Line& was = before.lines[i];
            const FileText::Line& is = file.text.lines[i];
            const std::size_t length = was.text.size() + was.end.size();
            if (was.text != is.text || was.end != is.end) {
                edits.push_back({.at = at, .length = length, .text = is.text + is.end});
            }
            at += length;
        }
        std::string added;
        for (std::size_t i = before.lines.size(); i < file.text.lines.size(); ++i) {
            added += file.text.lines[i].text + file.text.lines[i].end;
        }
        if (!added.empty()) {
            edits.push_back({.at = at, .length = 0, .text = std::move(added)});
        }
        return edits;
    }

    const MemoryFigures& settings_;
    std::vector<Working> working_;
    std::vector<Unmendable> unmendable_;
};

// The lines as patch reads them: each up to and with its LF, the last
// perhaps without one.
class PatchLines {
public:
    explicit PatchLines(std::string_view text) : text_(text) {
        starts_.push_back(0);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') {
                starts_.push_back(i + 1);
            }
        }
        count_ = text.empty() || text.back() == '\n' ? starts_.size() - 1 : starts_.size();
    }
    std::size_t count() const { return count_; }
    // The line a byte stands on; count() for the end of a text whose last
    // line is ended.
    std::size_t lineAt(std::size_t offset) const {
        return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) -
                                        starts_.begin()) -
               1;
    }
    std::string_view line(std::size_t i) const {
        const std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] : text_.size();
        return text_.substr(starts_[i], end - starts_[i]);
    }

private:
    std::string_view text_;
    std::vector<std::size_t> starts_;
    std::size_t count_ = 0;
};

// Lines [oldFrom, oldTo) of the file as given become [newFrom, newTo).
struct Change {
    std::size_t oldFrom, oldTo, newFrom, newTo;
};

// A name as patch and git apply read it from a "---" line: as given, or
// quoted as C quotes a string when it holds a blank, a quote or a control.
std::string diffName(std::string_view name) {
    if (std::none_of(name.begin(), name.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte <= ' ' || byte == 0x7F || c == '"';
        })) {
        return std::string(name);
    }
    std::string quoted = "\"";
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted.append(1, '\\').append(1, c);
        } else if (c == '\t') {
            quoted += "\\t";
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (byte < ' ' || byte == 0x7F) {
            quoted += '\\';
            quoted += static_cast<char>('0' + (byte >> 6));
            quoted += static_cast<char>('0' + ((byte >> 3) & 7));
            quoted += static_cast<char>('0' + (byte & 7));
        } else {
            quoted += c;
        }
    }
    return quoted + '"';
}

// "-3,4": where a hunk's lines start, counted from 1, and how many; no
// count for one line, and the line before for none, as diff writes them.
std::string hunkRange(std::size_t from, std::size_t count) {
    if (count == 1) {
        return std::to_string(from + 1);
    }
    return std::to_string(count == 0 ? from : from + 1) + "," + std::to_string(count);
}

void addLine(std::vector<DiffLine>& lines, DiffLine::Kind kind, std::string_view line) {
    lines.push_back({.kind = kind, .text = std::string(line)});
}

char signOf(DiffLine::Kind kind) {
    switch (kind) {
        case DiffLine::Kind::removed:
            return '-';
        case DiffLine::Kind::added:
            return '+';
        case DiffLine::Kind::hunk:
        case DiffLine::Kind::context:
            break;
    }
    return ' ';
}

}  // namespace

std::vector<DiffLine> diffLines(std::string_view before, std::span<const ByteEdit> edits) {
    std::string after(before);
    std::ptrdiff_t shift = 0;
    for (const ByteEdit& edit : edits) {
        after.replace(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(edit.at) + shift),
                      edit.length, edit.text);
        shift += static_cast<std::ptrdiff_t>(edit.text.size()) -
                 static_cast<std::ptrdiff_t>(edit.length);
    }
    const PatchLines old(before);
    const PatchLines now(after);
    // Each edit covers the lines it touches and the line its end stands on,
    // on both sides, so that what follows it on that line is in both; lines
    // that came out the same are taken off each end again. Edits that
    // share a line are one change.
    std::vector<Change> changes;
    shift = 0;
    for (const ByteEdit& edit : edits) {
        const std::size_t newAt =
            static_cast<std::size_t>(static_cast<std::ptrdiff_t>(edit.at) + shift);
        // The line the end stands on is the same text on both sides, or
        // none on either when the end is past the file's last line end.
        // Lines added after a last line without one (a lone byte-order
        // mark) end past the new side's last line end: no line there.
        const std::size_t oldEnd = old.lineAt(edit.at + edit.length);
        const std::size_t endLine = oldEnd < old.count() ? 1 : 0;
        Change change{
            .oldFrom = old.lineAt(edit.at),
            .oldTo = oldEnd + endLine,
            .newFrom = now.lineAt(newAt),
            .newTo = std::min(now.lineAt(newAt + edit.text.size()) + endLine, now.count())};
        shift += static_cast<std::ptrdiff_t>(edit.text.size()) -
                 static_cast<std::ptrdiff_t>(edit.length);
        if (!changes.empty() && change.oldFrom < changes.back().oldTo) {
            changes.back().oldTo = std::max(changes.back().oldTo, change.oldTo);
            changes.back().newTo = std::max(changes.back().newTo, change.newTo);
        } else {
            changes.push_back(change);
        }
    }
    std::vector<Change> trimmed;
    for (Change change : changes) {
        while (change.oldFrom < change.oldTo && change.newFrom < change.newTo &&
               old.line(change.oldFrom) == now.line(change.newFrom)) {
            ++change.oldFrom;
            ++change.newFrom;
        }
        while (change.oldFrom < change.oldTo && change.newFrom < change.newTo &&
               old.line(change.oldTo - 1) == now.line(change.newTo - 1)) {
            --change.oldTo;
            --change.newTo;
        }
        if (change.oldFrom < change.oldTo || change.newFrom < change.newTo) {
            trimmed.push_back(change);
        }
    }
    std::vector<DiffLine> diff;
    for (std::size_t first = 0; first < trimmed.size();) {
        // Changes whose context would meet are one hunk.
        std::size_t last = first;
        while (last + 1 < trimmed.size() &&
               trimmed[last + 1].oldFrom - trimmed[last].oldTo <= 2 * CONTEXT) {
            ++last;
        }
        const std::size_t oldFrom =
            trimmed[first].oldFrom - std::min(trimmed[first].oldFrom, CONTEXT);
        const std::size_t oldTo = std::min(trimmed[last].oldTo + CONTEXT, old.count());
        const std::size_t newFrom = trimmed[first].newFrom - (trimmed[first].oldFrom - oldFrom);
        const std::size_t newTo = trimmed[last].newTo + (oldTo - trimmed[last].oldTo);
        diff.push_back({.kind = DiffLine::Kind::hunk,
                        .text = "@@ -" + hunkRange(oldFrom, oldTo - oldFrom) + " +" +
                                hunkRange(newFrom, newTo - newFrom) + " @@\n"});
        std::size_t line = oldFrom;
        for (std::size_t i = first; i <= last; ++i) {
            const Change& change = trimmed[i];
            for (; line < change.oldFrom; ++line) {
                addLine(diff, DiffLine::Kind::context, old.line(line));
            }
            for (std::size_t k = change.oldFrom; k < change.oldTo; ++k) {
                addLine(diff, DiffLine::Kind::removed, old.line(k));
            }
            for (std::size_t k = change.newFrom; k < change.newTo; ++k) {
                addLine(diff, DiffLine::Kind::added, now.line(k));
            }
            line = change.oldTo;
        }
        for (; line < oldTo; ++line) {
            addLine(diff, DiffLine::Kind::context, old.line(line));
        }
        first = last + 1;
    }
    return diff;
}

std::string unifiedDiff(std::string_view name, std::span<const DiffLine> lines) {
    if (lines.empty()) {
        return {};
    }
    std::string diff = "--- " + diffName(name) + "\n+++ " + diffName(name) + "\n";
    for (const DiffLine& line : lines) {
        if (line.kind != DiffLine::Kind::hunk) {
            diff += signOf(line.kind);
        }
        diff += line.text;
        if (!line.text.ends_with('\n')) {
            diff += '\n';
            diff += NO_NEWLINE;
        }
    }
    return diff;
}

Correction correctTexts(const MemoryFigures& settings, std::span<const ServerFile> files,
                        std::span<const FileText> texts, std::span<const FileFindings> findings) {
    return Corrector(settings, files, texts, findings).run();
}

std::optional<Correction> correctServerFiles(const MemoryFigures& settings,
                                             std::span<const ServerFile> files) {
    std::vector<FileText> texts;
    const std::optional<std::vector<FileFindings>> findings = readServerFiles(files, &texts);
    if (!findings) {
        return std::nullopt;
    }
    return correctTexts(settings, files, texts, *findings);
}

void printDiffUsage() {
    for (std::string_view line : DIFF_USAGE) {
        console().writeLine(line);
    }
}

}  // namespace ravitol
