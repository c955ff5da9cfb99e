// The module's export for checking the server's files: the comparison that
// `ravitol --check` prints, as JSON for the page's table, from the same code.
#include "check/check.hpp"
#include "report/report.hpp"
#include "run/run.hpp"

#include <emscripten/emscripten.h>

#include <cstdio>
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

std::string describe(const ravitol::Comparison& comparison) {
    const bool inPlace = comparison.outcome == ravitol::Outcome::done;
    std::string json = "{\"ok\":1,\"status\":";
    json += std::to_string(ravitol::exitStatus(comparison.outcome));
    json += ",\"tuning\":";
    json += ravitol::recommendsTuning(comparison.settings) ? "1" : "0";
    json += ",\"allInPlace\":";
    json += inPlace ? "1" : "0";
    json += ",\"results\":[";
    for (const ravitol::CheckResult& result : comparison.results) {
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
        json += '}';
    }
    return json + "]}";
}

// Why a comparison could not be made, in a word.
std::string_view stopWord(ravitol::Comparison::Stop stop) {
    switch (stop) {
        case ravitol::Comparison::Stop::filesRefused:
            return "refused";
        case ravitol::Comparison::Stop::reportNotRead:
            return "report";
        case ravitol::Comparison::Stop::filesNotRead:
            return "files";
        case ravitol::Comparison::Stop::none:
        case ravitol::Comparison::Stop::cannotGoOn:
            break;
    }
    return "error";
}

// The status the console run ends with, and why in a word.
std::string failure(const ravitol::Comparison& comparison) {
    std::string json =
        "{\"ok\":0,\"status\":" + std::to_string(ravitol::exitStatus(comparison.outcome)) +
        ",\"why\":";
    addString(json, stopWord(comparison.stop));
    return json + '}';
}

std::string check(bool fromKeyboard, const std::string& report, std::string_view packedFiles) {
    std::vector<std::string> files;
    while (!packedFiles.empty()) {
        const std::size_t end = packedFiles.find('\0');
        files.emplace_back(packedFiles.substr(0, end));
        packedFiles.remove_prefix(end == std::string_view::npos ? packedFiles.size() : end + 1);
    }
    const ravitol::Comparison comparison =
        ravitol::compareServerFiles(fromKeyboard ? std::string(ravitol::KEYBOARD) : report, files);
    return comparison.stop == ravitol::Comparison::Stop::none ? describe(comparison)
                                                              : failure(comparison);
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
// must change) and the lines found. Messages go to standard error.
EMSCRIPTEN_KEEPALIVE const char* ravitolCheck(int fromKeyboard, const char* report, int reportSize,
                                              const char* files, int filesSize) {
    static std::string json;
    ravitol::discardStandardInput();
    json = check(fromKeyboard != 0, std::string(report, static_cast<std::size_t>(reportSize)),
                 std::string_view(files, static_cast<std::size_t>(filesSize)));
    return json.c_str();
}

}  // extern "C"
