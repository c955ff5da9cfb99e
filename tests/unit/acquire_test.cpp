// The number rules: of a report line, of a typed figure, and of the answer
// at the DS prompt.
#include "acquire/number.hpp"
#include "textio/textio.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace ravitol {
namespace {

struct NumberCase {
    std::string_view line;
    std::uint32_t value;
};

// Each line's first run of digits is taken and the line is left starting at the blank that ended
// it. A comma, a dot or a tab does not end the run, so "1.5" gives 15 and "2,000\t12" gives
// 200012. A run past 32 bits holds at 4294967295.
TEST(TakeNumber, TakesTheFirstDigitRunEndedByABlank) {
    for (NumberCase c : {
             NumberCase{"| NLM/VM Memory     :  1,048,576 bytes", 1048576},
             NumberCase{"12 | NLM/VM Memory     :  1,000 bytes", 12},
             NumberCase{"Original: 1.5 GB", 15},
             NumberCase{"x 7 ", 7},
             NumberCase{"size 2,000\t12 bytes", 200012},
             NumberCase{"99,999,999,999 bytes", 4294967295},
             NumberCase{"4294967295 ", 4294967295},
         }) {
        std::string_view line = c.line;
        std::uint32_t target = 0;
        EXPECT_TRUE(takeNumber(line, target)) << c.line;
        EXPECT_EQ(target, c.value) << c.line;
        EXPECT_TRUE(line.starts_with(' ')) << c.line;
    }
}

// A run that reaches the end of the line has no blank after it, so the call fails. The target is
// still overwritten with 2000, replacing the 5 it held.
TEST(TakeNumber, ANumberEndingTheLineDoesNotCountButIsKept) {
    std::string_view line = "| High Water Mark   :  2,000";
    std::uint32_t target = 5;
    EXPECT_FALSE(takeNumber(line, target));
    EXPECT_EQ(target, 2000u);
}

// Empty text, text ending without digits, and text with a trailing blank but no digits all fail,
// and the target keeps its 5.
TEST(TakeNumber, ALineWithoutDigitsLeavesTheTargetAlone) {
    for (std::string_view text : {"", "| NLM/VM Memory     :", "no figures here "}) {
        std::string_view line = text;
        std::uint32_t target = 5;
        EXPECT_FALSE(takeNumber(line, target));
        EXPECT_EQ(target, 5u);
    }
}

// Only the run right before "Bytes" or "bytes" counts, so "20217.07" and "64 KB" are passed over.
// In "1 ,5" the blank ends the run, leaving 5.
TEST(TakeDsNumber, TakesTheNumberJustBeforeTheSizeWord) {
    for (NumberCase c : {
             NumberCase{" DS.NLM   20217.07   64 KB code   16,777,216 Bytes", 16777216},
             NumberCase{" DS.NLM 9 bytes", 9},
             NumberCase{" DS.NLM 1 ,5 Bytes", 5},
         }) {
        std::uint32_t target = 0;
        EXPECT_TRUE(takeDsNumber(c.line, target)) << c.line;
        EXPECT_EQ(target, c.value) << c.line;
    }
}

// The sv suffix keeps the third line's NUL byte and everything after it in the view; a plain
// literal would stop at the NUL. A digit after the size word, or a size word of "KB", does not
// count either.
TEST(TakeDsNumber, ALineWithoutADigitBeforeTheSizeWordYieldsNothing) {
    using namespace std::string_view_literals;
    for (std::string_view line :
         {" DS.NLM Bytes 5 here"sv, " DS.NLM 5 KB"sv, " DS.NLM 5 \0 6 Bytes "sv}) {
        std::uint32_t target = 7;
        EXPECT_FALSE(takeDsNumber(line, target)) << line;
        EXPECT_EQ(target, 7u) << line;
    }
}

// Every digit in the text is gathered and anything else is skipped, so "1a2b3" gives 123. Empty
// text gives 0, and any value past 32 bits holds at 4294967295.
TEST(TypedFigure, TakesEveryDigitAndHoldsAtTheMaximum) {
    for (NumberCase c : {NumberCase{"", 0}, NumberCase{"0", 0}, NumberCase{"000123", 123},
                         NumberCase{"1a2b3", 123}, NumberCase{"4,096 MB", 4096},
                         NumberCase{"1 048 576 bytes", 1048576},
                         NumberCase{"4294967295", 4294967295}, NumberCase{"4294967296", 4294967295},
                         NumberCase{"99999999999999999999999", 4294967295}}) {
        EXPECT_EQ(typedFigure(c.line), c.value) << c.line;
    }
}

// '$', "0x" and "0X" mark hex in either case, '%' marks binary (2 to the 12th is 4096) and '&'
// marks octal (8 to the 4th is 4096). A leading '+' and leading zeros are accepted.
TEST(ParseUnsignedToken, AcceptsEveryRadix) {
    struct Row {
        const char* token;
        std::uint32_t value;
    };
    for (Row row : {Row{"4096", 4096}, Row{"+4096", 4096}, Row{"0004096", 4096}, Row{"$1000", 4096},
                    Row{"0x1000", 4096}, Row{"0X1000", 4096}, Row{"$ffffFFFF", 4294967295},
                    Row{"$A00000", 10485760}, Row{"0XA00000", 10485760}, Row{"0xabcdef", 11259375},
                    Row{"%1000000000000", 4096}, Row{"&10000", 4096}, Row{"4294967295", 4294967295},
                    Row{"0", 0}}) {
        EXPECT_EQ(parseUnsignedToken(row.token), row.value) << row.token;
    }
}

// Each of these throws RunError: a bare prefix or sign, a '-', trailing letters, a digit outside
// its radix ("%102", "&8"), a value past 32 bits, or two signs.
TEST(ParseUnsignedToken, RejectsWhatIsNotAnUnsignedNumber) {
    for (const char* token : {"", "+", "$", "0x", "%", "&", "-5", "12a", "0x1g", "%102", "&8",
                              "4294967296", "$100000000", "1.5", "+-1", "0XG"}) {
        EXPECT_THROW(parseUnsignedToken(token), RunError) << token;
    }
}

// The subject is the token in quotes, with DEL and the UTF-8 C1 byte pair each shown as one '?'.
// The escape sequence therefore never reaches the terminal.
TEST(ParseUnsignedToken, NamesTheTokenInItsMessageWithoutItsControls) {
    for (auto [token, subject] :
         {std::pair{"12a", "\"12a\""}, std::pair{"5\x7f\xc2\x9b[31m", "\"5??[31m\""}}) {
        try {
            parseUnsignedToken(token);
            // Reached only when no exception was thrown.
            ADD_FAILURE() << token;
        } catch (const RunError& error) {
            EXPECT_EQ(error.subject(), subject);
            EXPECT_EQ(error.problem(), "invalid number");
        }
    }
}

}  // namespace
}  // namespace ravitol
