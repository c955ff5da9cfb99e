// The module's table export: the CSV that `ravitol --table` writes, for
// reports that the page holds, named as the page knows them.
#include "reader/reader.hpp"
#include "table/table.hpp"
#include "textio/textio.hpp"

#include "module_io.hpp"

#include <emscripten/emscripten.h>

#include <string>

extern "C" {

// The names come as one block of bytes, each ended by a NUL; the host serves
// each report's bytes when the scan opens it by name. The CSV goes to
// standard output, a row at a time. Returns the number of rows without
// advice, or -1 when the table could not be written.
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

EMSCRIPTEN_KEEPALIVE int ravitolTable(const char* packedNames, int size) {
    ravitol::discardStandardInput();
    int problems = 0;
    try {
        ravitol::console().write(ravitol::tableHeader());
        ravitol::console().flush();
        for (const std::string& name : ravitol::web::splitPacked(packedNames, size)) {
            const ravitol::TableRow row = ravitol::makeTableRow(name);
            ravitol::console().write(row.text);
            ravitol::console().flush();
            problems += row.hasProblem ? 1 : 0;
        }
    } catch (const ravitol::RunError&) {
        return -1;
    }
    return problems;
}

}  // extern "C"
