// The module's exports: a whole console run on given arguments (the node
// runner's), one job of the page with everything the page shows about it,
// and the form's fields as the keyboard entry reads them.
#include "acquire/acquire.hpp"
#include "calc/calc.hpp"
#include "figures/figures.hpp"
#include "main/run.hpp"
#include "report/report.hpp"
#include "textio/textio.hpp"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using ravitol::MemoryFigures;

// The arguments come as one block of bytes, each argument ended by a NUL,
// since no argument of a command line can hold one.
std::vector<std::string> splitArguments(const char* packed, int size) {
    std::vector<std::string> arguments;
    std::string_view rest(packed, static_cast<std::size_t>(size));
    while (!rest.empty()) {
        std::size_t end = rest.find('\0');
        arguments.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return arguments;
}

// A JSON object built field by field; the page parses it once per call.
class Json {
public:
    Json& number(std::string_view name, std::int64_t value) {
        key(name);
        text_ += std::to_string(value);
        return *this;
    }
    Json& string(std::string_view name, std::string_view value) {
        key(name);
        quoted(value);
        return *this;
    }
    Json& strings(std::string_view name, const std::vector<std::string>& values) {
        key(name);
        text_ += '[';
        for (const std::string& value : values) {
            if (text_.back() != '[') {
                text_ += ',';
            }
            quoted(value);
        }
        text_ += ']';
        return *this;
    }
    Json& object(std::string_view name, const Json& inner) {
        key(name);
        text_ += inner.done();
        return *this;
    }
    std::string done() const { return text_ + '}'; }

private:
    void key(std::string_view name) {
        text_ += text_.size() > 1 ? ",\"" : "\"";
        text_ += name;
        text_ += "\":";
    }
    void quoted(std::string_view value) {
        text_ += '"';
        for (char c : value) {
            if (c == '"' || c == '\\') {
                text_ += '\\';
                text_ += c;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                constexpr std::string_view HEX = "0123456789abcdef";
                text_ += "\\u00";
                text_ += HEX[static_cast<unsigned char>(c) >> 4];
                text_ += HEX[static_cast<unsigned char>(c) & 0xf];
            } else {
                text_ += c;
            }
        }
        text_ += '"';
    }

    std::string text_ = "{";
};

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
        .number("uasCounted", work.uasCounted ? 1 : 0)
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
    json.string("fileCacheMax", line(&MemoryFigures::fileCacheMax))
        .string("minPages", line(&MemoryFigures::minPages))
        .string("desiredPages", line(&MemoryFigures::desiredPages))
        .string("lotsPages", line(&MemoryFigures::lotsPages))
        .string("dsCache", line(&MemoryFigures::dsFootprint))
        .string("uas", line(&MemoryFigures::uas));
    return json;
}

Json copyBlocks(const MemoryFigures& settings) {
    using ravitol::CopyBlock;
    Json json;
    json.strings("consoleCommands", ravitol::copyBlock(settings, CopyBlock::consoleCommands))
        .strings("ndsdbIni", ravitol::copyBlock(settings, CopyBlock::ndsdbIni))
        .strings("serverOption", ravitol::copyBlock(settings, CopyBlock::serverOption));
    return json;
}

// The page's form and its jobs read the figures as "/i" does, through the
// program's own acquire step: this is the one place the page's figures are
// read.
constexpr std::string_view KEYBOARD = "/i";

// One job of the page, run as the console would run it, with what the run
// came to. Without an answer, standard input is empty; in the run of a
// report only the DS prompt reads it, and the host's reads and writes never
// fail, so a run that cannot go on is one that needs the DS answer.
std::string runJob(bool fromKeyboard, const std::string& name, bool answered) {
    Json json;
    json.string("shownName", ravitol::nameForConsole(name));
    MemoryFigures figures;
    try {
        if (!ravitol::acquireFigures(fromKeyboard ? std::string(KEYBOARD) : name, figures)) {
            return json.string("outcome", "scanFailed")
                .number("status", ravitol::EXIT_SCAN_FAILED)
                .string("lackedFigure", figures.lackedFigure)
                .done();
        }
        const MemoryFigures acquired = figures;
        ravitol::adviseFrom(figures);
        const bool tuned = ravitol::recommendsTuning(figures);
        return json.string("outcome", tuned ? "advice" : "noTuning")
            .number("status", ravitol::EXIT_DONE)
            .object("figures", acquiredFigures(acquired))
            .object("settings", settingsWorking(acquired, figures))
            .object("blocks", copyBlocks(figures))
            .object("lines", settingLines(figures))
            .object("thresholds", thresholds())
            .done();
    } catch (const ravitol::RunError& error) {
        ravitol::reportError(error.subject(), error.problem());
        json.number("status", ravitol::EXIT_RUN_ERROR);
        if (!fromKeyboard && !answered) {
            return json.string("outcome", "needsDsAnswer").done();
        }
        return json.string("outcome", "inputRefused")
            .string("refused", error.subject())
            .string("reason", error.problem())
            .done();
    }
}

}  // namespace

extern "C" {

// Runs the console program. Standard input starts afresh for each run.
EMSCRIPTEN_KEEPALIVE int ravitolRun(const char* packedArguments, int size) {
    ravitol::discardStandardInput();
    const std::vector<std::string> arguments = splitArguments(packedArguments, size);
    return ravitol::runProgram(arguments);
}

// Runs one job of the page: the typed figures (fromKeyboard) or the named
// report, its DS answer on standard input when answered. Returns what the
// run came to as JSON: the outcome ("advice", "noTuning", "needsDsAnswer",
// "scanFailed" with the lacked figure, "inputRefused" with the refused
// input and why), the exit status, and for a finished run the figures,
// settings, working, copy blocks, setting lines and thresholds. The output is the host's.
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

// The five figures as the keyboard entry reads the lines on standard input,
// as JSON. The caller mutes the output (the prompts).
EMSCRIPTEN_KEEPALIVE const char* ravitolReadFigures() {
    static std::string json;
    ravitol::discardStandardInput();
    MemoryFigures figures;
    try {
        ravitol::acquireFigures(std::string(KEYBOARD), figures);
    } catch (const ravitol::RunError&) {
        // The host's standard input never fails; nothing more to read.
    }
    json = acquiredFigures(figures).done();
    return json.c_str();
}

}  // extern "C"
