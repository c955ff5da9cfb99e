// The fast search of a report: byte scans a word at a time, where a text
// next occurs in an input read block by block, and where the next line that
// may hold a key starts.
#pragma once

#include "reader.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace ravitol {

inline constexpr std::uint64_t NOWHERE = UINT64_MAX;

// The end-of-file mark of DOS text files.
inline constexpr char CTRL_Z = '\x1A';

inline bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// The first c in [first, last), or last.
const char* findByte(const char* first, const char* last, char c);

// The first CR or LF in [first, last), or last.
const char* findLineEnd(const char* first, const char* last);

// The first a or b (or c) in [first, last), or last: one pass over the
// bytes where a memchr for each would make two or three.
const char* findAnyOf(const char* first, const char* last, char a, char b);
const char* findAnyOf(const char* first, const char* last, char a, char b, char c);

// Just after the last CR or LF in [first, last), or first.
const char* afterLastLineEnd(const char* first, const char* last);

// The first decimal digit in [first, last), or last.
const char* findDigit(const char* first, const char* last);

// The part of an input that is in memory: its bytes, where they stand in the
// input, and which read of the input brought them. Offsets count from the
// start of the input, so they survive the memory being refilled.
struct Window {
    const char* data;
    std::size_t size;
    std::uint64_t base;   // the input offset of data[0]
    std::uint64_t block;  // counts the reads that refilled the memory

    const char* end() const { return data + size; }
    std::uint64_t endOffset() const { return base + size; }
    const char* at(std::uint64_t offset) const { return data + (offset - base); }
    std::uint64_t offsetOf(const char* p) const {
        return base + static_cast<std::uint64_t>(p - data);
    }
};

// Where a needle next occurs in an input, or a Ctrl-Z stands (where the
// input may end), remembered between questions: neither starts between the
// last point asked about and searchedTo_, and when found_ one starts at
// searchedTo_. As the reader only moves forward, every byte is searched at
// most once for each needle, and in the same pass for a Ctrl-Z: a report
// costs one pass over its bytes, not one for its keys and one for the mark.
// The needle, which holds no Ctrl-Z, is held by view, so its text must
// outlive the finder.
class Finder {
public:
    explicit Finder(std::string_view needle) : needle_(needle) {}
    // A finder of any decimal digit.
    static Finder anyDigit();

    // The first occurrence at or after `from` that lies wholly in the
    // window, or the first Ctrl-Z if that comes first, or NOWHERE. The
    // remembered answer is given here, inline: a line end asked about once
    // a line, in a report whose lines end in the other byte, would otherwise
    // cost a call that searches nothing.
    std::uint64_t next(const Window& window, std::uint64_t from) {
        if (from <= searchedTo_ && (found_ || window.endOffset() == searchedEnd_)) {
            return found_ ? searchedTo_ : NOWHERE;
        }
        return searchFrom(window, from);
    }

    // The same, for an occurrence that ends within the first `lineLimit`
    // characters of its line, where `from` is the start of a line: one pass
    // over the bytes looks for the anchor and both line ends together, so
    // that lines that each hold the needle past the limit cost no search
    // apiece; a Ctrl-Z before it, too. NOWHERE when no complete line in
    // the window holds one, and no Ctrl-Z stands there.
    std::uint64_t nextWithinLines(const Window& window, std::uint64_t from, std::size_t lineLimit);

    // Whether the needle occurs in a line; a Ctrl-Z in it is just a byte.
    bool occursIn(std::string_view text) const;

private:
    // next, when the answer is not yet known.
    std::uint64_t searchFrom(const Window& window, std::uint64_t from);
    // The first occurrence or Ctrl-Z in [first, last), or last, by the
    // current anchor. After more than `missLimit` places where the anchor
    // stands but the needle does not, gives up: nullptr, and in `resume` the
    // first place not yet ruled out.
    const char* search(const char* first, const char* last, std::size_t missLimit,
                       const char*& resume) const;
    // The same, the common case first: the anchor's first stop.
    const char* quickSearch(const char* first, const char* last, std::uint64_t block);
    // The same, choosing the anchor for the block first, and again when the
    // sample it was chosen from proves misleading.
    const char* searchBlock(const char* first, const char* last, std::uint64_t block);
    // The first place in [first, last) where the anchor byte stands with the
    // needle's other chosen byte at its distance from it, or a Ctrl-Z, or
    // last.
    const char* findPair(const char* first, const char* last) const;
    void chooseAnchor(const char* first, const char* last);
    // nextWithinLines' pass over [lineStart, last): the occurrence, or
    // nullptr with lineStart left at a line start from which to search on.
    const char* searchLines(const char*& lineStart, const char* last, std::size_t lineLimit) const;

    std::string_view needle_;
    bool anyDigit_ = false;
    std::uint64_t searchedTo_ = 0;
    std::uint64_t searchedEnd_ = NOWHERE;  // where the input read so far ended then
    bool found_ = false;
    // A key is found by running memchr for one of its bytes, the anchor, and
    // comparing the rest where it stops. The anchor is the key's rarest byte
    // in a sample of each new block; when it stands far more often than the
    // sample foretold, it is chosen again, once a block, from a sample of
    // what follows.
    std::size_t anchor_ = 0;
    std::uint64_t anchorBlock_ = NOWHERE;
    std::uint64_t anchorShare_ = 0;  // how often the anchor stood in the sample, in 65536ths
    // An anchor that stands every few bytes is looked for together with a
    // second byte of the key, the one farthest from it, in one vector pass:
    // a line that holds all of a key's bytes, but not in their places,
    // then costs no stop at all.
    bool pairs_ = false;
    std::size_t other_ = 0;
    bool choseAgain_ = false;
    // What nextWithinLines found, remembered as next's answer is: no
    // occurrence within the limit starts between the last point asked about
    // and linesTo_, which is a line's start when none was found.
    std::uint64_t linesTo_ = 0;
    std::uint64_t linesEnd_ = NOWHERE;
    bool linesFound_ = false;
};

// The finders of the keys a scan looks for now and of what each key needs;
// kept while the keys stay the same, so that a key line that yields nothing
// costs no second search.
class KeySearch {
public:
    // A key that cannot end within the first `lineLimit` characters of its
    // line is passed over: the report reader cuts its lines there.
    KeySearch(std::span<const ReportKey> keys, std::size_t lineLimit);

    bool isFor(std::span<const ReportKey> keys) const;

    // The first of the keys that the line holds together with its need.
    std::optional<std::size_t> firstKeyIn(std::string_view line) const;

    // Where the first line at or after `from` that may hold a key and its
    // need shows the first of them, or where a Ctrl-Z before it stands, or
    // NOWHERE when no complete line in the window holds either.
    std::uint64_t next(const Window& window, std::uint64_t from);

private:
    struct Entry {
        Finder key;
        std::optional<Finder> need;
        // The block in which the key was seen where it may stand past the
        // limit of its line: the rest of that block is searched line by line.
        std::uint64_t linesBlock = NOWHERE;
        // A key seen past the limit of its line, and how far the rest of
        // that line has been searched for its end or a Ctrl-Z: a key asked
        // about again, once for each line of another key before it, costs
        // neither a second look back nor a second search of the same bytes.
        std::uint64_t keyPastLimit = NOWHERE;
        std::uint64_t restSearchedTo = 0;
    };

    std::uint64_t nextFor(Entry& entry, std::size_t keySize, const Window& window,
                          std::uint64_t from) const;

    std::vector<ReportKey> keys_;
    std::vector<Entry> entries_;
    std::size_t lineLimit_;
};

}  // namespace ravitol
