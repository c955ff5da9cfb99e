// The module's two exports: a whole console run on given arguments, and the
// figures of a run with the settings derived from them, for the page's
// picture and its explanation.
#include "acquire/acquire.hpp"
#include "calc/calc.hpp"
#include "figures/figures.hpp"
#include "main/run.hpp"
#include "textio/textio.hpp"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <exception>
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

void addField(std::string& json, std::string_view name, std::int64_t value) {
    json += json.back() == '{' ? "\"" : ",\"";
    json += name;
    json += "\":";
    json += std::to_string(value);
}

// The figures as acquired, the settings, and the steps between them from
// the calculation itself, so the page's explanation is the program's.
std::string describe(const MemoryFigures& acquired, const MemoryFigures& settings) {
    const ravitol::SettingsWorking work = ravitol::workOutSettings(acquired);
    std::string json = "{";
    addField(json, "ok", 1);
    addField(json, "physMemory", acquired.physMemory);
    addField(json, "nlmFootprint", acquired.nlmFootprint);
    addField(json, "nlmHighWater", acquired.nlmHighWater);
    addField(json, "uas", acquired.uas);
    addField(json, "dsFootprint", acquired.dsFootprint);
    addField(json, "fileCacheMax", settings.fileCacheMax);
    addField(json, "minPages", settings.minPages);
    addField(json, "desiredPages", settings.desiredPages);
    addField(json, "lotsPages", settings.lotsPages);
    addField(json, "dsCache", settings.dsFootprint);
    addField(json, "keptBack", work.keptBack);
    addField(json, "usable", work.usable);
    addField(json, "uasCounted", work.uasCounted ? 1 : 0);
    addField(json, "largeMachine", ravitol::LARGE_MACHINE);
    addField(json, "cacheBytes", work.cacheBytes);
    addField(json, "cacheStep", ravitol::CACHE_STEP);
    addField(json, "poolBytes", work.poolBytes);
    addField(json, "pageBytes", ravitol::PAGE_BYTES);
    addField(json, "poolPages", work.poolPages);
    addField(json, "maxMinPages", ravitol::MAX_MIN_PAGES);
    addField(json, "pagesFloor", MemoryFigures{}.desiredPages);
    addField(json, "dsRoundedFrom", work.dsRoundedFrom);
    addField(json, "dsStep", ravitol::SIXTEEN_MB);
    addField(json, "dsCeiling", ravitol::DS_CACHE_CEILING);
    json += '}';
    return json;
}

}  // namespace

extern "C" {

// Runs the console program. Standard input starts afresh for each run.
EMSCRIPTEN_KEEPALIVE int ravitolRun(const char* packedArguments, int size) {
    ravitol::discardStandardInput();
    const std::vector<std::string> arguments = splitArguments(packedArguments, size);
    return ravitol::runProgram(arguments);
}

// Acquires the figures as the run would (from the keyboard, or from the
// named report) and returns them with the settings as JSON; "ok" is 0 when
// the figures could not be had. The caller mutes the output meanwhile.
EMSCRIPTEN_KEEPALIVE const char* ravitolFigures(int fromKeyboard, const char* name, int size) {
    static std::string json;
    ravitol::discardStandardInput();
    MemoryFigures figures;
    figures.figuresOk = true;
    try {
        if (fromKeyboard != 0) {
            ravitol::enterFiguresInteractively(figures);
        } else {
            figures.figuresOk =
                ravitol::scanReport(std::string(name, static_cast<std::size_t>(size)), figures);
        }
    } catch (const std::exception&) {
        figures.figuresOk = false;
    }
    if (!figures.figuresOk) {
        json = R"({"ok":0})";
        return json.c_str();
    }
    MemoryFigures settings = figures;
    ravitol::calculateSettings(settings);
    json = describe(figures, settings);
    return json.c_str();
}

}  // extern "C"
