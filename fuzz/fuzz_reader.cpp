// The line reader on arbitrary bytes, under the report and keyboard rules,
// and the key-line search against reading every line.
#include "harness.hpp"
#include "reader/keyboard.hpp"
#include "unit/model.hpp"

#include <array>
#include <cstdlib>

namespace {

// Keys short enough that the fuzzer meets them often, two of the report's
// own, and each kind of need.
constexpr std::array<ravitol::ReportKey, 2> KEYS{
    ravitol::ReportKey{.text = "ab"},
    ravitol::ReportKey{
        .text = " DS.NLM", .needs = ravitol::ReportKey::Needs::text, .neededText = "ytes"}};
// This single key gets a search of its own, so the search is tried with one key as well as with
// two.
constexpr std::array<ravitol::ReportKey, 1> KEY{
    ravitol::ReportKey{.text = "| NLM", .needs = ravitol::ReportKey::Needs::aDigit}};

void checkKeyLines(const std::string& name, std::size_t blockSize,
                   const std::vector<std::string>& lines,
                   std::span<const ravitol::ReportKey> keys) {
    // A fresh reader opens the file again, because the caller closed its own reader after the line
    // check.
    ravitol::TextReader report(blockSize);
    if (!report.openFile(name)) {
        std::abort();
    }
    for (const std::string& line : lines) {
        std::size_t firstKey = 0;
        // firstKey is the first key in list order that the model finds in the line, so an earlier
        // key wins a line that holds several. Lines holding none are skipped, and the search must
        // return the next holding line with exactly that index.
        while (firstKey < keys.size() && !model::holds(line, keys[firstKey])) {
            ++firstKey;
        }
        if (firstKey < keys.size()) {
            std::optional<ravitol::TextReader::KeyLine> found = report.nextLineWith(keys);
            if (!found || found->text != line || found->key != firstKey) {
                std::abort();
            }
        }
    }
    // After the last holding line, no further line may match.
    if (report.nextLineWith(keys).has_value()) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes = harness::bytesOf(data, size);
    // The first byte becomes the block size. The rest goes both to the scratch file and to the
    // model.
    const std::size_t blockSize = harness::takeBlockSize(bytes, ravitol::FILE_BLOCK_SIZE);
    const std::string& name = harness::scratchFile(bytes);
    const std::string text = model::decode(bytes);
    const std::vector<std::string> lines = model::reportLines(text);

    ravitol::TextReader report(blockSize);
    if (!report.openFile(name)) {
        std::abort();
    }
    // Each line the model cuts must come back from readLine in the same order, and the reader must
    // not be at its end before any of them.
    for (const std::string& expected : lines) {
        if (report.atEnd() || report.readLine() != expected) {
            std::abort();
        }
    }
    // Past the last line, the reader must report its end, and one more readLine must give an empty
    // string.
    if (!report.atEnd() || !report.readLine().empty()) {
        std::abort();
    }
    // The reader is closed here because checkKeyLines opens the same file in readers of its own.
    report.close();

    checkKeyLines(name, blockSize, lines, KEYS);
    checkKeyLines(name, blockSize, lines, KEY);

    std::string why;
    const std::unique_ptr<ravitol::ByteSource> typedSource =
        ravitol::ByteSource::open(name, blockSize, why);
    ravitol::KeyboardReader typed(*typedSource);
    model::Keyboard keyboard{text};
    // keyboard.i is the model's position in the decoded text. While the model has bytes left, the
    // keyboard reader must not claim its end.
    while (keyboard.i < text.size()) {
        if (typed.atEnd()) {
            std::abort();
        }
        std::string line;
        bool refused = false;
        try {
            line = typed.readLine();
        } catch (const ravitol::RunError&) {
            refused = true;
        }
        const std::string expected = keyboard.readLine();
        // A refusal by only one of the two, or a different accepted line, aborts. After a refusal
        // both stop, since nothing past it is compared.
        if (refused != keyboard.refused || (!refused && line != expected)) {
            std::abort();
        }
        if (refused) {
            return 0;
        }
    }
    if (!typed.atEnd() || !typed.readLine().empty()) {
        std::abort();
    }
    return 0;
}
