// Keyboard entry of the figures and the report scanner. The scanner makes one
// forward pass over the report: five searches in a fixed order, each picking
// up at the line after the one where the last succeeded.
#include "acquire.hpp"

#include "number.hpp"
#include "reader/reader.hpp"
#include "textio/textio.hpp"

#include <array>

namespace ravitol {

namespace {

constexpr std::string_view OPEN_FAILED = "Could not open inputfile: ";
constexpr std::string_view DS_PROMPT = "DS FootPrint : ";
constexpr std::string_view SUMMARY_KEY = "Logical Memory Summary Information";
constexpr std::string_view DS_KEY = " DS.NLM";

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

// A line of these shows a report, if one that lacks a figure.
constexpr std::array<ReportKey, SEARCHES.size() + 1> REPORT_LINES{{
    {.text = SEARCHES[0].key},
    {.text = SEARCHES[1].key},
    {.text = SEARCHES[2].key},
    {.text = SEARCHES[3].key},
    {.text = SEARCHES[4].key},
    {.text = SUMMARY_KEY},
}};

class ReportScanner {
public:
    explicit ReportScanner(std::size_t blockSize) : reader_(blockSize) {}

    bool openReport(const std::string& name) { return reader_.openFile(name); }
    void closeReport() { reader_.close(); }
    const std::string& whyNotOpened() const { return reader_.whyNotOpened(); }
    bool dsNotInReport() const { return dsNotInReport_; }
    TextReader::Content contentSoFar() const { return reader_.contentSoFar(); }
    std::uint64_t bytesSoFar() const { return reader_.bytesSoFar(); }

    bool findKeyValue(std::string_view key, std::uint32_t& target) {
        const std::array keys{ReportKey{.text = key, .needs = ReportKey::Needs::aDigit}};
        while (std::optional<TextReader::KeyLine> line = reader_.nextLineWith(keys)) {
            if (takeNumber(line->text, target)) {
                return true;
            }
        }
        return false;
    }

    bool findDsFootprint(std::uint32_t& target, ScanVoice voice) {
        // The summary key comes first: a line that holds both asks.
        constexpr std::array keys{
            ReportKey{.text = SUMMARY_KEY},
            ReportKey{
                .text = DS_KEY, .needs = ReportKey::Needs::text, .neededText = SIZE_WORD_END}};
        while (std::optional<TextReader::KeyLine> line = reader_.nextLineWith(keys)) {
            if (keys[line->key].text == SUMMARY_KEY) {
                // The report has reached its memory summary without a DS.NLM
                // line to read the footprint from: ask for it, unless no one
                // is there to answer.
                if (voice != ScanVoice::console) {
                    dsNotInReport_ = true;
                    return false;
                }
                console().prompt(DS_PROMPT);
                target = parseUnsignedToken(readTypedToken());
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
    bool dsNotInReport_ = false;
};

constexpr std::string_view DS_NOT_IN_REPORT =
    "the DS footprint is not in the report: no \" DS.NLM\" line with a number before "
    "\"Logical Memory Summary Information\"";

// A scan that finds not even the first key has read the whole input: what
// that input was says more than the key it lacks.
constexpr std::string_view NOTHING_TO_READ = "empty, so not a report";
constexpr std::string_view NOT_TEXT = "not text (it holds NUL bytes), so not a report";
constexpr std::string_view TEXT_WITHOUT_REPORT =
    "text, but no line of a segment statistics report in it";

std::size_t labelIndex(std::uint32_t MemoryFigures::*figure) {
    std::size_t i = 0;
    while (FIGURE_LABELS[i].figure != figure) {
        ++i;
    }
    return i;
}

std::string describeSearch(const Search& search) {
    std::string text = "no \"" + std::string(search.key) + "\" line with a number";
    if (search.rule == FigureRule::dsModule) {
        text += " before \"" + std::string(SIZE_WORD_END) + "\", nor a \"" +
                std::string(SUMMARY_KEY) + "\" line";
    }
    return text + " (" + std::string(search.figureName) + ")";
}

// A quiet scan keeps its failure for its caller; a console run prints it.
void reportFailure(ScanVoice voice, std::string_view subject, std::string_view problem,
                   ScanResult& result) {
    result.problem = problem;
    if (voice != ScanVoice::quiet) {
        reportError(subject, problem);
    }
}

void reportOpenFailure(ScanVoice voice, std::string_view shownName, std::string_view subject,
                       std::string_view problem, ScanResult& result) {
    if (voice == ScanVoice::console) {
        console().write(OPEN_FAILED);
        console().write(shownName);
        console().writeLine();
    }
    reportFailure(voice, subject, problem, result);
}

// A text no larger than this that lacks the first key is read again to see
// whether it is a report at all; a larger one is rarely anything else, and
// is not read twice.
constexpr std::uint64_t READ_AGAIN_AT_MOST = 64 * 1024;

// Whether the named file, read again, holds no line of a report at all. Only
// a scan that has failed asks, so a report pays nothing for it; standard
// input cannot be read again, nor a file gone or held meanwhile, and those
// are never said to hold none.
bool holdsNoReportLine(const std::string& name) {
    if (name.empty()) {
        return false;
    }
    TextReader reader;
    if (!reader.openFile(name)) {
        return false;
    }
    const bool none = !reader.nextLineWith(REPORT_LINES).has_value();
    reader.close();
    return none;
}

// Why a scan that found not even the first key read no report at all, or
// nothing when the input may be a report that lacks that line. Closes the
// report.
std::string_view whyNotAReport(ReportScanner& scanner, const std::string& name) {
    const TextReader::Content content = scanner.contentSoFar();
    const bool small = scanner.bytesSoFar() <= READ_AGAIN_AT_MOST;
    scanner.closeReport();
    if (content == TextReader::Content::nothing) {
        return NOTHING_TO_READ;
    }
    if (content == TextReader::Content::notText) {
        return NOT_TEXT;
    }
    if (small && holdsNoReportLine(name)) {
        return TEXT_WITHOUT_REPORT;
    }
    return {};
}

}  // namespace

void enterFiguresInteractively(MemoryFigures& figures, ScanVoice voice) {
    for (const FigureLabel& entry : FIGURE_LABELS) {
        if (voice == ScanVoice::console) {
            console().prompt(entry.label);
        } else {
            promptOnStandardError(entry.label);
        }
        figures.*entry.figure = typedFigure(readTypedLine());
    }
}

bool scanReport(const std::string& name, MemoryFigures& figures, std::size_t blockSize) {
    return scanReport(name, figures, ScanVoice::console, blockSize).allFound;
}

ScanResult scanReport(const std::string& name, MemoryFigures& figures, ScanVoice voice,
                      std::size_t blockSize) {
    ScanResult result;
    const std::string cutName = firstCharacters(name, NAME_MAX_LENGTH);
    const std::string shownName = nameForConsole(cutName);
    const std::string subject = name.empty() ? std::string(STANDARD_INPUT) : shownName;
    // A longer name is never cut and opened: the cut name may be another
    // file's.
    if (cutName.size() < name.size()) {
        reportOpenFailure(voice, shownName, subject, NAME_TOO_LONG, result);
        return result;
    }
    ReportScanner scanner(blockSize);
    if (!scanner.openReport(name)) {
        reportOpenFailure(voice, shownName, subject,
                          std::string(CANNOT_OPEN) + scanner.whyNotOpened(), result);
        scanner.closeReport();
        return result;
    }
    result.allFound = true;
    try {
        for (const Search& search : SEARCHES) {
            std::uint32_t& target = figures.*search.figure;
            bool found = search.rule == FigureRule::dsModule
                             ? scanner.findDsFootprint(target, voice)
                             : scanner.findKeyValue(search.key, target);
            if (voice == ScanVoice::console &&
                (found || search.progressLine == ProgressLine::always)) {
                console().write(search.progress);
                console().writeUnsigned(target);
                console().writeLine();
            }
            if (!found) {
                result.lackedFigure = search.figureName;
                std::string problem = scanner.dsNotInReport() ? std::string(DS_NOT_IN_REPORT)
                                                              : describeSearch(search);
                if (&search == &SEARCHES.front()) {
                    const std::string_view notAReport = whyNotAReport(scanner, name);
                    if (!notAReport.empty()) {
                        problem = notAReport;
                        result.notAReport = true;
                    }
                }
                reportFailure(voice, subject, problem, result);
                result.allFound = false;
                break;
            }
            result.found[labelIndex(search.figure)] = true;
        }
    } catch (const RunError& error) {
        // A read that fails ends a single run; one report of many is only
        // that report's problem.
        if (voice != ScanVoice::quiet) {
            throw;
        }
        result.problem = error.problem();
        result.allFound = false;
    }
    scanner.closeReport();
    return result;
}

}  // namespace ravitol
