// The server files' syntax as the check reads it, and the comparison's rule.
#include "check/check.hpp"
#include "check/settings.hpp"
#include "report/report.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace ravitol {
namespace {

using What = Finding::What;

// Gives the position of the row whose name matches exactly. FileFindings::settings and the
// comparison's results use the same order as SETTINGS, as the table test below checks. A name not
// in the table gives SETTINGS.size().
std::size_t settingIndex(std::string_view name) {
    auto found = std::ranges::find(SETTINGS, name, &Setting::name);
    return static_cast<std::size_t>(found - SETTINGS.begin());
}

// The kind is set before the first line because the syntax depends on it. Lines go through
// takeFileLine in order, so findings count lines from 1, and a later line for the same setting
// replaces an earlier one.
FileFindings read(FileKind kind, const std::vector<std::string_view>& lines) {
    FileFindings file;
    file.kind = kind;
    for (std::string_view line : lines) {
        takeFileLine(file, line);
    }
    return file;
}

// The kind comes from the end of the name, with any path or prefix allowed before it. "ndsdb.ini"
// alone is not known while "srv1__ndsdb.ini" is, so that kind needs the underscore before
// "ndsdb.ini". A name that only contains the ending, or misses its first letter, is refused.
TEST(FileKind, IsKnownByHowTheNameEndsWithoutRegardToCase) {
    EXPECT_EQ(fileKindOf("startup.ncf"), FileKind::startupNcf);
    EXPECT_EQ(fileKindOf("SRV1-STARTUP.NCF"), FileKind::startupNcf);
    EXPECT_EQ(fileKindOf("c:/copies/Autoexec.Ncf"), FileKind::autoexecNcf);
    EXPECT_EQ(fileKindOf("srv1__ndsdb.ini"), FileKind::ndsdbIni);
    EXPECT_EQ(fileKindOf("AUTOEXEC.BAT"), FileKind::autoexecBat);
    EXPECT_EQ(fileKindOf("startup.ncf.txt"), std::nullopt);
    EXPECT_EQ(fileKindOf("ndsdb.ini"), std::nullopt);
    EXPECT_EQ(fileKindOf("tartup.ncf"), std::nullopt);
    EXPECT_EQ(fileKindOf(""), std::nullopt);
}

// One line of a file and what it leaves for one setting.
struct LineCase {
    FileKind kind;
    // The file's lines in order, each without its line end.
    std::vector<std::string_view> lines;
    // The setting's name as written in SETTINGS, which is how settingIndex finds it.
    std::string_view setting;
    What what;
    // Expected only for What::value; every other finding leaves value empty.
    std::string_view value = {};
    // The 1-based number of the line expected to hold the finding; it is checked only when the
    // finding is not What::nothing.
    std::uint64_t line = 1;
};

class FileSyntax : public testing::TestWithParam<LineCase> {};

TEST_P(FileSyntax, LeavesTheFinding) {
    const LineCase& c = GetParam();
    // Reads the lines as the case's file kind, then takes the one finding kept for the case's
    // setting.
    const Finding found = read(c.kind, c.lines).settings[settingIndex(c.setting)];
    EXPECT_EQ(found.what, c.what);
    EXPECT_EQ(found.value, c.value);
    if (c.what != What::nothing) {
        EXPECT_EQ(found.line, c.line);
        // raw is the whole line as written, so c.line is turned into a 0-based index into the
        // case's lines.
        EXPECT_EQ(found.raw, c.lines[c.line - 1]);
    }
    // Where the value stands, for an edit that puts another in its place.
    EXPECT_EQ(found.raw.substr(found.valueAt, found.value.size()), found.value);
}

constexpr auto NCF = FileKind::startupNcf;
constexpr auto INI = FileKind::ndsdbIni;
constexpr auto BAT = FileKind::autoexecBat;
// 255 characters: the reader may have dropped the rest of a longer line.
const std::string LONG_SET_LINE = "SET File Cache Maximum Size = 5" + std::string(224, ' ');
// The SET text is 31 characters, so LONG_SET_LINE is 31 + 224 = 255 and gives What::cutShort.
// Dropping one trailing blank gives 254 characters, which is read as a whole line and the blanks
// are ignored.
const std::string WHOLE_SET_LINE = LONG_SET_LINE.substr(0, 254);

// Names match without regard to case, and runs of blanks and tabs count as one blank. The on/off
// value keeps its spelling, but 0, units, signs, a missing "=" or a missing value are unreadable.
// A near-miss name, a #, ; or REM comment, REMARK, SETX or a missing SET leave nothing. Of two
// lines the later wins, even an unreadable one followed by another line.
INSTANTIATE_TEST_SUITE_P(
    Ncf, FileSyntax,
    testing::Values(
        LineCase{
            NCF, {"SET File Cache Maximum Size = 5"}, "file cache maximum size", What::value, "5"},
        LineCase{
            NCF, {"set file cache maximum size=5"}, "file cache maximum size", What::value, "5"},
        LineCase{NCF,
                 {" \tSET  File\t Cache   Maximum Size\t=\t5 \t"},
                 "file cache maximum size",
                 What::value,
                 "5"},
        LineCase{NCF,
                 {"SET Auto Tune Server Memory = oFf"},
                 "auto tune server memory",
                 What::value,
                 "oFf"},
        LineCase{
            NCF, {"SET Auto Tune Server Memory = 0"}, "auto tune server memory", What::unreadable},
        LineCase{NCF,
                 {"SET File Cache Maximum Size = 2 GB"},
                 "file cache maximum size",
                 What::unreadable},
        LineCase{
            NCF, {"SET File Cache Maximum Size = -5"}, "file cache maximum size", What::unreadable},
        LineCase{
            NCF, {"SET File Cache Maximum Size ="}, "file cache maximum size", What::unreadable},
        LineCase{
            NCF, {"SET File Cache Maximum Size 5"}, "file cache maximum size", What::unreadable},
        LineCase{NCF, {"SET File Cache Maximum Size"}, "file cache maximum size", What::unreadable},
        LineCase{
            NCF, {"SET File Cache Maximum Sizes = 5"}, "file cache maximum size", What::nothing},
        LineCase{
            NCF, {"# SET File Cache Maximum Size = 5"}, "file cache maximum size", What::nothing},
        LineCase{
            NCF, {"  ;SET File Cache Maximum Size = 5"}, "file cache maximum size", What::nothing},
        LineCase{
            NCF, {"rem SET File Cache Maximum Size = 5"}, "file cache maximum size", What::nothing},
        LineCase{NCF,
                 {"REM\tSET File Cache Maximum Size = 5"},
                 "file cache maximum size",
                 What::nothing},
        LineCase{
            NCF, {"REMARK File Cache Maximum Size = 5"}, "file cache maximum size", What::nothing},
        LineCase{
            NCF, {"SETX File Cache Maximum Size = 5"}, "file cache maximum size", What::nothing},
        LineCase{NCF, {"File Cache Maximum Size = 5"}, "file cache maximum size", What::nothing},
        LineCase{NCF,
                 {"SET File Cache Maximum Size = 5", "SET File Cache Maximum Size = 6"},
                 "file cache maximum size",
                 What::value,
                 "6",
                 2},
        LineCase{NCF,
                 {"SET File Cache Maximum Size = 5", "SET File Cache Maximum Size = five", "x"},
                 "file cache maximum size",
                 What::unreadable,
                 {},
                 2},
        LineCase{NCF, {LONG_SET_LINE}, "file cache maximum size", What::cutShort},
        LineCase{NCF, {WHOLE_SET_LINE}, "file cache maximum size", What::value, "5"},
        // autoexec.ncf holds SET commands too, and no _ndsdb.ini lines.
        LineCase{FileKind::autoexecNcf,
                 {"SET VM Cache Pool Percentage = 5"},
                 "vm cache pool percentage",
                 What::value,
                 "5"},
        LineCase{FileKind::autoexecNcf,
                 {"SET VM Cache Pool Percentage = 5"},
                 "vm cache pool maximum pages percentage",
                 What::nothing},
        LineCase{FileKind::autoexecNcf, {"cache=5"}, "cache", What::nothing}));

// The INI lines are key=value with blanks ignored around both and no SET before the key.
// preallocatecache takes TRUE but not yes. A bare key or a number with a unit is unreadable.
// Comment lines are skipped, the last line wins, and a longer key that starts with "cache" is a
// different setting.
INSTANTIATE_TEST_SUITE_P(
    Ini, FileSyntax,
    testing::Values(LineCase{INI, {"cache=100663296"}, "cache", What::value, "100663296"},
                    LineCase{INI, {"  CACHE \t=  100663296 "}, "cache", What::value, "100663296"},
                    LineCase{
                        INI, {"PreAllocateCache=TRUE"}, "preallocatecache", What::value, "TRUE"},
                    LineCase{INI, {"preallocatecache=yes"}, "preallocatecache", What::unreadable},
                    LineCase{INI, {"cache"}, "cache", What::unreadable},
                    LineCase{INI, {"cache=96MB"}, "cache", What::unreadable},
                    LineCase{INI, {"# cache=1", ";cache=2", "REM cache=3"}, "cache", What::nothing},
                    LineCase{INI, {"cache=1", "cache=2"}, "cache", What::value, "2", 2},
                    LineCase{INI, {"SET cache=1"}, "cache", What::nothing},
                    LineCase{INI, {"cacheadjustinterval=15"}, "cache", What::nothing}));

// A server line is found by the program name SERVER or SERVER.EXE. The name may follow a path, a
// drive, quotes, @, blanks, IF conditions or CALL. The -u is matched without regard to case and
// its number must be attached. On one line the last -u wins; a server line without -u gives
// What::noOption. Labels, ECHO, REM and similar names are not server lines.
INSTANTIATE_TEST_SUITE_P(
    Bat, FileSyntax,
    testing::Values(
        LineCase{BAT, {"SERVER -u1073741824"}, "-u", What::value, "1073741824"},
        LineCase{BAT, {"server.exe -ns -U1073741824"}, "-u", What::value, "1073741824"},
        LineCase{BAT, {"C:\\NWSERVER\\SERVER.EXE -u5"}, "-u", What::value, "5"},
        LineCase{BAT, {"c:server -u5"}, "-u", What::value, "5"},
        LineCase{BAT, {"  @server\t-u5"}, "-u", What::value, "5"},
        LineCase{BAT, {"SERVER -u5 -u6"}, "-u", What::value, "6"},
        LineCase{BAT, {"SERVER -ns"}, "-u", What::noOption},
        LineCase{BAT, {"SERVER"}, "-u", What::noOption},
        LineCase{BAT, {"SERVER -u 5"}, "-u", What::unreadable},
        LineCase{BAT, {"SERVER -u"}, "-u", What::unreadable},
        LineCase{BAT, {"SERVER -u5MB"}, "-u", What::unreadable},
        LineCase{BAT,
                 {"NWSERVER -u5", "SERVERS -u5", "REM SERVER -u5", "ECHO SERVER -u5"},
                 "-u",
                 What::nothing},
        // Every server line can start the server; the finding kept for a
        // server without tuning is the first that gives a -u.
        LineCase{BAT, {"CD \\NWSERVER", "SERVER -u5", "SERVER -u6"}, "-u", What::value, "5", 2},
        LineCase{BAT, {"SERVER -ns", "SERVER -u6"}, "-u", What::value, "6", 2},
        LineCase{BAT, {"\"C:\\NW SERVER\\SERVER.EXE\" -u5"}, "-u", What::value, "5"},
        LineCase{BAT, {"IF EXIST C:\\SAFE.FLG SERVER -u5"}, "-u", What::value, "5"},
        LineCase{BAT, {"if not errorlevel 1 call server -u5"}, "-u", What::value, "5"},
        LineCase{BAT, {"IF \"%1\"==\"safe\" SERVER -u5"}, "-u", What::value, "5"},
        LineCase{BAT, {"IF %1 == safe @SERVER -u5"}, "-u", What::value, "5"},
        LineCase{BAT, {":SERVER -u5", "ECHO SERVER -u5"}, "-u", What::nothing}));

// The finding's text shows the line with each control character, here a tab and an ESC, replaced
// by '?'.
TEST(FileSyntax, ShowsControlCharactersAsQuestionMarks) {
    const FileFindings file = read(INI, {"cache\t=\x1B[2J5"});
    EXPECT_EQ(file.settings[settingIndex("cache")].text, "cache?=?[2J5");
}

// Figures of a machine that is tuned: the 4 GB sample's settings.
MemoryFigures tunedSettings() {
    MemoryFigures settings;
    // 4 GB less 1 MB, as the sample reports physical memory.
    settings.physMemory = 4293918720;
    // The advice for -u is this figure, printed as -u1073741824.
    settings.uas = 1073741824;
    // The advice for the INI cache setting is this figure.
    settings.dsFootprint = 100663296;
    // The advice for file cache maximum size is this number, so 2176843775 below differs by one.
    settings.fileCacheMax = 2176843776;
    settings.minPages = 509824;
    return settings;
}

// Results are indexed like SETTINGS, so one state per setting name.
CheckState stateOf(const std::vector<CheckResult>& results, std::string_view setting) {
    return results[settingIndex(setting)].state;
}

TEST(Comparison, TakesTheValueNotItsSpelling) {
    const std::vector files{
        read(NCF, {"SET FS Cache Pool Minimum Pages = 0509824",
                   "SET File Cache Maximum Size = 2176843775", "SET Auto Tune Server Memory = OFF",
                   "SET VM Cache Pool Percentage = 05"}),
        read(INI, {"preallocatecache=True", "cache=0"})};
    const std::vector<CheckResult> results = compareWithAdvice(tunedSettings(), files);
    // With tuning advised, there is one result per setting, whether or not any file sets it.
    ASSERT_EQ(results.size(), SETTING_COUNT);
    EXPECT_EQ(stateOf(results, "fs cache pool minimum pages"), CheckState::inPlace);
    EXPECT_EQ(stateOf(results, "file cache maximum size"), CheckState::differs);
    EXPECT_EQ(stateOf(results, "auto tune server memory"), CheckState::inPlace);
    EXPECT_EQ(stateOf(results, "vm cache pool percentage"), CheckState::inPlace);
    // No file given sets this setting, so it is missing.
    EXPECT_EQ(stateOf(results, "fs cache pool lots of pages"), CheckState::missing);
    EXPECT_EQ(stateOf(results, "preallocatecache"), CheckState::inPlace);
    EXPECT_EQ(stateOf(results, "cache"), CheckState::differs);
    // No autoexec.bat was read, so -u is not checked rather than missing.
    EXPECT_EQ(stateOf(results, "-u"), CheckState::notChecked);
    // A result's line is the advised line, lowercase with "=" and no blanks, not the line found in
    // the file.
    EXPECT_EQ(results[settingIndex("file cache maximum size")].line,
              "set file cache maximum size=2176843776");
    EXPECT_EQ(results[settingIndex("-u")].line, "-u1073741824 on the server line");
    // A result that differs or is missing keeps the whole check from being in place.
    EXPECT_FALSE(allInPlace(results));
}

// Each row of the table of settings is one recommended line: the line the
// recommendations print (and copy) for it is the line the check looks for.
TEST(Comparison, ChecksEachRowAsTheAdvicePrintsIt) {
    const MemoryFigures settings = tunedSettings();
    // No files are given, so each result still carries its file, setting and advised line.
    const std::vector<CheckResult> results = compareWithAdvice(settings, {});
    ASSERT_EQ(results.size(), SETTINGS.size());
    for (std::size_t i = 0; i < SETTINGS.size(); ++i) {
        const Setting& setting = SETTINGS[i];
        const std::string printed = advisedLine(setting, recommendedValue(setting, settings));
        const std::vector<std::string> block = copyBlock(settings, setting.block);
        // The printed line must appear word for word in the block that is copied for the setting's
        // group.
        EXPECT_NE(std::ranges::find(block, printed), block.end()) << printed;
        EXPECT_EQ(results[i].file, setting.file);
        EXPECT_EQ(results[i].setting, setting.name);
        // The result's line may add words after the printed line, as "-u… on the server line"
        // does.
        EXPECT_TRUE(results[i].line.starts_with(printed)) << results[i].line;
    }
}

TEST(Comparison, AutoexecNcfOverridesWhateverItSets) {
    // autoexec.ncf overrides startup.ncf for any setting it names, even with the same value or an
    // unreadable one. override.line records where in autoexec.ncf the override stands.
    const std::vector files{read(NCF, {"SET Auto Tune Server Memory = OFF"}),
                            read(FileKind::autoexecNcf, {"SET Auto Tune Server Memory = OFF",
                                                         "SET File Cache Maximum Size = x"})};
    const std::vector<CheckResult> results = compareWithAdvice(tunedSettings(), files);
    EXPECT_EQ(stateOf(results, "auto tune server memory"), CheckState::overridden);
    EXPECT_EQ(stateOf(results, "file cache maximum size"), CheckState::overridden);
    EXPECT_EQ(results[settingIndex("file cache maximum size")].override.line, 2u);
    EXPECT_EQ(stateOf(results, "fs cache pool minimum pages"), CheckState::missing);
}

TEST(Comparison, AllInPlaceIgnoresLinesNotChecked) {
    // Only autoexec.bat is read, so only -u is compared.
    const std::vector files{read(BAT, {"SERVER -u1073741824"})};
    const std::vector<CheckResult> results = compareWithAdvice(tunedSettings(), files);
    EXPECT_EQ(stateOf(results, "-u"), CheckState::inPlace);
    EXPECT_EQ(stateOf(results, "cache"), CheckState::notChecked);
    // Results that are not checked do not count against allInPlace.
    EXPECT_TRUE(allInPlace(results));
}

TEST(Comparison, WithoutTuningListsOnlyWhatIsSet) {
    MemoryFigures settings = tunedSettings();
    // With 2 GB of memory no tuning is advised, so results list only settings that some file sets.
    settings.physMemory = 2 * GB;
    const std::vector files{read(BAT, {"SERVER -ns"}),
                            read(FileKind::autoexecNcf, {"SET Auto Tune Server Memory = junk"})};
    const std::vector<CheckResult> results = compareWithAdvice(settings, files);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].file, FileKind::autoexecNcf);
    // Without advice, the line names the setting with no value.
    EXPECT_EQ(results[0].line, "set auto tune server memory");
    EXPECT_EQ(results[0].state, CheckState::setWithoutTuning);
    EXPECT_FALSE(allInPlace(results));
    // Nothing set gives an empty list, and allInPlace holds for it.
    EXPECT_TRUE(allInPlace(compareWithAdvice(settings, std::vector{read(BAT, {"SERVER"})})));
}

}  // namespace
}  // namespace ravitol
