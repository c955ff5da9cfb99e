// Keyboard entry of the figures and the report scanner. The scanner makes one
// forward pass over the report: five searches in a fixed order, each picking
// up at the line after the one where the last succeeded.
#include "acquire.hpp"

#include "textio/textio.hpp"

#include <array>

namespace ravitol {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Figures hold at 4294967295 rather than wrapping: a wrapped figure would
// describe a far smaller server and the advice would be plainly wrong.
std::uint32_t appendDigit(std::uint32_t value, char digit) {
    std::uint64_t next = std::uint64_t{value} * 10 + static_cast<std::uint64_t>(digit - '0');
    return next > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(next);
}

// Every character of the typed line but its digits is dropped, wherever it
// stands: "1,048,576 bytes" is 1048576.
std::string readFigure() {
    std::string digits;
    for (char c : keyboard().readLine()) {
        if (isDigit(c)) {
            digits += c;
        }
    }
    return digits;
}

constexpr std::size_t NAME_MAX_LENGTH = 255;

constexpr std::string_view OPEN_FAILED = "Could not open inputfile: ";
constexpr std::string_view DS_PROMPT = "DS FootPrint : ";
constexpr std::string_view SUMMARY_KEY = "Logical Memory Summary Information";
constexpr std::string_view DS_KEY = " DS.NLM";
// The end of the word ("Bytes", "bytes") that follows the module's size.
constexpr std::string_view SIZE_WORD_END = "ytes";

// How a search takes its figure from the line it finds.
enum class FigureRule {
    firstNumber,  // the number rule: the line's first digit run
    dsModule,     // the number before "ytes" on a DS.NLM line, or the DS prompt
};

enum class ProgressLine { always, onlyWhenFound };

struct Search {
    std::string_view key;
    std::uint32_t MemoryFigures::*figure;
    std::string_view progress;
    ProgressLine progressLine;
    FigureRule rule;
    std::string_view figureName;
};

// The keys must stand in the report in this order, each exactly as written.
constexpr std::array<Search, 5> SEARCHES{{
    {.key = "| NLM/VM Memory     :",
     .figure = &MemoryFigures::nlmFootprint,
     .progress = " NLM Memory = ",
     .progressLine = ProgressLine::always,
     .rule = FigureRule::firstNumber,
     .figureName = "NLM footprint"},
    {.key = "| High Water Mark   :",
     .figure = &MemoryFigures::nlmHighWater,
     .progress = " NLMHWM Memory = ",
     .progressLine = ProgressLine::always,
     .rule = FigureRule::firstNumber,
     .figureName = "NLM high water mark"},
    {.key = DS_KEY,
     .figure = &MemoryFigures::dsFootprint,
     .progress = "DS Memory = ",
     .progressLine = ProgressLine::always,
     .rule = FigureRule::dsModule,
     .figureName = "DS footprint"},
    {.key = "Original:",
     .figure = &MemoryFigures::physMemory,
     .progress = "Phys Memory = ",
     .progressLine = ProgressLine::onlyWhenFound,
     .rule = FigureRule::firstNumber,
     .figureName = "physical memory"},
    {.key = "User Space High Water Mark",
     .figure = &MemoryFigures::uas,
     .progress = "UAS Memory = ",
     .progressLine = ProgressLine::onlyWhenFound,
     .rule = FigureRule::firstNumber,
     .figureName = "user address space"},
}};

// The module's size is the number written just before the word ending in
// "ytes" ("Bytes", "bytes"), not the first number of the line. The search
// for "ytes" ends at a NUL byte while the key is looked for in the whole
// line: a kept quirk (README, Known limits), so that a report gives the same
// figure it always gave.
bool takeDsNumber(std::string_view line, std::uint32_t& target) {
    std::size_t y = line.find(SIZE_WORD_END);
    if (y == std::string_view::npos || line.substr(0, y).find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t start = y;  // one past the character looked at
    while (start > 0 && !isDigit(line[start - 1])) {
        --start;
    }
    if (start == 0) {
        return false;
    }
    while (start > 0 && (isDigit(line[start - 1]) || line[start - 1] == ',')) {
        --start;
    }
    // The run may begin with commas; the number rule skips them and takes
    // the digits that follow.
    std::string_view run = line.substr(start);
    return takeNumber(run, target);
}

class ReportScanner {
public:
    explicit ReportScanner(std::size_t blockSize) : reader_(blockSize) {}

    bool openReport(const std::string& name) { return reader_.openFile(name); }
    void closeReport() { reader_.close(); }
    const std::string& whyNotOpened() const { return reader_.whyNotOpened(); }

    bool findKeyValue(std::string_view key, std::uint32_t& target) {
        const std::array keys{ReportKey{.text = key, .needs = ReportKey::Needs::aDigit}};
        while (std::optional<TextReader::KeyLine> line = reader_.nextLineWith(keys)) {
            if (takeNumber(line->text, target)) {
                return true;
            }
        }
        return false;
    }

    bool findDsFootprint(std::uint32_t& target) {
        // The summary key comes first: a line that holds both asks.
        constexpr std::array keys{
            ReportKey{.text = SUMMARY_KEY},
            ReportKey{
                .text = DS_KEY, .needs = ReportKey::Needs::text, .neededText = SIZE_WORD_END}};
        while (std::optional<TextReader::KeyLine> line = reader_.nextLineWith(keys)) {
            if (keys[line->key].text == SUMMARY_KEY) {
                // The report has reached its memory summary without a DS.NLM
                // line to read the footprint from: ask for it.
                console().prompt(DS_PROMPT);
                target = keyboard().readUnsignedToken();
                return true;
            }
            if (takeDsNumber(line->text, target)) {
                return true;
            }
        }
        return false;
    }

private:
    TextReader reader_;
};

std::string describeSearch(const Search& search) {
    std::string text = "no \"" + std::string(search.key) + "\" line with a number";
    if (search.rule == FigureRule::dsModule) {
        text += " before \"" + std::string(SIZE_WORD_END) + "\", nor a \"" +
                std::string(SUMMARY_KEY) + "\" line";
    }
    return text + " (" + std::string(search.figureName) + ")";
}

void reportOpenFailure(std::string_view shownName, std::string_view subject,
                       std::string_view problem) {
    console().write(OPEN_FAILED);
    console().write(shownName);
    console().writeLine();
    reportError(subject, problem);
}

}  // namespace

bool takeNumber(std::string_view& line, std::uint32_t& target) {
    while (!line.empty() && !isDigit(line.front())) {
        line.remove_prefix(1);
    }
    if (line.empty()) {
        return false;
    }
    target = static_cast<std::uint32_t>(line.front() - '0');
    for (;;) {
        line.remove_prefix(1);
        if (line.empty()) {
            // Only a number followed by a blank counts: one that ends its
            // line does not, however short the line. A kept quirk of the
            // report format (README, Known limits).
            return false;
        }
        char c = line.front();
        // Only a blank ends a number, so thousands separators and even a
        // tab are passed over.
        if (c == ' ') {
            return true;
        }
        if (isDigit(c)) {
            target = appendDigit(target, c);
        }
    }
}

std::uint32_t digitsToUnsigned(std::string_view digits) {
    std::uint32_t value = 0;
    for (char c : digits) {
        value = appendDigit(value, c);
    }
    return value;
}

void enterFiguresInteractively(MemoryFigures& figures) {
    for (const FigureLabel& entry : FIGURE_LABELS) {
        console().prompt(entry.label);
        figures.*entry.figure = digitsToUnsigned(readFigure());
    }
}

bool scanReport(const std::string& name, MemoryFigures& figures, std::size_t blockSize) {
    const std::string cutName = firstCharacters(name, NAME_MAX_LENGTH);
    const std::string shownName = nameForConsole(cutName);
    const std::string subject = name.empty() ? "standard input" : shownName;
    // A longer name is never cut and opened: the cut name may be another
    // file's.
    if (cutName.size() < name.size()) {
        reportOpenFailure(shownName, subject, "name longer than 255 characters");
        return false;
    }
    ReportScanner scanner(blockSize);
    if (!scanner.openReport(name)) {
        reportOpenFailure(shownName, subject, "cannot open: " + scanner.whyNotOpened());
        scanner.closeReport();
        return false;
    }
    bool allFound = true;
    for (const Search& search : SEARCHES) {
        std::uint32_t& target = figures.*search.figure;
        bool found = search.rule == FigureRule::dsModule ? scanner.findDsFootprint(target)
                                                         : scanner.findKeyValue(search.key, target);
        if (found || search.progressLine == ProgressLine::always) {
            console().write(search.progress);
            console().writeUnsigned(target);
            console().writeLine();
        }
        if (!found) {
            reportError(subject, describeSearch(search));
            figures.lackedFigure = search.figureName;
            allFound = false;
            break;
        }
    }
    scanner.closeReport();
    return allFound;
}

}  // namespace ravitol
