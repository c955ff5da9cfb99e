// The figures summary and the recommendations, every text exactly as the
// administrator is to read it.
#include "report.hpp"

#include "textio/textio.hpp"

#include <array>
#include <string_view>

namespace ravitol {

namespace {

constexpr std::size_t GROUPED_WIDTH = 14;

constexpr std::string_view SUMMARY_HEADING = "Calculating settings based on following values:";
// "recomended" is the program's own spelling, kept byte for byte.
constexpr std::string_view NO_TUNING = "Physical memory is less than 2GB - no tuning recomended";

// A line of the recommendations' prose, or the place of a block of settings
// from the table, each setting a line between the block's lead and rest.
struct Part {
    std::string_view prose;
    CopyBlock block = CopyBlock::none;
    std::string_view lead = {};
    std::string_view after = {};
};

constexpr std::array<Part, 11> RECOMMENDATIONS{{
    {""},
    {"Execute these commands on the console, then add them to the end of startup.ncf, and make "
     "sure they are not being set in autoexec.ncf."},
    {""},
    {.prose = {}, .block = CopyBlock::consoleCommands},
    {""},
    {"Edit sys:_netware\\_ndsdb.ini - create if not existing and add these lines:"},
    {""},
    {.prose = {}, .block = CopyBlock::ndsdbIni},
    {""},
    {.prose = {},
     .block = CopyBlock::serverOption,
     .lead = "Edit c:\\autoexec.bat and add \"",
     .after = "\" to the server line"},
    {""},
}};

// Printed as one line from three pieces. "ravtol" and the double blanks
// are the program's own, kept byte for byte: administrators' scripts and
// the tests compare this line whole.
constexpr std::array<std::string_view, 3> SMALL_UAS_NOTE{{
    "Note that a -u setting less than 512MB (536870912) may cause problems starting  Java or "
    "Tomcat apps (eg iManager) at a later date.",
    " If you wish to use a larger  value for the -u setting, re-run ravtol interactively "
    "(ravitol /i) entering the figures above, but substituting ",
    "a larger value for the UAS.",
}};

}  // namespace

std::string formatGrouped(std::uint32_t n) {
    std::string digits;
    int inGroup = 0;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + n % 10));
        n /= 10;
        inGroup = (inGroup + 1) % 3;
        if (inGroup == 0 && n > 0) {
            digits.insert(digits.begin(), ',');
        }
    } while (n > 0);
    if (digits.size() < GROUPED_WIDTH) {
        digits.insert(0, GROUPED_WIDTH - digits.size(), ' ');
    }
    return digits;
}

void showFigures(const MemoryFigures& figures) {
    ConsoleWriter& out = console();
    out.writeLine();
    out.writeLine(SUMMARY_HEADING);
    out.writeLine();
    for (const FigureLabel& entry : FIGURE_LABELS) {
        out.write(entry.label);
        out.writeLine(formatGrouped(figures.*entry.figure));
    }
}

// Exactly 2 GB counts as too little to tune.
bool recommendsTuning(const MemoryFigures& figures) {
    return figures.physMemory > NO_TUNING_AT_MOST;
}

std::vector<std::string> copyBlock(const MemoryFigures& settings, CopyBlock block) {
    std::vector<std::string> lines;
    if (recommendsTuning(settings)) {
        for (const Setting& setting : SETTINGS) {
            if (setting.block == block && block != CopyBlock::none) {
                lines.push_back(advisedLine(setting, recommendedValue(setting, settings)));
            }
        }
    }
    return lines;
}

std::vector<CopyPlace> copyPlaces(const MemoryFigures& settings) {
    std::vector<CopyPlace> places;
    if (recommendsTuning(settings)) {
        std::size_t printed = 0;
        for (const Part& part : RECOMMENDATIONS) {
            if (part.block == CopyBlock::none) {
                ++printed;
                continue;
            }
            for (const std::string& line : copyBlock(settings, part.block)) {
                places.push_back({.block = part.block,
                                  .line = printed++,
                                  .column = part.lead.size(),
                                  .length = line.size()});
            }
        }
    }
    return places;
}

std::string recommendationFor(const MemoryFigures& settings, std::uint32_t MemoryFigures::*figure) {
    for (const Setting& setting : SETTINGS) {
        if (setting.figure == figure) {
            return advisedLine(setting, recommendedValue(setting, settings));
        }
    }
    return {};
}

void printRecommendations(const MemoryFigures& figures) {
    ConsoleWriter& out = console();
    if (!recommendsTuning(figures)) {
        out.writeLine();
        out.writeLine(NO_TUNING);
        out.writeLine();
        return;
    }
    for (const Part& part : RECOMMENDATIONS) {
        if (part.block == CopyBlock::none) {
            out.writeLine(part.prose);
            continue;
        }
        for (const std::string& line : copyBlock(figures, part.block)) {
            out.write(part.lead);
            out.write(line);
            out.writeLine(part.after);
        }
    }
    if (figures.uas < SMALL_UAS) {
        for (std::string_view piece : SMALL_UAS_NOTE) {
            out.write(piece);
        }
        out.writeLine();
    }
}

}  // namespace ravitol
