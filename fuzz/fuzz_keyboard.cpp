// Keyboard entry of the five figures, on arbitrary bytes as standard input.
#include "acquire/acquire.hpp"
#include "harness.hpp"
#include "unit/model.hpp"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    harness::silenceStandardOutput();
    std::string_view bytes = harness::bytesOf(data, size);
    // The first byte is taken off as the block size, so only the bytes after it are typed.
    const std::size_t blockSize = harness::takeBlockSize(bytes, ravitol::STDIN_BLOCK_SIZE);
    harness::setStandardInput(bytes, blockSize);

    ravitol::MemoryFigures figures;
    bool refused = false;
    try {
        ravitol::enterFiguresInteractively(figures);
    } catch (const ravitol::RunError&) {
        refused = true;
    }

    // The model reads the same bytes line by line. For each figure it expects the value built from
    // that line's digits, in order.
    const std::string typed = model::decode(bytes);
    model::Keyboard keyboard{typed};
    for (const ravitol::FigureLabel& entry : ravitol::FIGURE_LABELS) {
        std::uint32_t expected = 0;
        for (char c : keyboard.readLine()) {
            if (model::isDigit(c)) {
                expected = model::appendDigit(expected, c);
            }
        }
        // Once the model refuses a line, no later figure is compared. Whether the program also
        // refused is checked after the loop.
        if (keyboard.refused) {
            break;
        }
        if (figures.*entry.figure != expected) {
            std::abort();
        }
    }
    if (refused != keyboard.refused) {
        std::abort();
    }
    return 0;
}
