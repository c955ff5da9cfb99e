// The CSV fields of the table: quoted only when a spreadsheet would split or
// end the field otherwise.
#include "table/table.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace ravitol {
namespace {

struct FieldCase {
    std::string_view text;
    std::string_view field;
};

TEST(CsvField, QuotesOnlyACommaAQuoteOrALineEndAndDoublesQuotes) {
    for (FieldCase c : {
             FieldCase{"", ""},
             FieldCase{"segstats.txt", "segstats.txt"},
             FieldCase{" blanks and ; semicolons ", " blanks and ; semicolons "},
             FieldCase{"east, rack 2.txt", "\"east, rack 2.txt\""},
             FieldCase{"no \"Original:\" line", "\"no \"\"Original:\"\" line\""},
             FieldCase{"\"", "\"\"\"\""},
             FieldCase{"two\r\nlines", "\"two\r\nlines\""},
             FieldCase{"lf\n", "\"lf\n\""},
             FieldCase{"cr\r", "\"cr\r\""},
         }) {
        EXPECT_EQ(csvField(c.text), c.field) << c.text;
    }
}

TEST(TableRow, HasAFieldForEveryColumnOfTheHeader) {
    const TableRow row = makeTableRow("no such report, anywhere.txt");
    EXPECT_TRUE(row.hasProblem);
    EXPECT_TRUE(row.text.ends_with("\r\n"));
    // Outside the quoted name and problem, every comma separates columns.
    std::size_t commas = 0;
    bool quoted = false;
    for (char c : row.text) {
        quoted = c == '"' ? !quoted : quoted;
        commas += !quoted && c == ',' ? 1 : 0;
    }
    std::size_t columns = 1;
    for (char c : tableHeader()) {
        columns += c == ',' ? 1 : 0;
    }
    EXPECT_EQ(commas + 1, columns);
}

}  // namespace
}  // namespace ravitol
