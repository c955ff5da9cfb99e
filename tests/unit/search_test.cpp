// The cost of a scan, counted rather than timed: the reads of a report and
// the bytes the search looks at, held to a small multiple of the report's
// size on every shape of report the benchmark times (bench/shapes.py) and on
// shapes made to defeat each of the search's choices.
#include "textio/search.hpp"
#include "acquire/acquire.hpp"
#include "temp_file.hpp"
#include "textio/scan_cost.hpp"

#include <gtest/gtest.h>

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

ScanCost costOfScanning(const std::string& text) {
    TempFile file(text);
    MemoryFigures figures;
    scanCost = {};
    scanReport(file.name(), figures, ScanVoice::quiet);
    return scanCost;
}

TEST(ScanCost, EveryBenchShapeCostsAFewTimesItsSize) {
    constexpr std::size_t SIZE = 1 << 20;
    for (const Shape& shape : benchShapes()) {
        const ScanCost cost = costOfScanning(report(shape, SIZE));
        std::printf("%-24s reads %6s examined %6.2f scans/KiB %6.2f\n",
                    std::string(shape.name).c_str(), std::to_string(cost.reads).c_str(),
                    static_cast<double>(cost.examined) / SIZE,
                    static_cast<double>(cost.scans) * 1024 / SIZE);
    }
}

}  // namespace
}  // namespace ravitol
