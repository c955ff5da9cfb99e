// The line reader on arbitrary bytes, under the report and keyboard rules,
// and the key-line search against reading every line.
#include "harness.hpp"
#include "model.hpp"

#include <array>
#include <cstdlib>

namespace {

// Keys short enough that the fuzzer meets them often, and two of the
// report's own.
constexpr std::array<std::string_view, 2> KEYS{"ab", " DS.NLM"};
constexpr std::array<std::string_view, 1> KEY{"| NLM/VM Memory     :"};

void checkKeyLines(const std::string& name, std::size_t blockSize,
                   const std::vector<std::string>& lines, std::span<const std::string_view> keys) {
    ravitol::TextReader report(blockSize);
    if (!report.openFile(name)) {
        std::abort();
    }
    for (const std::string& line : lines) {
        bool holdsKey = false;
        for (std::string_view key : keys) {
            holdsKey = holdsKey || line.find(key) != std::string::npos;
        }
        if (holdsKey) {
            std::optional<std::string_view> found = report.nextLineWith(keys);
            if (!found || *found != line) {
                std::abort();
            }
        }
    }
    if (report.nextLineWith(keys).has_value()) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes = harness::bytesOf(data, size);
    const std::size_t blockSize = harness::takeBlockSize(bytes, ravitol::FILE_BLOCK_SIZE);
    const std::string& name = harness::scratchFile(bytes);
    const std::string text = model::decode(bytes);
    const std::vector<std::string> lines = model::reportLines(text);

    ravitol::TextReader report(blockSize);
    if (!report.openFile(name)) {
        std::abort();
    }
    for (const std::string& expected : lines) {
        if (report.atEnd() || report.readLine() != expected) {
            std::abort();
        }
    }
    if (!report.atEnd() || !report.readLine().empty()) {
        std::abort();
    }
    report.close();

    checkKeyLines(name, blockSize, lines, KEYS);
    checkKeyLines(name, blockSize, lines, KEY);

    ravitol::KeyboardReader typed(name, blockSize);
    model::Keyboard keyboard{text};
    while (keyboard.i < text.size()) {
        if (typed.atEnd() || typed.readLine() != keyboard.readLine()) {
            std::abort();
        }
    }
    if (!typed.atEnd() || !typed.readLine().empty()) {
        std::abort();
    }
    return 0;
}
