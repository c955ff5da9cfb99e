// How an input's characters are written: its first bytes may be a
// byte-order mark, and UTF-16 is turned into the single-byte characters the
// line rules work with.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace ravitol {

class Decoder {
public:
    // Reads raw bytes into `into`: the count, 0 once the input has ended.
    using RawRead = std::function<std::size_t(char* into, std::size_t size)>;

    // Puts up to `room` characters into `into`; 0 only when finished() or
    // when the bytes read make no character yet.
    std::size_t decode(char* into, std::size_t room, const RawRead& read);

    // The input has ended and every byte read has been handed out.
    bool finished() const { return ended_ && held_.empty(); }

    // Whether the characters handed out are the input's bytes, but for a
    // UTF-8 byte-order mark at the start, which passedMark() gives.
    bool handsOutBytes() const { return encoding_ == Encoding::singleByte; }
    std::string_view passedMark() const { return passedMark_; }

private:
    enum class Encoding { undecided, singleByte, utf16le, utf16be };

    std::size_t readRaw(const RawRead& read, char* into, std::size_t size);
    void decideEncoding(const RawRead& read);
    std::size_t decodeUtf16(char* into, std::size_t room, const RawRead& read);

    Encoding encoding_ = Encoding::undecided;
    bool ended_ = false;
    std::string held_;  // bytes read but not yet handed out
    bool afterHighSurrogate_ = false;
    std::string_view passedMark_;
};

}  // namespace ravitol
