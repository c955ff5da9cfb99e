// The input: a file or standard input, read ahead in blocks into a buffer,
// and the line ends and offsets that both the report's and the keyboard's
// line rules work with.
#pragma once

#include "encoding.hpp"
#include "search.hpp"
#include "textio/platform.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ravitol {

// The kernel's copy of a file's pages into memory slows down, on some
// processors threefold, where each byte lands a few bytes (1 to 31 were
// measured) past its place in the file's page: malloc's 16 bytes did it.
// Memory lined up with the file to the cache line is never off by so few.
inline constexpr std::size_t READ_ALIGNMENT = 64;

// Read-ahead memory whose first byte starts a cache line.
class ReadBuffer {
public:
    explicit ReadBuffer(std::size_t size) { assign(size); }
    void assign(std::size_t size) {
        // Not cleared (new char[], not make_unique): the pages of a large
        // buffer that a small input never reaches are then never touched, and
        // cost neither time nor memory.
        storage_.reset(new char[size + READ_ALIGNMENT - 1]);
        const auto address = reinterpret_cast<std::uintptr_t>(storage_.get());
        data_ = storage_.get() + (-address & (READ_ALIGNMENT - 1));
        size_ = size;
    }
    char* data() { return data_; }
    const char* data() const { return data_; }
    std::size_t size() const { return size_; }
    char operator[](std::size_t i) const { return data_[i]; }

private:
    std::unique_ptr<char[]> storage_;
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

class ByteSource {
public:
    // Reads up to `size` bytes: the count, 0 at the end of the input, or -1
    // with `why` set on a failure.
    using ReadSome = std::function<std::ptrdiff_t(char* into, std::size_t size, std::string& why)>;

    // `shownName` names the input in messages; `owned`, when given, is
    // closed with the source.
    ByteSource(std::string shownName, std::size_t blockSize, ReadSome readSome,
               platform::Handle owned = platform::NO_HANDLE);
    ~ByteSource();
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    // The named file, opened for this process alone and read in blocks;
    // nothing, with `why` set, when it cannot be.
    static std::unique_ptr<ByteSource> open(const std::string& name, std::size_t blockSize,
                                            std::string& why);

    const std::string& name() const { return name_; }

    // Forgets what has been read ahead and whether the input has ended;
    // later reads take blocks of the given size.
    void restart(std::size_t blockSize);

    // Reads more bytes behind the unread ones. False when none were added:
    // the input has ended, or the buffer is full of unread bytes. Throws
    // RunError when a read fails.
    bool fill();
    bool available() { return pos_ < end_ || fill(); }

    // The unread bytes in the buffer, and moving past them.
    std::string_view unread() const { return {buffer_.data() + pos_, end_ - pos_}; }
    char next() const { return buffer_[pos_]; }
    void skip(std::size_t count = 1) { pos_ += count; }
    void moveTo(const char* p) { pos_ = static_cast<std::size_t>(p - buffer_.data()); }
    std::uint64_t offset() const { return base_ + pos_; }
    // How the bytes read were decoded (see Decoder).
    const Decoder& decoder() const { return decoder_; }
    // The bytes the input has given so far, after decoding.
    std::uint64_t bytesRead() const { return base_ + end_; }
    // Whether the start of the input holds a NUL byte, as a file that is not
    // text does.
    bool startsLikeBinary() const { return nulAtStart_; }
    Window window() const { return {buffer_.data(), end_, base_, block_}; }

    // Called with a CR or LF as the next byte.
    void consumeLineEnd() { pendingLf_ = buffer_[pos_++] == '\r'; }
    // Moves to a line start just after a line end: when that was a CR, an
    // LF that follows it still belongs to it.
    void startLineAfterLineEnd(const char* lineStart) {
        moveTo(lineStart);
        pendingLf_ = lineStart[-1] == '\r';
    }
    // Drops the LF of a CR LF line end. It is looked at only when the next
    // byte is needed, so that a CR typed at a terminal never waits for
    // another keystroke.
    void resolvePendingLf();

private:
    std::size_t readRaw(char* into, std::size_t size);

    std::string name_;
    ReadSome readSome_;
    platform::Handle owned_;
    ReadBuffer buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::uint64_t base_ = 0;   // the input offset of buffer_[0]
    std::uint64_t block_ = 0;  // counts the refills
    bool pendingLf_ = false;
    bool nulAtStart_ = false;
    Decoder decoder_;
};

// Standard input, one source for the whole run, so that a report read from
// it and the keyboard share what has been read ahead.
ByteSource& standardInputSource();

}  // namespace ravitol
