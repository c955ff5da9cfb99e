#!/usr/bin/env python3
"""Makes synthetic reports of a given size in the shapes that stress the
scanner: long lines, near misses, keys without numbers, CR-only line ends.

    bench/shapes.py SHAPE SIZE_MIB PATH      make one report
    bench/shapes.py --list                   name and describe the shapes
    bench/shapes.py --header PATH            write the shapes as a C++ header

Every shape ends with the keys it has not given yet, so that the scan reads
the whole report wherever the report's rules let it find them. The header is
the scan-cost test's list of shapes (tests/unit/search_test.cpp), which
makes its reports from the same parts by the same rule as make()."""
import argparse
import os
import sys

KEY_LINES = [
    "| NLM/VM Memory     :     612,368,384 bytes                   |",
    "| High Water Mark   :     702,545,920 bytes                   |",
    " DS.NLM          20217.07  eDirectory 8.8 SP8                97,185,792 Bytes",
    "Section 3 - Logical Memory Summary Information",
    "   Original:                4,293,918,720 bytes of physical memory",
    "   User Space High Water Mark:    1,073,741,824 bytes (-u setting)",
]

BLOCK_LINES = [
    "  Segment {n:>6}  base 0x{a:08X}  Code   {c:>13,} bytes  owner SERVER.NLM",
    "  Segment {n:>6}  base 0x{b:08X}  Data   {d:>13,} bytes  owner NSS.NLM",
    "| Allocated       : {c:>15,} bytes | Freed {d:>11,} bytes      |",
    "   Cache buffer {n:>8}: {a:>12,} hits, {b:>12,} misses, ratio 0.{n:04}",
    "",
]

# The reader picks each key's search byte by how rare it is in a sample at
# the start of each block it reads; this shape keeps every byte of the
# summary key out of the first 128 KiB of the report, so the first choice is
# made blind.
BLIND_BYTES = 128 * 1024
SUMMARY_KEY = "Logical Memory Summary Information"


def ordinary_lines():
    lines = []
    n = 0
    while sum(len(x) + 2 for x in lines) < 64 * 1024:
        for pattern in BLOCK_LINES:
            lines.append(pattern.format(n=n, a=n * 7919 % 2**32, b=n * 104729 % 2**32,
                                        c=n * 4099, d=n * 65537 % 10**10))
        n += 1
    return lines


def filler_without(forbidden, length):
    allowed = [c for c in "0123456789#=+-_/<>" if c not in forbidden]
    return "".join(allowed[i % len(allowed)] for i in range(length))


# name: (what it is, head, repeated body, tail, line end)
def shapes():
    ds_bare = " DS.NLM          20217.07  eDirectory 8.8 SP8"
    summary_free = filler_without(set(SUMMARY_KEY) | set(" DS.NLM"), 70)
    return {
        "ordinary": ("ordinary lines, keys at the end",
                     [], ordinary_lines(), KEY_LINES, "\r\n"),
        "near_miss": ("a near miss of the first key on every line",
                      [], ["| NLM/VM Memory    :     612,368,384 bytes                   |"],
                      KEY_LINES, "\r\n"),
        "one_line": ("one line of the whole size, no line end",
                     [], ordinary_lines(), KEY_LINES, "  "),
        "cr_only": ("CR-only line ends",
                    [], ordinary_lines(), KEY_LINES, "\r"),
        "key_without_number": ("the first key on every line, no number on it",
                               [], ["| NLM/VM Memory     :     unknown bytes                   |"],
                               KEY_LINES, "\r\n"),
        "cr_key_past_255": ("CR-only lines, the first key past column 255",
                            [], [" " * 256 + KEY_LINES[0]], KEY_LINES, "\r"),
        "lf_key_past_255": ("LF-only lines, the first key past column 255",
                            [], [" " * 256 + KEY_LINES[0]], KEY_LINES, "\n"),
        "ds_without_size": ("two keys, then DS.NLM lines without a size",
                            KEY_LINES[:2], [ds_bare], KEY_LINES[2:], "\r\n"),
        "ds_without_size_blind": ("the same, no summary key byte in the first 128 KiB",
                                  KEY_LINES[:2] + [summary_free] * (BLIND_BYTES // 72 + 64),
                                  [ds_bare], KEY_LINES[2:], "\r\n"),
    }


def make(shape, size, path):
    _, head, body, tail, end = shapes()[shape]
    head_bytes = "".join(line + end for line in head).encode()
    tail_bytes = "".join(line + end for line in tail).encode()
    if end == "  ":
        tail_bytes = tail_bytes[:-len(end)]
    unit = "".join(line + end for line in body).encode()
    chunk = unit * max(1, (1 << 20) // len(unit))
    with open(path, "wb") as out:
        out.write(head_bytes)
        left = size - len(head_bytes) - len(tail_bytes)
        while left >= len(chunk):
            out.write(chunk)
            left -= len(chunk)
        out.write(unit * (left // len(unit)))
        # Pad to the exact size with blanks on a line of their own.
        pad = left % len(unit)
        if pad:
            out.write(b" " * (pad - len(end)) + end.encode() if pad >= len(end) else b" " * pad)
        out.write(tail_bytes)


def cpp_string(text):
    # Octal escapes, as a hexadecimal one would swallow the digits after it.
    return '"' + "".join(c if " " <= c <= "~" and c not in '"\\' else f"\\{ord(c):03o}"
                         for c in text) + '"'


def write_header(path):
    lists = {}  # each distinct list of lines once, by its text

    def named(lines):
        key = tuple(lines)
        if key not in lists:
            lists[key] = f"LINES_{len(lists)}"
        return lists[key]

    rows = []
    for name, (what, head, body, tail, end) in shapes().items():
        rows.append(f"    {{.name = {cpp_string(name)},\n"
                    f"     .what = {cpp_string(what)},\n"
                    f"     .head = {named(head)},\n"
                    f"     .body = {named(body)},\n"
                    f"     .tail = {named(tail)},\n"
                    f"     .end = {cpp_string(end)}}},")
    keys = named(KEY_LINES)
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w") as out:
        out.write("// Made by bench/shapes.py --header: the benchmark's report shapes.\n"
                  "#pragma once\n\n#include <span>\n#include <string_view>\n\n"
                  "namespace bench {\n\n"
                  "struct Shape {\n    std::string_view name;\n    std::string_view what;\n"
                  "    std::span<const std::string_view> head;\n"
                  "    std::span<const std::string_view> body;\n"
                  "    std::span<const std::string_view> tail;\n"
                  "    std::string_view end;\n};\n\n")
        for lines, list_name in lists.items():
            # An empty array is not C++: an empty list is one without lines.
            items = "".join(f"    {cpp_string(line)},\n" for line in lines)
            size = max(len(lines), 1)
            out.write(f"inline constexpr std::string_view {list_name}_TEXT[{size}] = {{\n{items}}};\n"
                      f"inline constexpr std::span<const std::string_view> {list_name}"
                      f"({list_name}_TEXT, {len(lines)});\n\n")
        out.write(f"inline constexpr std::span<const std::string_view> KEY_LINES = {keys};\n"
                  f"inline constexpr std::string_view SUMMARY_KEY = {cpp_string(SUMMARY_KEY)};\n"
                  f"inline constexpr std::size_t BLIND_BYTES = {BLIND_BYTES};\n\n"
                  "inline constexpr Shape SHAPES[] = {\n" + "\n".join(rows) + "\n};\n\n"
                  "}  // namespace bench\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--header", metavar="PATH")
    parser.add_argument("shape", nargs="?", choices=list(shapes()))
    parser.add_argument("size_mib", nargs="?", type=int)
    parser.add_argument("path", nargs="?")
    options = parser.parse_args()
    if options.list:
        for name, (what, *_) in shapes().items():
            print(f"{name:24} {what}")
        return 0
    if options.header:
        write_header(options.header)
        return 0
    if options.path is None:
        parser.error("give SHAPE SIZE_MIB PATH, or --list")
    make(options.shape, options.size_mib << 20, options.path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
