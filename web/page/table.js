// Several reports: the CSV `ravitol --table` writes for them, made by the
// module, shown as a table sortable by any column, and offered for download
// byte for byte. A report's name shows its full advice.
/* global RavitolWords */
/* exported RavitolTable */
const RavitolTable = (() => {
    "use strict";

    const $ = (id) => document.getElementById(id);
    const { grouped, element } = RavitolWords;
    const decoder = new TextDecoder();
    const DOWNLOAD_NAME = "ravitol-table.csv";
    let csv = new Uint8Array(0);
    let columns = [];
    // The columns' headings in words, from the program; a column it does
    // not name is shown by its name in the CSV.
    let headings = {};
    let rows = [];
    let sorted = { column: -1, descending: false };
    let pick = () => {};
    let selected = -1;

    // The fields of each record of a CSV as RFC 4180 writes it: a quoted
    // field holds commas, line ends and doubled quotes.
    function records(text) {
        const all = [];
        let record = [];
        let field = "";
        let quoted = false;
        for (let i = 0; i < text.length; ++i) {
            const c = text[i];
            if (quoted) {
                if (c === '"' && text[i + 1] === '"') {
                    field += '"';
                    ++i;
                } else if (c === '"') {
                    quoted = false;
                } else {
                    field += c;
                }
            } else if (c === '"') {
                quoted = true;
            } else if (c === ",") {
                record.push(field);
                field = "";
            } else if (c === "\r" && text[i + 1] === "\n") {
                record.push(field);
                all.push(record);
                record = [];
                field = "";
                ++i;
            } else {
                field += c;
            }
        }
        return all;
    }

    const isNumber = (field) => field !== "" && Array.from(field).every((c) => c >= "0" && c <= "9");

    // Sorts by a column: numbers as numbers, words as words, empty fields
    // last either way; rows that are alike keep the order of the reports.
    function compare(column, descending) {
        return (a, b) => {
            const [x, y] = [a.fields[column], b.fields[column]];
            if ((x === "") !== (y === "")) {
                return x === "" ? 1 : -1;
            }
            const order = isNumber(x) && isNumber(y) ? Number(x) - Number(y) : x.localeCompare(y);
            return (descending ? -order : order) || a.index - b.index;
        };
    }

    function cell(field, column, row) {
        if (columns[column] === "report") {
            // Files of one name (from two folders, say) are told apart by
            // their place among them.
            const twins = rows.filter((other) => other.fields[column] === field);
            const place = twins.length > 1 ? [element("span", { class: "twin" }, " (" + (twins.indexOf(row) + 1) + " of " + twins.length + ")")] : [];
            return element("th", { scope: "row" }, element("button", { type: "button", class: "link" }, field), ...place);
        }
        return element("td", isNumber(field) ? { class: "number" } : {}, isNumber(field) ? grouped(field) : field);
    }

    // A row's cells. A problem takes in the empty cells before it, so
    // that its words have room where the row has nothing else to say.
    function cells(row) {
        const problem = columns.indexOf("problem");
        const made = (field, column) => cell(field, column, row);
        if (!row.problem || problem !== columns.length - 1) {
            return row.fields.map(made);
        }
        let first = problem;
        while (first > 1 && row.fields[first - 1] === "") {
            first -= 1;
        }
        return row.fields
            .slice(0, first)
            .map(made)
            .concat([element("td", { class: "problem-words", colspan: String(problem - first + 1) }, row.fields[problem])]);
    }

    function render() {
        const head = $("reports").querySelector("thead tr");
        head.replaceChildren(
            ...columns.map((name, column) => {
                const sorting = sorted.column === column;
                const heading = element(
                    "th",
                    { scope: "col", "aria-sort": sorting ? (sorted.descending ? "descending" : "ascending") : "none" },
                    element(
                        "button",
                        { type: "button", class: "sort", "data-column": String(column), title: "Sort by " + (headings[name] || name.replaceAll("_", " ")) },
                        headings[name] || name.replaceAll("_", " "),
                        element("span", { class: "arrow", "aria-hidden": "true" }, sorting ? (sorted.descending ? " ▼" : " ▲") : "")
                    )
                );
                return heading;
            })
        );
        const shown = sorted.column < 0 ? rows : rows.slice().sort(compare(sorted.column, sorted.descending));
        $("reports")
            .querySelector("tbody")
            .replaceChildren(
                ...shown.map((row) =>
                    element(
                        "tr",
                        {
                            "data-index": String(row.index),
                            class: (row.problem ? "problem" : "") + (row.index === selected ? " selected" : ""),
                        },
                        ...cells(row)
                    )
                )
            );
    }

    // table: the module's { csv, headings }; reportFor(name): the
    // report ({ name, bytes }) a row of that name was made from, asked once
    // for each row in order; onPick(report): a report's name chosen.
    function show(table, reportFor, onPick) {
        csv = table.csv;
        headings = table.headings;
        pick = onPick;
        const [header, ...body] = records(decoder.decode(csv));
        columns = header;
        const problem = columns.indexOf("problem");
        rows = body.map((fields, index) => ({ fields, index, report: reportFor(fields[0]), problem: fields[problem] !== "" }));
        sorted = { column: -1, descending: false };
        selected = -1;
        render();
        $("table-title").textContent = rows.length + " reports";
        const problems = rows.filter((row) => row.problem).length;
        $("table-summary").textContent =
            problems === 0
                ? "Every report has its advice."
                : problems + (problems === 1 ? " report has" : " reports have") + " no advice: the problem column says why.";
        return $("table-summary").textContent;
    }

    function select(index) {
        selected = index;
        $("reports")
            .querySelectorAll("tbody tr")
            .forEach((row) => row.classList.toggle("selected", row.dataset.index === String(index)));
    }

    $("reports").addEventListener("click", (event) => {
        const sort = event.target.closest("button.sort");
        if (sort) {
            const column = Number(sort.dataset.column);
            sorted = { column, descending: sorted.column === column && !sorted.descending };
            render();
            $("reports").querySelector(`button.sort[data-column="${column}"]`).focus();
            return;
        }
        // Only the name opens a report: a click on a figure, to read or
        // select it, leaves the table as it is.
        const name = event.target.closest("button.link");
        if (name) {
            const chosen = rows[Number(name.closest("tr").dataset.index)];
            select(chosen.index);
            pick(chosen.report);
        }
    });

    // The name of the report last opened takes the focus, with the table
    // as it was.
    function focusSelected() {
        const name = $("reports").querySelector(`tr[data-index="${selected}"] button.link`);
        if (name) {
            name.focus({ preventScroll: true });
        }
    }

    $("table-download").addEventListener("click", () => {
        const link = document.createElement("a");
        link.href = URL.createObjectURL(new Blob([csv], { type: "text/csv" }));
        link.download = DOWNLOAD_NAME;
        link.click();
        setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    });

    return { show, focusSelected };
})();
