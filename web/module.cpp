// The module's exports: a whole console run on given arguments (the node
// runner's), one job of the page with everything the page shows about it,
// and the form's fields as the keyboard entry reads them.
#include "calc/calc.hpp"
#include "figures/figures.hpp"
#include "reader/reader.hpp"
#include "report/report.hpp"
#include "run/run.hpp"
#include "textio/textio.hpp"

#include "module_io.hpp"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using ravitol::MemoryFigures;
using ravitol::web::Json;

Json acquiredFigures(const MemoryFigures& figures) {
    Json json;
    json.number("physMemory", figures.physMemory)
        .number("nlmFootprint", figures.nlmFootprint)
        .number("nlmHighWater", figures.nlmHighWater)
        .number("uas", figures.uas)
        .number("dsFootprint", figures.dsFootprint);
    return json;
}

// The settings and the steps between the figures and them, from the
// calculation itself, so the page's picture and explanation are the
// program's.
Json settingsWorking(const MemoryFigures& acquired, const MemoryFigures& settings) {
    const ravitol::SettingsWorking work = ravitol::workOutSettings(acquired);
    Json json;
    json.number("fileCacheMax", settings.fileCacheMax)
        .number("minPages", settings.minPages)
        .number("desiredPages", settings.desiredPages)
        .number("lotsPages", settings.lotsPages)
        .number("dsCache", settings.dsFootprint)
        .number("keptBack", work.keptBack)
        .number("usable", work.usable)
        .flag("uasCounted", work.uasCounted)
        .number("cacheBytes", work.cacheBytes)
        .number("poolBytes", work.poolBytes)
        .number("poolPages", work.poolPages)
        .number("dsRoundedFrom", work.dsRoundedFrom);
    return json;
}

// The limits the calculation and the advice go by, which the page's
// explanation quotes.
Json thresholds() {
    Json json;
    json.number("largeMachine", ravitol::LARGE_MACHINE)
        .number("cacheStep", ravitol::CACHE_STEP)
        .number("pageBytes", ravitol::PAGE_BYTES)
        .number("maxMinPages", ravitol::MAX_MIN_PAGES)
        .number("pagesFloor", MemoryFigures{}.desiredPages)
        .number("dsStep", ravitol::SIXTEEN_MB)
        .number("dsCeiling", ravitol::DS_CACHE_CEILING)
        .number("noTuningAtMost", ravitol::NO_TUNING_AT_MOST)
        .number("smallUas", ravitol::SMALL_UAS);
    return json;
}

// Each setting's line as the recommendations print it, for the heading of
// its working.
Json settingLines(const MemoryFigures& settings) {
    auto line = [&](std::uint32_t MemoryFigures::*figure) {
        return ravitol::recommendationFor(settings, figure);
    };
    Json json;
    json.text("fileCacheMax", line(&MemoryFigures::fileCacheMax))
        .text("minPages", line(&MemoryFigures::minPages))
        .text("desiredPages", line(&MemoryFigures::desiredPages))
        .text("lotsPages", line(&MemoryFigures::lotsPages))
        .text("dsCache", line(&MemoryFigures::dsFootprint))
        .text("uas", line(&MemoryFigures::uas));
    return json;
}

// The marks that group a figure's digits in thousands, and the blanks
// around a figure.
constexpr std::string_view GROUPING = " ,.'_";
constexpr std::string_view BLANKS = " \t";

// The blocks by the names the page knows them by.
constexpr std::array<std::pair<ravitol::CopyBlock, std::string_view>, 3> BLOCK_NAMES{{
    {ravitol::CopyBlock::consoleCommands, "consoleCommands"},
    {ravitol::CopyBlock::ndsdbIni, "ndsdbIni"},
    {ravitol::CopyBlock::serverOption, "serverOption"},
}};

Json copyBlocks(const MemoryFigures& settings) {
    Json json;
    for (const auto& [block, blockName] : BLOCK_NAMES) {
        json.texts(blockName, ravitol::copyBlock(settings, block));
    }
    return json;
}

// Where each copied text stands in the run's output, so that the page marks
// it there without looking for its text: the line (counted from 0, as the
// output splits at CR LF), the column and the length, in bytes.
std::vector<Json> copyPlaces(const ravitol::Advised& advised) {
    std::vector<Json> places;
    for (const ravitol::CopyPlace& place : ravitol::copyPlaces(advised.settings)) {
        Json json;
        for (const auto& [block, blockName] : BLOCK_NAMES) {
            if (block == place.block) {
                json.text("block", blockName);
            }
        }
        json.number("line", static_cast<std::int64_t>(advised.recommendationsLine + place.line))
            .number("column", static_cast<std::int64_t>(place.column))
            .number("length", static_cast<std::int64_t>(place.length));
        places.push_back(json);
    }
    return places;
}

// One job of the page, run as the console would run it, with what the run
// came to. Without an answer, standard input is empty; in the run of a
// report only the DS prompt reads it, and the host's reads and writes never
// fail, so a run that cannot go on is one that needs the DS answer.
std::string runJob(bool fromKeyboard, const std::string& name, bool answered) {
    Json json;
    json.text("shownName", ravitol::nameForConsole(name));
    if (fromKeyboard) {
        // The prompts the run writes, each answered on its line at a
        // terminal: the page shows each with the figure typed after it.
        std::vector<std::string> prompts;
        for (const ravitol::FigureLabel& entry : ravitol::FIGURE_LABELS) {
            prompts.emplace_back(entry.label);
        }
        json.texts("prompts", prompts);
    }
    ravitol::Advised advised;
    std::optional<ravitol::RunError> stop;
    const ravitol::Outcome outcome = ravitol::guarded(
        [&] {
            advised = ravitol::advise(fromKeyboard ? std::string(ravitol::KEYBOARD) : name);
            return advised.acquired.outcome;
        },
        stop);
    if (stop) {
        json.number("status", ravitol::exitStatus(outcome));
        if (!fromKeyboard && !answered) {
            return json.text("outcome", "needsDsAnswer").done();
        }
        return json.text("outcome", "inputRefused")
            .text("refused", stop->subject())
            .text("reason", stop->problem())
            .done();
    }
    if (outcome != ravitol::Outcome::done) {
        return json.text("outcome", "scanFailed")
            .number("status", ravitol::exitStatus(outcome))
            .text("lackedFigure",
                  advised.acquired.notAReport ? std::string_view() : advised.acquired.lackedFigure)
            .flag("notAReport", advised.acquired.notAReport)
            .text("problem", advised.acquired.problem)
            .done();
    }
    const bool tuned = ravitol::recommendsTuning(advised.settings);
    return json.text("outcome", tuned ? "advice" : "noTuning")
        .number("status", ravitol::exitStatus(outcome))
        .object("figures", acquiredFigures(advised.figures))
        .object("settings", settingsWorking(advised.figures, advised.settings))
        .object("blocks", copyBlocks(advised.settings))
        .objects("copyPlaces", copyPlaces(advised))
        .object("lines", settingLines(advised.settings))
        .object("thresholds", thresholds())
        .done();
}

}  // namespace

extern "C" {

// Runs the console program. Standard input starts afresh for each run.
EMSCRIPTEN_KEEPALIVE int ravitolRun(const char* packedArguments, int size) {
    ravitol::discardStandardInput();
    const std::vector<std::string> arguments = ravitol::web::splitPacked(packedArguments, size);
    return ravitol::exitStatus(ravitol::runCommandLine(arguments));
}

// Runs one job of the page: the typed figures (fromKeyboard) or the named
// report, its DS answer on standard input when answered. Returns what the
// run came to as JSON: the outcome ("advice", "noTuning", "needsDsAnswer",
// "scanFailed" with the lacked figure, whether the file was no report at all
// and the problem in the console's words, "inputRefused" with the refused
// input and why), the exit status, and for a finished run the figures,
// settings, working, copy blocks and where they stand in the output, setting
// lines and thresholds. The output is the host's.
EMSCRIPTEN_KEEPALIVE const char* ravitolJob(int fromKeyboard, const char* name, int size,
                                            int answered) {
    static std::string json;
    ravitol::discardStandardInput();
    json =
        runJob(fromKeyboard != 0, std::string(name, static_cast<std::size_t>(size)), answered != 0);
    return json.c_str();
}

// A name as the console shows it (control characters as '?'), for a name the
// page shows without a run, such as a report too large to read.
EMSCRIPTEN_KEEPALIVE const char* ravitolShownName(const char* name, int size) {
    static std::string shown;
    shown = ravitol::nameForConsole(std::string_view(name, static_cast<std::size_t>(size)));
    return shown.c_str();
}

// Whether a typed figure is its digits alone, or grouped in threes by one
// mark ("1,048,576", "1.048.576", "1 048 576"), blanks around it aside: the
// keyboard entry drops everything but the digits, so "4 GB" reads as 4 and
// "1.5" as 15, and the page asks before it works out settings from such a
// reading.
EMSCRIPTEN_KEEPALIVE int ravitolPlainFigure(const char* typed, int size) {
    std::string_view text(typed, static_cast<std::size_t>(size));
    text.remove_prefix(std::min(text.find_first_not_of(BLANKS), text.size()));
    text.remove_suffix(text.size() - std::min(text.find_last_not_of(BLANKS) + 1, text.size()));
    char mark = '\0';
    std::size_t run = 0;
    bool firstGroup = true;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            ++run;
            continue;
        }
        const bool grouping = GROUPING.find(c) != std::string_view::npos;
        if (!grouping || (mark != '\0' && c != mark) || run == 0 || run > 3 ||
            (!firstGroup && run != 3)) {
            return 0;
        }
        mark = c;
        firstGroup = false;
        run = 0;
    }
    return (firstGroup ? run > 0 : run == 3) ? 1 : 0;
}

// The five figures as the keyboard entry reads the lines on standard input,
// as JSON. The caller mutes the output (the prompts).
EMSCRIPTEN_KEEPALIVE const char* ravitolReadFigures() {
    static std::string json;
    ravitol::discardStandardInput();
    MemoryFigures figures;
    try {
        ravitol::acquireFigures(std::string(ravitol::KEYBOARD), figures);
    } catch (const ravitol::RunError&) {
        // The host's standard input never fails; nothing more to read.
    }
    json = acquiredFigures(figures).done();
    return json.c_str();
}

}  // extern "C"
