// The module's table export: the CSV that `ravitol --table` writes, for
// reports that the page holds, named as the page knows them.
#include "reader/reader.hpp"
#include "table/table.hpp"
#include "textio/textio.hpp"

#include "module_io.hpp"

#include <emscripten/emscripten.h>

#include <string>
#include <string_view>
#include <vector>

extern "C" {

// The table's columns as JSON, each column's name in the header with its
// heading in words: {"report":"Report",...}. The names are ASCII.
EMSCRIPTEN_KEEPALIVE const char* ravitolTableHeadings() {
    static std::string json;
    json = "{";
    for (const ravitol::TableColumn& column : ravitol::tableColumns()) {
        json += json.size() > 1 ? ",\"" : "\"";
        json += column.name;
        json += "\":\"";
        json += column.heading;
        json += '"';
    }
    json += '}';
    return json.c_str();
}

// Whether the table takes a file of a folder as one of its reports.
EMSCRIPTEN_KEEPALIVE int ravitolReportInFolder(const char* name, int size) {
    return ravitol::isReportInFolder(std::string_view(name, static_cast<std::size_t>(size))) ? 1
                                                                                             : 0;
}

// The names come as one block of bytes, each ended by a NUL: reports, and
// folders, which the host lists. The host serves each report's bytes when
// the table opens it by name. The CSV goes to standard output, a row at a
// time. Returns 1 when a row has a problem, 0 when none has, -1 when the
// table could not be written.
EMSCRIPTEN_KEEPALIVE int ravitolTable(const char* packedNames, int size) {
    ravitol::discardStandardInput();
    try {
        const std::vector<std::string> names = ravitol::web::splitPacked(packedNames, size);
        return ravitol::writeTable(names) == ravitol::TableOutcome::everyRowAdvised ? 0 : 1;
    } catch (const ravitol::RunError&) {
        return -1;
    }
}

}  // extern "C"
