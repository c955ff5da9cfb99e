// The grouped number form of the figures summary, and the blocks of the
// recommendations an administrator copies.
#include "report/report.hpp"

#include <gtest/gtest.h>

namespace ravitol {
namespace {

TEST(FormatGrouped, GroupsThousandsRightAlignedInFourteen) {
    struct Row {
        std::uint32_t n;
        const char* text;
    };
    // The top row is the largest std::uint32_t: its 13 characters with commas, "4,294,967,295",
    // leave one blank of the fourteen, while 0 gets thirteen.
    for (Row row : {Row{0, "             0"}, Row{999, "           999"},
                    Row{1000, "         1,000"}, Row{1048576, "     1,048,576"},
                    Row{100000, "       100,000"}, Row{4294967295, " 4,294,967,295"}}) {
        EXPECT_EQ(formatGrouped(row.n), row.text);
    }
}

TEST(CopyBlock, GivesEachBlockAsPrintedAndNothingWithoutTuning) {
    MemoryFigures settings;
    settings.physMemory = 4293918720;
    settings.fileCacheMax = 2176843776;
    settings.minPages = 509824;
    settings.dsFootprint = 100663296;
    settings.uas = 1073741824;
    const std::vector<std::string> commands = copyBlock(settings, CopyBlock::consoleCommands);
    // Seven console commands come back; only the first, second and fourth are checked, and the
    // fourth, 524288, differs from the minPages figure of 509824.
    ASSERT_EQ(commands.size(), 7u);
    EXPECT_EQ(commands[0], "set auto tune server memory=off");
    EXPECT_EQ(commands[1], "set file cache maximum size=2176843776");
    EXPECT_EQ(commands[3], "set fs cache pool desired pages=524288");
    const std::vector<std::string> ini = copyBlock(settings, CopyBlock::ndsdbIni);
    ASSERT_EQ(ini.size(), 5u);
    EXPECT_EQ(ini[0], "cache=100663296");
    EXPECT_EQ(copyBlock(settings, CopyBlock::serverOption),
              std::vector<std::string>{"-u1073741824"});
    EXPECT_TRUE(copyBlock(settings, CopyBlock::none).empty());
    // recommendationFor picks the printed line that sets one figure, chosen by pointer to member;
    // here it is the first line of the ndsdbIni block.
    EXPECT_EQ(recommendationFor(settings, &MemoryFigures::dsFootprint), "cache=100663296");
    EXPECT_EQ(recommendationFor(settings, &MemoryFigures::minPages),
              "set fs cache pool minimum pages=509824");

    // With physMemory at NO_TUNING_AT_MOST no tuning is recommended, so the console and
    // server-option blocks give nothing to copy.
    settings.physMemory = NO_TUNING_AT_MOST;
    EXPECT_FALSE(recommendsTuning(settings));
    EXPECT_TRUE(copyBlock(settings, CopyBlock::consoleCommands).empty());
    EXPECT_TRUE(copyBlock(settings, CopyBlock::serverOption).empty());
}

}  // namespace
}  // namespace ravitol
