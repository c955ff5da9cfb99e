// The table of many reports: one CSV row per report with its figures, the
// settings to apply and, for a report without advice, why.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ravitol {

// A column of the table: its name in the header and its heading on the page.
struct TableColumn {
    std::string_view name;
    std::string_view heading;
};

// The columns in their order: the report, its figures, the settings made
// from figures, whether it is tuned and its problem.
std::vector<TableColumn> tableColumns();

// The header row, ended by CR LF like every line of the table.
std::string_view tableHeader();

struct TableRow {
    std::string text;  // ended by CR LF
    bool hasProblem = false;
};

// Reads the named report as a single run would (the same reader, limits and
// lock), but prints nothing and never asks for the DS footprint, and makes
// its row.
TableRow makeTableRow(const std::string& name);

// A CSV field: quoted when it holds a comma, a quote or a line end, with its
// quotes doubled; as it is otherwise.
std::string csvField(std::string_view text);

enum class TableOutcome { everyRowAdvised, someRowHasAProblem };

// The lines --help adds to the usage text for --table.
void printTableUsage();

// Writes the header and a row for each report the arguments name, in their
// order, each row as soon as it is made. A folder stands for its files whose
// names end in .txt (in any case), in name order; where the program expands
// wildcards itself, a pattern stands for its matches. An argument that
// matches nothing is a row with its problem. Throws RunError when the table
// cannot be written.
TableOutcome writeTable(std::span<const std::string> arguments);

}  // namespace ravitol
