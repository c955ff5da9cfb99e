// The module's export for checking the server's files: the comparison that
// `ravitol --check` prints, as JSON for the page's table, from the same code.
#include "acquire/acquire.hpp"
#include "calc/calc.hpp"
#include "check/check.hpp"
#include "figures/figures.hpp"
#include "main/run.hpp"
#include "report/report.hpp"
#include "textio/textio.hpp"

#include <emscripten/emscripten.h>

#include <cstdio>
#include <exception>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using ravitol::CheckState;
using ravitol::Finding;

// The console prints a state's detail after its words and this.
constexpr std::string_view DETAIL_AFTER = ": ";

// A JSON string of bytes: a byte above 127 stands for the character of that
// code, as the reader gives a UTF-16 character up to 255.
void addString(std::string& json, std::string_view text) {
    json += '"';
    for (char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (code < 32 || code > 126) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", code);
            json += escaped;
        } else {
            json += c;
        }
    }
    json += '"';
}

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

// null when no line of the file names the setting.
void addFinding(std::string& json, const Finding& finding) {
    if (finding.what == Finding::What::nothing) {
        json += "null";
        return;
    }
    json += "{\"line\":" + std::to_string(finding.line) + ",\"text\":";
    addString(json, finding.text);
    json += ",\"value\":";
    if (finding.what == Finding::What::value) {
        addString(json, finding.value);
    } else {
        json += "null";
    }
    json += '}';
}

std::string describe(const ravitol::MemoryFigures& settings,
                     const std::vector<ravitol::CheckResult>& results,
                     const std::vector<std::string>& notes) {
    const bool inPlace = ravitol::allInPlace(results);
    std::string json = "{\"ok\":1,\"status\":";
    json += std::to_string(ravitol::exitStatusOf(inPlace ? ravitol::CheckOutcome::allInPlace
                                                         : ravitol::CheckOutcome::mustChange));
    json += ",\"tuning\":";
    json += ravitol::recommendsTuning(settings) ? "1" : "0";
    json += ",\"allInPlace\":";
    json += inPlace ? "1" : "0";
    json += ",\"serverFile\":";
    addString(json, ravitol::fileKindName(ravitol::FileKind::autoexecBat));
    json += ",\"results\":[";
    for (const ravitol::CheckResult& result : results) {
        json += json.back() == '[' ? "{\"file\":" : ",{\"file\":";
        addString(json, ravitol::fileKindName(result.file));
        json += ",\"recommended\":";
        addString(json, result.line);
        json += ",\"setting\":";
        addString(json, result.setting);
        json += ",\"value\":";
        addString(json, result.value);
        json += ",\"state\":";
        addString(json, stateKey(result.state));
        json += ",\"stateText\":";
        addString(json, ravitol::stateName(result.state));
        json += ",\"detail\":";
        const std::string detail = ravitol::stateDetail(result);
        addString(json, std::string_view(detail).substr(
                            detail.starts_with(DETAIL_AFTER) ? DETAIL_AFTER.size() : 0));
        json += ",\"mustChange\":";
        json += ravitol::allInPlace(std::span(&result, 1)) ? "0" : "1";
        json += ",\"found\":";
        addFinding(json, result.found);
        json += ",\"override\":";
        addFinding(json, result.override);
        json += ",\"serverLines\":[";
        for (const Finding& line : result.serverLines) {
            if (json.back() != '[') {
                json += ',';
            }
            addFinding(json, line);
        }
        json += "]}";
    }
    json += "],\"notes\":[";
    for (const std::string& note : notes) {
        if (json.back() != '[') {
            json += ',';
        }
        addString(json, note);
    }
    return json + "]}";
}

// The status the console run ends with, and why in a word.
std::string failure(int status, std::string_view why) {
    std::string json = "{\"ok\":0,\"status\":" + std::to_string(status) + ",\"why\":";
    addString(json, why);
    return json + '}';
}

std::string check(bool fromKeyboard, std::string report, std::string_view packedFiles) {
    std::vector<std::string> arguments{std::move(report)};
    while (!packedFiles.empty()) {
        const std::size_t end = packedFiles.find('\0');
        arguments.emplace_back(packedFiles.substr(0, end));
        packedFiles.remove_prefix(end == std::string_view::npos ? packedFiles.size() : end + 1);
    }
    const auto files = ravitol::takeServerFiles(arguments);
    if (!files) {
        return failure(ravitol::EXIT_SCAN_FAILED, "refused");
    }
    ravitol::MemoryFigures figures;
    figures.figuresOk = true;
    if (fromKeyboard) {
        ravitol::enterFiguresInteractively(figures);
    } else {
        figures.figuresOk = ravitol::scanReport(arguments[0], figures);
    }
    if (!figures.figuresOk) {
        return failure(ravitol::EXIT_SCAN_FAILED, "report");
    }
    ravitol::calculateSettings(figures);
    const auto findings = ravitol::readServerFiles(*files);
    if (!findings) {
        return failure(ravitol::exitStatusOf(ravitol::CheckOutcome::filesUnreadable), "files");
    }
    return describe(figures, ravitol::compareWithAdvice(figures, *findings),
                    ravitol::checkNotes(figures, *findings));
}

}  // namespace

extern "C" {

// Compares the server's files with the advice for the report (or, with
// fromKeyboard, the figures on standard input). The files' names come as one
// block, each ended by a NUL. Returns JSON with the console run's exit
// "status": "ok" 0 with "why" ("refused", "report", "files" or "error") when
// there is nothing to compare; otherwise "tuning", "allInPlace" and a result
// per line: its file, the recommended line, the setting and its value, the
// state (key, words, the detail the console prints after them, whether it
// must change) and the lines found (the server lines behind it among them),
// and "notes": what the check could not see, in the console's words.
// Messages go to standard error.
EMSCRIPTEN_KEEPALIVE const char* ravitolCheck(int fromKeyboard, const char* report, int reportSize,
                                              const char* files, int filesSize) {
    static std::string json;
    ravitol::discardStandardInput();
    try {
        json = check(fromKeyboard != 0, std::string(report, static_cast<std::size_t>(reportSize)),
                     std::string_view(files, static_cast<std::size_t>(filesSize)));
    } catch (const std::exception&) {
        json = failure(ravitol::EXIT_RUN_ERROR, "error");
    }
    return json.c_str();
}

}  // extern "C"
