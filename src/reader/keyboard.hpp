// The keyboard's line rules over any input, for the readers of standard
// input and for tests that type from a file or a script.
#pragma once

#include "input.hpp"

#include <string>
#include <string_view>

namespace ravitol {

// An input under the keyboard's rules: a line holds up to 254 characters,
// a Ctrl-Z is dropped, the end of input reads as an empty line, and a NUL
// byte refuses the input.
class KeyboardReader {
public:
    explicit KeyboardReader(ByteSource& source) : source_(source) {}

    bool atEnd();
    // The next line, without its line end; valid until the next call.
    std::string_view readLine();
    // The token typed at the DS prompt: blanks and line ends before it are
    // skipped, it ends at the next blank or control character, and the rest
    // of its line is dropped. Throws RunError when the input ends first.
    std::string_view readToken();

private:
    void skipRestOfLine();

    ByteSource& source_;
    std::string line_;
};

}  // namespace ravitol
