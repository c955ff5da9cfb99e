// The table of many reports. Each report is scanned quietly and its row
// written before the next is read, so the memory a run takes does not grow
// with the number of reports.
#include "table.hpp"

#include "acquire/acquire.hpp"
#include "advice/advice.hpp"
#include "calc/calc.hpp"
#include "figures/figures.hpp"
#include "report/report.hpp"
#include "textio/textio.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace ravitol {

namespace {

constexpr std::array<std::string_view, 3> TABLE_USAGE{{
    "or use --table report... to write a CSV table, one row per report",
    "(a folder stands for its .txt files)",
    "",
}};

constexpr std::string_view TUNED = "yes";
constexpr std::string_view NOT_TUNED = "no";
constexpr std::string_view LINE_END = "\r\n";

// The columns before and after the settings, whose own come from the table
// of the recommended settings: each with its heading on the page.
constexpr std::array<TableColumn, 6> LEADING_COLUMNS{{
    {"report", "Report"},
    {"physical_memory", "Physical memory"},
    {"nlm_footprint", "NLM footprint"},
    {"nlm_high_water", "NLM high water mark"},
    {"uas", "User address space"},
    {"ds_footprint", "DS footprint"},
}};
constexpr std::array<TableColumn, 2> TRAILING_COLUMNS{{
    {"tuned", "Tuning advised"},
    {"problem", "Problem"},
}};

// A setting has a column when it is made from a figure, in the table's
// order, as the calculation leaves it (the DS footprint has then become the
// DS cache size).
constexpr bool hasColumn(const Setting& setting) { return !setting.csvColumn.empty(); }

constexpr std::size_t SETTING_COLUMN_COUNT =
    static_cast<std::size_t>(std::count_if(SETTINGS.begin(), SETTINGS.end(), hasColumn));

constexpr std::string_view REPORT_ENDING = ".txt";
constexpr std::string_view NOTHING_MATCHES = "no file matches";
constexpr std::string_view NO_REPORT_IN_FOLDER = "no file whose name ends in .txt";
constexpr std::string_view CANNOT_LIST = "cannot list: ";

constexpr std::string_view PROGRESS_OF = " of ";
constexpr std::string_view PROGRESS_REPORTS = " reports";
// A run that ends within a second shows no progress at all, and the line is
// not rewritten for every row of a fast run.
constexpr auto PROGRESS_AFTER = std::chrono::seconds(1);
constexpr auto PROGRESS_EVERY = std::chrono::milliseconds(100);

}  // namespace

bool isReportInFolder(std::string_view name) {
    if (name.size() < REPORT_ENDING.size()) {
        return false;
    }
    std::string_view ending = name.substr(name.size() - REPORT_ENDING.size());
    return std::equal(ending.begin(), ending.end(), REPORT_ENDING.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
}

namespace {

// The CSV is UTF-8 whatever the console's code page: a name is shown as
// UTF-8, a byte that is not UTF-8 as '?', as a control character is.
std::string csvName(std::string_view name) { return shownText(name, OtherBytes::marked); }

// A row for an argument that names no report to read: only its name and why.
TableRow rowWithoutReport(const std::string& name, std::string_view problem) {
    const std::string shown = csvName(name);
    std::string text = csvField(shown);
    text.append(FIGURE_LABELS.size() + SETTING_COLUMN_COUNT + 1, ',');
    text += ',';
    text += csvField(shown + ": " + std::string(problem));
    text += LINE_END;
    return {.text = std::move(text), .hasProblem = true};
}

// Calls visit(name, problem) for each report that one name stands for: a
// folder its reports in name order, anything else itself. The problem is
// empty for a name to scan.
template <typename Visit>
void forEachReportIn(const std::string& name, Visit&& visit) {
    if (!isFolder(name)) {
        visit(name, std::string_view());
        return;
    }
    std::vector<std::string> files;
    std::string why;
    if (!listFolder(name, files, why)) {
        visit(name, std::string(CANNOT_LIST) + why);
        return;
    }
    std::erase_if(files, [](const std::string& file) { return !isReportInFolder(file); });
    if (files.empty()) {
        visit(name, NO_REPORT_IN_FOLDER);
        return;
    }
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        visit(file, std::string_view());
    }
}

template <typename Visit>
void forEachReport(std::span<const std::string> arguments, Visit&& visit) {
    for (const std::string& argument : arguments) {
        std::vector<std::string> matches;
        if (!expandWildcards(argument, matches)) {
            forEachReportIn(argument, visit);
        } else if (matches.empty()) {
            visit(argument, NOTHING_MATCHES);
        } else {
            for (const std::string& match : matches) {
                forEachReportIn(match, visit);
            }
        }
    }
}

// "N of M reports" on a terminal's status line, once the run has taken a
// second. M is counted only then, so a short run never lists a folder twice.
class TableProgress {
public:
    explicit TableProgress(std::span<const std::string> arguments)
        : arguments_(arguments), start_(std::chrono::steady_clock::now()) {}

    void rowWritten() {
        ++done_;
        if (!line_.canShow()) {
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now - start_ < PROGRESS_AFTER || (shownAt_ && now - *shownAt_ < PROGRESS_EVERY)) {
            return;
        }
        if (!total_) {
            std::size_t count = 0;
            forEachReport(arguments_, [&count](const std::string&, std::string_view) { ++count; });
            total_ = count;
        }
        shownAt_ = now;
        // A folder may have gained files since it was counted.
        const std::size_t total = std::max(*total_, done_);
        line_.show(std::to_string(done_) + std::string(PROGRESS_OF) + std::to_string(total) +
                   std::string(PROGRESS_REPORTS));
    }

private:
    std::span<const std::string> arguments_;
    std::chrono::steady_clock::time_point start_;
    std::optional<std::chrono::steady_clock::time_point> shownAt_;
    std::optional<std::size_t> total_;
    std::size_t done_ = 0;
    StatusLine line_;
};

}  // namespace

std::vector<TableColumn> tableColumns() {
    std::vector<TableColumn> columns(LEADING_COLUMNS.begin(), LEADING_COLUMNS.end());
    for (const Setting& setting : SETTINGS) {
        if (hasColumn(setting)) {
            columns.push_back({setting.csvColumn, setting.heading});
        }
    }
    columns.insert(columns.end(), TRAILING_COLUMNS.begin(), TRAILING_COLUMNS.end());
    return columns;
}

std::string_view tableHeader() {
    static const std::string header = [] {
        std::string text;
        for (const TableColumn& column : tableColumns()) {
            text += text.empty() ? "" : ",";
            text += column.name;
        }
        return text + std::string(LINE_END);
    }();
    return header;
}

std::string csvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

TableRow makeTableRow(const std::string& name) {
    MemoryFigures figures;
    const ScanResult scan = scanReport(name, figures, ScanVoice::quiet);
    const std::string shown = csvName(name);
    std::string text = csvField(shown);
    for (std::size_t i = 0; i < FIGURE_LABELS.size(); ++i) {
        text += ',';
        if (scan.found[i]) {
            text += std::to_string(figures.*FIGURE_LABELS[i].figure);
        }
    }
    const bool tuned = scan.allFound && recommendsTuning(figures);
    if (tuned) {
        calculateSettings(figures);
    }
    for (const Setting& setting : SETTINGS) {
        if (hasColumn(setting)) {
            text += ',';
            if (tuned) {
                text += std::to_string(figures.*setting.figure);
            }
        }
    }
    text += ',';
    if (scan.allFound) {
        text += tuned ? TUNED : NOT_TUNED;
    }
    text += ',';
    if (!scan.allFound) {
        text += csvField(shown + ": " + scan.problem);
    }
    text += LINE_END;
    return {.text = std::move(text), .hasProblem = !scan.allFound};
}

void printTableUsage() {
    for (std::string_view line : TABLE_USAGE) {
        console().writeLine(line);
    }
}

TableOutcome writeTable(std::span<const std::string> arguments) {
    // A row is one write, so a reader of the table never sees half of one.
    console().write(tableHeader());
    console().flush();
    TableProgress progress(arguments);
    bool anyProblem = false;
    forEachReport(arguments, [&](const std::string& name, std::string_view problem) {
        const TableRow row = problem.empty() ? makeTableRow(name) : rowWithoutReport(name, problem);
        console().write(row.text);
        console().flush();
        anyProblem = anyProblem || row.hasProblem;
        progress.rowWritten();
    });
    return anyProblem ? TableOutcome::someRowHasAProblem : TableOutcome::everyRowAdvised;
}

}  // namespace ravitol
