// The module's export for --diff: the corrected files, their changes line by
// line and the diff's bytes, as JSON for the page, from the console's code.
#include "diff/diff.hpp"
#include "reader/reader.hpp"
#include "run/run.hpp"

#include "module_io.hpp"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using ravitol::DiffLine;
using ravitol::web::Json;

std::string_view kindKey(DiffLine::Kind kind) {
    switch (kind) {
        case DiffLine::Kind::hunk:
            return "hunk";
        case DiffLine::Kind::context:
            return "context";
        case DiffLine::Kind::removed:
            return "removed";
        case DiffLine::Kind::added:
            return "added";
    }
    return {};
}

// A line as the page shows it: without its line end, controls as '?'.
std::string shownLine(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return ravitol::shownText(text);
}

std::string describe(const ravitol::Corrected& corrected) {
    std::vector<Json> files;
    for (const ravitol::CorrectedFile& file : corrected.correction.files) {
        std::vector<Json> changes;
        for (const DiffLine& line : file.changes) {
            Json& change = changes.emplace_back();
            change.bytes("kind", kindKey(line.kind)).bytes("text", shownLine(line.text));
        }
        Json& json = files.emplace_back();
        json.text("name", file.name)
            .bytes("bytes", file.bytes)
            .bytes("diff", file.diff)
            .objects("changes", changes);
    }
    std::vector<Json> unmendable;
    for (const ravitol::Unmendable& said : corrected.correction.unmendable) {
        Json& json = unmendable.emplace_back();
        json.text("file", said.subject).text("problem", said.problem);
    }
    const int status = ravitol::exitStatus(corrected.outcome);
    Json json;
    return json
        .flag("ok", corrected.outcome == ravitol::Outcome::done ||
                        corrected.outcome == ravitol::Outcome::changeNeeded)
        .number("status", status)
        .bytes("diff", corrected.correction.diff)
        .objects("files", files)
        .objects("unmendable", unmendable)
        .done();
}

}  // namespace

extern "C" {

// The corrections of `ravitol --diff` for the report (or, with fromKeyboard,
// the figures on standard input) and the server's files, whose names come as
// one block, each ended by a NUL. Returns JSON with "ok", the console run's
// exit "status", the "diff" bytes the console writes, each file that
// changes ("name", its corrected "bytes" with its own line ends, its part of
// the "diff", and its "changes": a line each, its "kind" (hunk, context,
// removed or added) and its "text" as shown) and what cannot be
// "unmendable" ("file", "problem", in the words of the console's messages).
// Messages go to standard error.
EMSCRIPTEN_KEEPALIVE const char* ravitolDiff(int fromKeyboard, const char* report, int reportSize,
                                             const char* files, int filesSize) {
    static std::string json;
    ravitol::discardStandardInput();
    std::vector<std::string> arguments{
        fromKeyboard != 0 ? std::string(ravitol::KEYBOARD)
                          : std::string(report, static_cast<std::size_t>(reportSize))};
    for (std::string& file : ravitol::web::splitPacked(files, filesSize)) {
        arguments.push_back(std::move(file));
    }
    ravitol::Corrected corrected;
    corrected.outcome = ravitol::guarded([&] {
        corrected = ravitol::correctFiles(arguments);
        return corrected.outcome;
    });
    json = describe(corrected);
    return json.c_str();
}

}  // extern "C"
