// The input buffer: blocks read from a file or standard input, decoded, and
// handed to the line rules.
#include "input.hpp"

#include "reader.hpp"
#include "scan_cost.hpp"
#include "textio/textio.hpp"

#include <algorithm>
#include <cstring>

namespace ravitol {

namespace {

// Text holds no NUL byte; a file that does near its start is taken for
// something else (a picture, a program), as git and diff take it.
constexpr std::uint64_t TEXT_PROBE_BYTES = 8000;

}  // namespace

ByteSource::ByteSource(std::string shownName, std::size_t blockSize, ReadSome readSome,
                       platform::Handle owned)
    : name_(std::move(shownName)),
      readSome_(std::move(readSome)),
      owned_(owned),
      buffer_(std::max<std::size_t>(blockSize, 1)) {}

ByteSource::~ByteSource() {
    if (owned_ != platform::NO_HANDLE) {
        platform::closeFile(owned_);
    }
}

std::unique_ptr<ByteSource> ByteSource::open(const std::string& name, std::size_t blockSize,
                                             std::string& why) {
    const platform::Handle handle = platform::openExclusive(name, why);
    if (handle == platform::NO_HANDLE) {
        return nullptr;
    }
    return std::make_unique<ByteSource>(
        nameForConsole(name), blockSize,
        [handle](char* into, std::size_t size, std::string& failure) {
            return platform::readSome(handle, into, size, failure);
        },
        handle);
}

void ByteSource::restart(std::size_t blockSize) {
    buffer_.assign(std::max<std::size_t>(blockSize, 1));
    pos_ = end_ = 0;
    base_ = block_ = 0;
    pendingLf_ = false;
    nulAtStart_ = false;
    decoder_ = Decoder();
}

std::size_t ByteSource::readRaw(char* into, std::size_t size) {
    std::string why;
    ++scanCost.reads;
    const std::ptrdiff_t count = readSome_(into, size, why);
    if (count < 0) {
        throw RunError(name_, "cannot read: " + why);
    }
    return static_cast<std::size_t>(count);
}

bool ByteSource::fill() {
    // The bytes held back to look for a byte-order mark are still to come
    // after the input itself has ended.
    if (decoder_.finished()) {
        return false;
    }
    if (pos_ == end_ || end_ == buffer_.size()) {
        if (pos_ == 0 && end_ != 0) {
            return false;
        }
        // The unread bytes keep their place within a cache line (see
        // READ_ALIGNMENT), so that the reads after them stay lined up with
        // the file.
        const std::size_t keep = pos_ >= READ_ALIGNMENT ? pos_ % READ_ALIGNMENT : 0;
        std::memmove(buffer_.data() + keep, buffer_.data() + pos_, end_ - pos_);
        base_ += pos_ - keep;
        end_ -= pos_ - keep;
        pos_ = keep;
    }
    ++block_;
    if ((reinterpret_cast<std::uintptr_t>(buffer_.data() + end_) - (base_ + end_)) %
            READ_ALIGNMENT !=
        0) {
        ++scanCost.unalignedFills;
    }
    const Decoder::RawRead read = [this](char* into, std::size_t size) {
        return readRaw(into, size);
    };
    for (;;) {
        const std::size_t added =
            decoder_.decode(buffer_.data() + end_, buffer_.size() - end_, read);
        if (added > 0) {
            const std::uint64_t from = base_ + end_;
            if (from < TEXT_PROBE_BYTES && !nulAtStart_) {
                const std::size_t probed = static_cast<std::size_t>(
                    std::min<std::uint64_t>(added, TEXT_PROBE_BYTES - from));
                nulAtStart_ = std::memchr(buffer_.data() + end_, '\0', probed) != nullptr;
            }
            end_ += added;
            return true;
        }
        if (decoder_.finished()) {
            return false;
        }
    }
}

void ByteSource::resolvePendingLf() {
    if (pendingLf_) {
        pendingLf_ = false;
        if (available() && next() == '\n') {
            skip();
        }
    }
}

ByteSource& standardInputSource() {
    static ByteSource source(std::string(STANDARD_INPUT), STDIN_BLOCK_SIZE,
                             [](char* into, std::size_t size, std::string& why) {
                                 return platform::readSome(platform::standardInput(), into, size,
                                                           why);
                             });
    return source;
}

void discardStandardInput(std::size_t blockSize) { standardInputSource().restart(blockSize); }

}  // namespace ravitol
