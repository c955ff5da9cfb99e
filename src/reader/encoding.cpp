// Byte-order marks and UTF-16: a report saved by PowerShell or Notepad reads
// as the same characters as one saved in a single-byte code page.
#include "encoding.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace ravitol {

namespace {

// Whether the bytes seen so far could still be the start of a byte-order
// mark. Only these bytes are waited for: a line typed at a terminal that
// cannot begin a mark is handed on at once.
bool mayBeByteOrderMark(std::string_view head) {
    switch (head.size()) {
        case 0:
            return true;
        case 1:
            return head == "\xFF" || head == "\xFE" || head == "\xEF";
        case 2:
            return head == "\xEF\xBB";
        default:
            return false;
    }
}

}  // namespace

std::size_t Decoder::readRaw(const RawRead& read, char* into, std::size_t size) {
    const std::size_t count = read(into, size);
    if (count == 0) {
        ended_ = true;
    }
    return count;
}

// Reads the first bytes one small read at a time, only as long as they
// could be a byte-order mark, so a line typed at a terminal never waits for
// more keystrokes.
void Decoder::decideEncoding(const RawRead& read) {
    char head[3];
    std::size_t count = 0;
    while (!ended_ && count < sizeof head && mayBeByteOrderMark({head, count})) {
        count += readRaw(read, head + count, sizeof head - count);
    }
    std::string_view seen(head, count);
    encoding_ = Encoding::singleByte;
    if (seen.starts_with("\xFF\xFE")) {
        encoding_ = Encoding::utf16le;
        seen.remove_prefix(2);
    } else if (seen.starts_with("\xFE\xFF")) {
        encoding_ = Encoding::utf16be;
        seen.remove_prefix(2);
    } else if (seen.starts_with("\xEF\xBB\xBF")) {
        passedMark_ = "\xEF\xBB\xBF";
        seen.remove_prefix(3);
    }
    held_ = seen;
}

std::size_t Decoder::decode(char* into, std::size_t room, const RawRead& read) {
    if (encoding_ == Encoding::undecided) {
        decideEncoding(read);
    }
    if (encoding_ != Encoding::singleByte) {
        return decodeUtf16(into, room, read);
    }
    // An end typed at a terminal is not asked about again: a second read
    // would wait for more keystrokes.
    if (held_.empty()) {
        return ended_ ? 0 : readRaw(read, into, room);
    }
    const std::size_t count = std::min(room, held_.size());
    std::memcpy(into, held_.data(), count);
    held_.erase(0, count);
    return count;
}

// A UTF-16 character up to 255 is that byte; any other becomes '?', a
// surrogate pair a single '?'.
std::size_t Decoder::decodeUtf16(char* into, std::size_t room, const RawRead& read) {
    if (held_.size() < 2 && !ended_) {
        const std::size_t kept = held_.size();
        held_.resize(kept + 2 * room);
        held_.resize(kept + readRaw(read, held_.data() + kept, 2 * room));
    }
    std::size_t made = 0;
    std::size_t used = 0;
    for (; used + 1 < held_.size() && made < room; used += 2) {
        const unsigned first = static_cast<unsigned char>(held_[used]);
        const unsigned second = static_cast<unsigned char>(held_[used + 1]);
        const unsigned unit =
            encoding_ == Encoding::utf16le ? first | second << 8u : first << 8u | second;
        const bool lowSurrogate = unit >= 0xDC00 && unit <= 0xDFFF;
        if (!(lowSurrogate && afterHighSurrogate_)) {
            into[made++] = unit <= 0xFF ? static_cast<char>(unit) : '?';
        }
        afterHighSurrogate_ = unit >= 0xD800 && unit <= 0xDBFF;
    }
    held_.erase(0, used);
    if (ended_ && held_.size() == 1 && made < room) {
        into[made++] = '?';  // half a character at the very end
        held_.clear();
    }
    return made;
}

}  // namespace ravitol
