// The module's export for checking the server's files: the comparison that
// `ravitol --check` prints, as JSON for the page's table, from the same code.
#include "advice/advice.hpp"
#include "check/check.hpp"
#include "reader/reader.hpp"
#include "report/report.hpp"
#include "run/run.hpp"

#include "module_io.hpp"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using ravitol::CheckState;
using ravitol::Comparison;
using ravitol::Finding;
using ravitol::web::Json;

// The console prints a state's detail after its words and this.
constexpr std::string_view DETAIL_AFTER = ": ";

std::string_view stateKey(CheckState state) {
    switch (state) {
        case CheckState::inPlace:
            return "inPlace";
        case CheckState::differs:
            return "differs";
        case CheckState::missing:
            return "missing";
        case CheckState::overridden:
            return "overridden";
        case CheckState::notUnderstood:
            return "notUnderstood";
        case CheckState::notChecked:
            return "notChecked";
        case CheckState::setWithoutTuning:
            return "setWithoutTuning";
        case CheckState::optional:
            return "optional";
        case CheckState::notRun:
            return "notRun";
    }
    return {};
}

// Every text of the comparison goes by the byte rule: the lines and values
// come from the server's files as read.
Json lineFound(const Finding& found) {
    Json inner;
    inner.number("line", static_cast<std::int64_t>(found.line)).bytes("text", found.text);
    if (found.what == Finding::What::value) {
        inner.bytes("value", found.value);
    } else {
        inner.null("value");
    }
    return inner;
}

Json& finding(Json& json, std::string_view name, const Finding& found) {
    if (found.what == Finding::What::nothing) {
        return json.null(name);
    }
    return json.object(name, lineFound(found));
}

std::string describe(const Comparison& comparison) {
    const ravitol::CheckCounts counts = ravitol::countResults(comparison.results);
    std::vector<Json> results;
    for (const ravitol::CheckResult& result : comparison.results) {
        const std::string detail = ravitol::stateDetail(result);
        Json& json = results.emplace_back();
        json.bytes("file", ravitol::fileKindName(result.file))
            .bytes("recommended", result.line)
            .bytes("setting", result.setting)
            .bytes("value", result.value)
            .bytes("state", stateKey(result.state))
            .bytes("stateText", ravitol::stateName(result.state))
            .bytes("detail", std::string_view(detail).substr(
                                 detail.starts_with(DETAIL_AFTER) ? DETAIL_AFTER.size() : 0))
            .flag("mustChange", ravitol::mustChange(result.state));
        finding(json, "found", result.found);
        finding(json, "override", result.override);
        std::vector<Json> serverLines;
        for (const Finding& line : result.serverLines) {
            serverLines.push_back(lineFound(line));
        }
        json.objects("serverLines", serverLines);
    }
    Json tally;
    tally.number("lines", static_cast<std::int64_t>(counts.lines))
        .number("inPlace", static_cast<std::int64_t>(counts.inPlace))
        .number("toChange", static_cast<std::int64_t>(counts.toChange))
        .number("notChecked", static_cast<std::int64_t>(counts.notChecked));
    Json json;
    return json.flag("ok", true)
        .number("status", ravitol::exitStatus(comparison.outcome))
        .flag("tuning", ravitol::recommendsTuning(comparison.settings))
        .flag("allInPlace", comparison.outcome == ravitol::Outcome::done)
        .bytes("serverFile", ravitol::fileKindName(ravitol::FileKind::autoexecBat))
        .object("counts", tally)
        .objects("results", results)
        .texts("notes", comparison.notes)
        .done();
}

// Why a comparison could not be made, in a word.
std::string_view stopWord(Comparison::Stop stop) {
    switch (stop) {
        case Comparison::Stop::filesRefused:
            return "refused";
        case Comparison::Stop::reportNotRead:
            return "report";
        case Comparison::Stop::filesNotRead:
            return "files";
        case Comparison::Stop::none:
        case Comparison::Stop::cannotGoOn:
            break;
    }
    return "error";
}

// The status the console run ends with, and why in a word.
std::string failure(const Comparison& comparison) {
    Json json;
    return json.flag("ok", false)
        .number("status", ravitol::exitStatus(comparison.outcome))
        .bytes("why", stopWord(comparison.stop))
        .done();
}

}  // namespace

extern "C" {

// The kind of server file a name is, as --check knows it by how the name
// ends ("startup.ncf", ...), or "" for a name of no kind: what the page
// sorts a pick into the report and the files of its check by.
EMSCRIPTEN_KEEPALIVE const char* ravitolFileKind(const char* name, int size) {
    const std::optional<ravitol::FileKind> kind =
        ravitol::fileKindOf(std::string_view(name, static_cast<std::size_t>(size)));
    return kind ? ravitol::fileKindName(*kind).data() : "";
}

// Compares the server's files with the advice for the report (or, with
// fromKeyboard, the figures on standard input). The files' names come as one
// block, each ended by a NUL. Returns JSON with the console run's exit
// "status": "ok" 0 with "why" ("refused", "report", "files" or "error") when
// there is nothing to compare; otherwise "tuning", "allInPlace", the "counts"
// the check section ends with (lines, inPlace, toChange, notChecked) and a
// result per line: its file, the recommended line, the setting and its value,
// the state (key, words, the detail the console prints after them, whether it
// must change) and the lines found (the server lines behind it among them),
// and "notes": what the check could not see, in the console's words.
// Messages go to standard error.
EMSCRIPTEN_KEEPALIVE const char* ravitolCheck(int fromKeyboard, const char* report, int reportSize,
                                              const char* files, int filesSize) {
    static std::string json;
    ravitol::discardStandardInput();
    const std::string name = fromKeyboard != 0
                                 ? std::string(ravitol::KEYBOARD)
                                 : std::string(report, static_cast<std::size_t>(reportSize));
    const Comparison comparison =
        ravitol::compareServerFiles(name, ravitol::web::splitPacked(files, filesSize));
    json = comparison.stop == Comparison::Stop::none ? describe(comparison) : failure(comparison);
    return json.c_str();
}

}  // extern "C"
