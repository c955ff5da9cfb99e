// The settings calculation: branches, caps, floors and the DS cache steps.
#include "calc/calc.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace ravitol {
namespace {

// The fields are in brace order, so each MACHINES row reads physical memory, NLM footprint, NLM
// high water, UAS, DS footprint.
struct Machine {
    std::uint32_t physMemory, nlmFootprint, nlmHighWater, uas, dsFootprint;
};
// The expected dsCache is checked against the dsFootprint field, which calculateSettings
// overwrites with the rounded DS cache.
struct Settings {
    std::uint32_t fileCacheMax, minPages, desiredPages, lotsPages, dsCache;
};
struct CalcCase {
    const char* name;
    Machine in;
    Settings out;
};

// Only the five inputs are set; every other figure keeps its default.
MemoryFigures figuresOf(const Machine& m) {
    MemoryFigures figures;
    figures.physMemory = m.physMemory;
    figures.nlmFootprint = m.nlmFootprint;
    figures.nlmHighWater = m.nlmHighWater;
    figures.uas = m.uas;
    figures.dsFootprint = m.dsFootprint;
    return figures;
}

MemoryFigures calculated(const Machine& m) {
    MemoryFigures figures = figuresOf(m);
    calculateSettings(figures);
    return figures;
}

class Calculation : public testing::TestWithParam<CalcCase> {};

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
std::string caseName(const testing::TestParamInfo<CalcCase>& param) { return param.param.name; }

TEST_P(Calculation, DerivesTheSettings) {
    const CalcCase& c = GetParam();
    MemoryFigures f = calculated(c.in);
    EXPECT_EQ(f.fileCacheMax, c.out.fileCacheMax);
    EXPECT_EQ(f.minPages, c.out.minPages);
    EXPECT_EQ(f.desiredPages, c.out.desiredPages);
    EXPECT_EQ(f.lotsPages, c.out.lotsPages);
    EXPECT_EQ(f.dsFootprint, c.out.dsCache);
}

// Worked from the first row: a tenth of 3221225472 is kept back, leaving 2899102925. Less the
// 536870912 footprint, that is 2362232013 bytes, floored to 2252 whole MiB for 2361393152. The
// 805306368 high water leaves 2093796557 bytes, which is 511180 pages of 4096. In every row the
// desired and lots counts are minPages held between 524288 and 655360.
const CalcCase MACHINES[] = {
    {"at_3gb_leaves_the_uas_in",
     {3221225472, 536870912, 805306368, 1073741824, 104857600},
     {2361393152, 511180, 524288, 524288, 117440512}},
    {"at_3840mb_takes_the_uas_off",
     {4026531840, 536870912, 805306368, 1073741824, 209715200},
     {2013265920, 425984, 524288, 524288, 218103808}},
    {"largest_memory_caps_min_pages",
     {4294967295, 0, 0, 0, 0},
     {3862953984, 655360, 655360, 655360, 16777216}},
    // Just under 3250 MB the UAS is not taken off; at 3250 MB it is.
    {"just_under_3250mb_ignores_uas",
     {3407871999, 0, 0, 1073741824, 0},
     {3066036224, 655360, 655360, 655360, 16777216}},
    {"at_3250mb_subtracts_uas",
     {3407872000, 0, 0, 1073741824, 0},
     {1992294400, 486656, 524288, 524288, 16777216}},
    // Negative differences are floored at zero rather than wrapped into the
    // largest cache.
    {"footprint_over_memory_gives_no_file_cache",
     {3221225472, 2899102925 + 1048576, 0, 0, 0},
     {0, 655360, 655360, 655360, 16777216}},
    {"high_water_over_memory_gives_no_pages",
     {3221225472, 0, 2899102925 + 4096, 0, 0},
     {2898264064, 0, 524288, 524288, 16777216}},
    {"just_under_a_page_short",
     {3221225472, 0, 2899102925 + 1, 0, 0},
     {2898264064, 0, 524288, 524288, 16777216}},
    {"uas_pushes_both_below_zero",
     {4294967295, 0, 0, 4294967295, 0},
     {0, 0, 524288, 524288, 16777216}},
    // The pool pages fall below the floor while the desired and lots counts
    // stay at it.
    {"high_water_leaves_min_pages_under_the_floor",
     {2147483649, 0, 1000000000, 0, 0},
     {1929379840, 227718, 524288, 524288, 16777216}},
};

// caseName gives each instantiated test its row's name.
INSTANTIATE_TEST_SUITE_P(Machines, Calculation, testing::ValuesIn(MACHINES), caseName);

// The working figures the page shows beside the settings.
TEST(SettingsWorking, ShowsEachStepOfTheCalculation) {
    struct Row {
        Machine in;
        SettingsWorking work;
    };
    for (const Row& row : {
             Row{{3221225472, 536870912, 805306368, 1073741824, 104857600},
                 {.keptBack = 322122547,
                 .usable = 2899102925,
                 .uasCounted = false,
                 .cacheBytes = 2362232013,
                 .poolBytes = 2093796557,
                 .poolPages = 511180,
                 .dsRoundedFrom = 104857600}},
             Row{{4026531840, 536870912, 805306368, 1073741824, 209715200},
                 {.keptBack = 402653184,
                 .usable = 3623878656,
                 .uasCounted = true,
                 .cacheBytes = 2013265920,
                 .poolBytes = 1744830464,
                 .poolPages = 425984,
                 .dsRoundedFrom = 209715200}},
             // Differences below zero stay negative here; the settings floor them.
             Row{{4294967295, 0, 0, 4294967295, 4294967295},
                 {.keptBack = 429496729,
                 .usable = 3865470566,
                 .uasCounted = true,
                 .cacheBytes = -429496729,
                 .poolBytes = -429496729,
                 .poolPages = 0,
                 .dsRoundedFrom = 805306367}},
         }) {
        // The working is taken from the raw inputs, not from figures already passed through
        // calculateSettings.
        const SettingsWorking work = workOutSettings(figuresOf(row.in));
        EXPECT_EQ(work.keptBack, row.work.keptBack) << row.in.physMemory;
        EXPECT_EQ(work.usable, row.work.usable) << row.in.physMemory;
        EXPECT_EQ(work.uasCounted, row.work.uasCounted) << row.in.physMemory;
        EXPECT_EQ(work.cacheBytes, row.work.cacheBytes) << row.in.physMemory;
        EXPECT_EQ(work.poolBytes, row.work.poolBytes) << row.in.physMemory;
        EXPECT_EQ(work.poolPages, row.work.poolPages) << row.in.physMemory;
        EXPECT_EQ(work.dsRoundedFrom, row.work.dsRoundedFrom) << row.in.physMemory;
    }
}

// The cache is the next multiple of 16777216 strictly above the footprint, so an exact multiple
// goes up one step. The steps stop at 805306368; in the working the figure rounded from is held at
// 805306367.
TEST(DsCache, RoundsUpToTheNextSixteenMegabyteStep) {
    struct Step {
        std::uint32_t footprint, cache;
    };
    for (Step s :
         {Step{0, 16777216}, Step{1, 16777216}, Step{16777215, 16777216}, Step{16777216, 33554432},
          Step{805306367, 805306368}, Step{805306368, 805306368}, Step{4294967295, 805306368}}) {
        // All other inputs are zero, so only the footprint moves the DS cache.
        EXPECT_EQ(calculated({3221225472, 0, 0, 0, s.footprint}).dsFootprint, s.cache)
            << "footprint " << s.footprint;
    }
}

}  // namespace
}  // namespace ravitol
