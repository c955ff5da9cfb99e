// The prompt's number: the token rules of the reader and the radix rules of
// the conversion, on arbitrary bytes typed at the keyboard.
#include "acquire/number.hpp"
#include "harness.hpp"
#include "reader/keyboard.hpp"
#include "unit/model.hpp"

#include <cstdlib>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes = harness::bytesOf(data, size);
    const std::size_t blockSize = harness::takeBlockSize(bytes, ravitol::STDIN_BLOCK_SIZE);

    // The conversion alone, on the bytes as one token.
    std::optional<std::uint32_t> expected = model::tokenValue(bytes);
    try {
        std::uint32_t value = ravitol::parseUnsignedToken(bytes);
        if (!expected || *expected != value) {
            std::abort();
        }
    } catch (const ravitol::RunError&) {
        if (expected) {
            std::abort();
        }
    }

    // Tokens read one after the other, each followed by a line.
    std::string why;
    const std::unique_ptr<ravitol::ByteSource> source =
        ravitol::ByteSource::open(harness::scratchFile(bytes), blockSize, why);
    ravitol::KeyboardReader reader(*source);
    const std::string typed = model::decode(bytes);
    model::Keyboard keyboard{typed};
    for (;;) {
        std::optional<std::string> token = keyboard.readToken();
        std::optional<std::uint32_t> value =
            token ? model::tokenValue(*token) : std::optional<std::uint32_t>();
        try {
            if (ravitol::parseUnsignedToken(reader.readToken()) != value.value()) {
                std::abort();
            }
        } catch (const ravitol::RunError&) {
            if (value) {
                std::abort();
            }
        } catch (const std::bad_optional_access&) {
            std::abort();  // the program took a number the model refuses
        }
        if (!token) {
            return 0;
        }
        std::string line;
        bool refused = false;
        try {
            line = reader.readLine();
        } catch (const ravitol::RunError&) {
            refused = true;
        }
        const std::string typedLine = keyboard.readLine();
        if (refused != keyboard.refused || (!refused && line != typedLine)) {
            std::abort();
        }
        if (refused) {
            return 0;
        }
    }
}
