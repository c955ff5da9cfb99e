// The cost of a scan, counted rather than timed: the reads of a report and
// the bytes the search looks at, held to a small multiple of the report's
// size on every shape of report the benchmark times (bench/shapes.py) and on
// shapes made to defeat each of the search's choices.
#include "textio/search.hpp"
#include "acquire/acquire.hpp"
#include "temp_file.hpp"
#include "textio/scan_cost.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace ravitol {
namespace {

// The benchmark's shapes, as bench/shapes.py makes them, small.
const std::array<std::string_view, 6> KEY_LINES{
    "| NLM/VM Memory     :     612,368,384 bytes                   |",
    "| High Water Mark   :     702,545,920 bytes                   |",
    " DS.NLM          20217.07  eDirectory 8.8 SP8                97,185,792 Bytes",
    "Section 3 - Logical Memory Summary Information",
    "   Original:                4,293,918,720 bytes of physical memory",
    "   User Space High Water Mark:    1,073,741,824 bytes (-u setting)",
};
constexpr std::string_view SUMMARY_KEY = "Logical Memory Summary Information";
constexpr std::size_t FIRST_BLOCK = 128 * 1024;

using Lines = std::vector<std::string>;

std::string withCommas(std::uint64_t n) {
    std::string digits = std::to_string(n);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            text += ',';
        }
        text += digits[i];
    }
    return text;
}

std::string padded(const std::string& text, std::size_t width) {
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

std::string hex8(std::uint64_t n) {
    std::array<char, 9> text{};
    std::snprintf(text.data(), text.size(), "%08llX", static_cast<unsigned long long>(n));
    return text.data();
}

// Segment and cache lines with numbers that differ from line to line.
Lines ordinaryLines() {
    Lines lines;
    std::size_t size = 0;
    for (std::uint64_t n = 0; size < 64 * 1024; ++n) {
        const std::uint64_t a = n * 7919 % (1ULL << 32);
        const std::uint64_t b = n * 104729 % (1ULL << 32);
        const std::uint64_t c = n * 4099;
        const std::uint64_t d = n * 65537 % 10000000000ULL;
        for (std::string line :
             {"  Segment " + padded(std::to_string(n), 6) + "  base 0x" + hex8(a) + "  Code   " +
                  padded(withCommas(c), 13) + " bytes  owner SERVER.NLM",
              "  Segment " + padded(std::to_string(n), 6) + "  base 0x" + hex8(b) + "  Data   " +
                  padded(withCommas(d), 13) + " bytes  owner NSS.NLM",
              "| Allocated       : " + padded(withCommas(c), 15) + " bytes | Freed " +
                  padded(withCommas(d), 11) + " bytes      |",
              "   Cache buffer " + padded(std::to_string(n), 8) + ": " + padded(withCommas(a), 12) +
                  " hits, " + padded(withCommas(b), 12) + " misses, ratio 0." +
                  std::string(4 - std::min<std::size_t>(4, std::to_string(n).size()), '0') +
                  std::to_string(n),
              std::string()}) {
            size += line.size() + 2;
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

std::string fillerWithout(std::string_view forbidden, std::size_t length) {
    std::string allowed;
    for (char c : std::string_view("0123456789#=+-_/<>")) {
        if (forbidden.find(c) == std::string_view::npos) {
            allowed += c;
        }
    }
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        text += allowed[i % allowed.size()];
    }
    return text;
}

struct Shape {
    std::string_view name;
    Lines head;
    Lines body;
    Lines tail;
    std::string_view end;
};

Lines keyLines(std::size_t first, std::size_t last) {
    return {KEY_LINES.begin() + static_cast<std::ptrdiff_t>(first),
            KEY_LINES.begin() + static_cast<std::ptrdiff_t>(last)};
}

std::vector<Shape> benchShapes() {
    const std::string dsBare = " DS.NLM          20217.07  eDirectory 8.8 SP8";
    const Lines all = keyLines(0, KEY_LINES.size());
    Lines blindHead = keyLines(0, 2);
    blindHead.insert(blindHead.end(), FIRST_BLOCK / 72 + 64,
                     fillerWithout(std::string(SUMMARY_KEY) + " DS.NLM", 70));
    return {
        {"ordinary", {}, ordinaryLines(), all, "\r\n"},
        {"near_miss",
         {},
         {"| NLM/VM Memory    :     612,368,384 bytes                   |"},
         all,
         "\r\n"},
        {"one_line", {}, ordinaryLines(), all, "  "},
        {"cr_only", {}, ordinaryLines(), all, "\r"},
        {"key_without_number",
         {},
         {"| NLM/VM Memory     :     unknown bytes                   |"},
         all,
         "\r\n"},
        {"cr_key_past_255", {}, {std::string(256, ' ') + std::string(KEY_LINES[0])}, all, "\r"},
        {"lf_key_past_255", {}, {std::string(256, ' ') + std::string(KEY_LINES[0])}, all, "\n"},
        {"ds_without_size", keyLines(0, 2), {dsBare}, keyLines(2, KEY_LINES.size()), "\r\n"},
        {"ds_without_size_blind", blindHead, {dsBare}, keyLines(2, KEY_LINES.size()), "\r\n"},
    };
}

std::string joined(const Lines& lines, std::string_view end) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += end;
    }
    return text;
}

// The head, the body again and again, blanks on a line of their own to
// make up the size, then the tail: every key comes at last.
std::string report(const Shape& shape, std::size_t size) {
    const std::string head = joined(shape.head, shape.end);
    std::string tail = joined(shape.tail, shape.end);
    if (shape.end == "  ") {
        tail.resize(tail.size() - shape.end.size());
    }
    const std::string unit = joined(shape.body, shape.end);
    std::string text = head;
    std::size_t left = size - head.size() - tail.size();
    for (; left >= unit.size(); left -= unit.size()) {
        text += unit;
    }
    if (left >= shape.end.size()) {
        text += std::string(left - shape.end.size(), ' ');
        text += shape.end;
    } else {
        text += std::string(left, ' ');
    }
    return text + tail;
}

constexpr std::size_t REPORT_SIZE = 1 << 20;

ScanCost costOfScanning(const std::string& text) {
    TempFile file(text);
    MemoryFigures figures;
    scanCost = {};
    scanReport(file.name(), figures, ScanVoice::quiet);
    return scanCost;
}

// A read brings 4 KiB or more on average, the search looks at each byte a
// few times at most (the key's, a need's, the Ctrl-Z's and the line ends'
// searches, each once), and a byte scan is started at most once in 32 bytes.
void expectCheap(const ScanCost& cost, std::size_t size) {
    EXPECT_LE(cost.reads, 2 + size / 4096);
    EXPECT_LE(cost.examined, 5 * size);
    EXPECT_LE(cost.scans, size / 32);
}

TEST(ScanCost, EveryBenchShapeCostsAFewTimesItsSize) {
    for (const Shape& shape : benchShapes()) {
        SCOPED_TRACE(shape.name);
        expectCheap(costOfScanning(report(shape, REPORT_SIZE)), REPORT_SIZE);
    }
}

// A line that holds every byte of the first key, but not in its order,
// once made the search stop and compare on every line.
TEST(ScanCost, NearMissesOfAKeyCostNoStopEach) {
    const auto shapes = benchShapes();
    const auto nearMiss = std::find_if(
        shapes.begin(), shapes.end(), [](const Shape& shape) { return shape.name == "near_miss"; });
    ASSERT_NE(nearMiss, shapes.end());
    const ScanCost cost = costOfScanning(report(*nearMiss, REPORT_SIZE));
    EXPECT_LE(cost.scans, REPORT_SIZE / 1024);
}

// Finds every occurrence of the key in the text, read in blocks as the
// reader reads a report: each window holds a new block and keeps the last
// few bytes of the one before, where an occurrence may begin.
struct Occurrences {
    std::size_t count = 0;
    ScanCost cost;
};

Occurrences findAll(std::string_view key, const std::string& text, std::size_t blockSize) {
    Finder finder(key);
    Occurrences found;
    scanCost = {};
    std::uint64_t from = 0;
    for (std::uint64_t block = 0; block * blockSize < text.size(); ++block) {
        const std::uint64_t base = std::min<std::uint64_t>(from, block * blockSize);
        const std::uint64_t end = std::min<std::uint64_t>(text.size(), (block + 1) * blockSize);
        const Window window{.data = text.data() + base,
                            .size = static_cast<std::size_t>(end - base),
                            .base = base,
                            .block = block + 1};
        for (std::uint64_t at; (at = finder.next(window, from)) != NOWHERE; from = at + 1) {
            ++found.count;
        }
        from = std::max<std::uint64_t>(from, end >= key.size() ? end - key.size() + 1 : 0);
    }
    found.cost = scanCost;
    return found;
}

std::string repeated(std::string_view unit, std::size_t size) {
    std::string text;
    while (text.size() + unit.size() <= size) {
        text += unit;
    }
    return text;
}

constexpr std::string_view FIRST_KEY = "| NLM/VM Memory     :";
constexpr std::size_t BLOCK = 128 * 1024;

// Near misses of the first key that lack its 'y': in a sample of them the
// 'y' is the rarest byte of the key. In the lines after them it is the
// commonest byte, and no other byte of the key stands there.
const std::string NEAR_MISSES = repeated("| NLM/VM Memor      :\r\n", 2560);
const std::string FULL_OF_Y =
    repeated("ay ay ay ay ay ay ay ay ay ay\r\n", BLOCK - NEAR_MISSES.size());

// A search looks at each byte about once when the anchor it chose from a
// sample proves common in what follows.
TEST(ScanCost, AKeyIsAnchoredAgainWhenItsSampleMisleads) {
    const std::vector<std::pair<std::string_view, std::string>> texts{
        // A choice made from the first block alone holds for the whole text.
        {"at the start", repeated(NEAR_MISSES, 8 * 1024) + repeated(FULL_OF_Y, 7 * BLOCK)},
        // Counting all of the block after the misleading sample doubles the
        // cost.
        {"in every block", repeated(NEAR_MISSES + FULL_OF_Y, 8 * BLOCK)},
    };
    for (const auto& [name, text] : texts) {
        SCOPED_TRACE(name);
        const Occurrences found = findAll(FIRST_KEY, text, BLOCK);
        EXPECT_EQ(found.count, 0U);
        EXPECT_LE(found.cost.examined, text.size() * 3 / 2);
        EXPECT_LE(found.cost.scans, text.size() / 64);
    }
}

// Blanks are the commonest byte of many reports and the first byte of the
// DS key: the rarest byte of a key is its anchor, not its first nor its
// commonest.
TEST(ScanCost, AKeyIsAnchoredOnItsRarestByte) {
    const std::string text =
        repeated("  Segment      1  Code      4,096 bytes  owner SERVER.NLM   \r\n", 8 * BLOCK) +
        std::string(KEY_LINES[2]);
    for (std::string_view key : {std::string_view(" DS.NLM"), FIRST_KEY}) {
        SCOPED_TRACE(key);
        const Occurrences found = findAll(key, text, BLOCK);
        EXPECT_EQ(found.count, key == FIRST_KEY ? 0U : 1U);
        EXPECT_LE(found.cost.examined, text.size() * 3 / 2);
        EXPECT_LE(found.cost.scans, text.size() / 64);
    }
}

}  // namespace
}  // namespace ravitol
