#!/usr/bin/env python3
# Reads the version resource and the manifest back out of a built ravitol.exe
# and checks them against the project's version, as Explorer would show them.
"""Usage: check_resource.py ravitol.exe VERSION"""

import struct
import sys

RT_VERSION = 16
RT_MANIFEST = 24
REQUIRED_STRINGS = ("FileDescription", "ProductName", "FileVersion", "ProductVersion",
                    "OriginalFilename", "LegalCopyright")
MANIFEST_TEXTS = ('level="asInvoker"', "<supportedOS Id=", "<longPathAware", ">true</longPathAware>")


def sections(image):
    """The PE header's fields this check needs, and its section table."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE image")
    count, timestamp, symbols = struct.unpack_from("<HII", image, pe + 6)
    optional_size = struct.unpack_from("<H", image, pe + 20)[0]
    table = pe + 24 + optional_size
    found = {}
    for index in range(count):
        entry = table + 40 * index
        name = image[entry:entry + 8].rstrip(b"\0").decode("ascii")
        size, address, raw_size, raw_offset = struct.unpack_from("<IIII", image, entry + 8)
        found[name] = (address, raw_offset, raw_size)
    return timestamp, symbols, found


def resources(image, rsrc):
    """Every resource as {(type, name, language): bytes}, walking the three
    directory levels of the .rsrc section."""
    address, offset, _ = rsrc

    def walk(directory, path):
        named, numbered = struct.unpack_from("<HH", image, offset + directory + 12)
        for index in range(named + numbered):
            ident, target = struct.unpack_from("<II", image, offset + directory + 16 + 8 * index)
            key = path + (ident,)
            if target & 0x80000000:
                yield from walk(target & 0x7FFFFFFF, key)
            else:
                data_address, size = struct.unpack_from("<II", image, offset + target)
                start = offset + data_address - address
                yield key, image[start:start + size]

    return dict(walk(0, ()))


def version_strings(block):
    """The fixed file version and the StringFileInfo values of a VERSIONINFO
    block, whose nodes are (length, value length, type, key, value, children)
    each aligned to four bytes."""

    def node(at):
        length, value_length, kind = struct.unpack_from("<HHH", block, at)
        end_key = at + 6
        while block[end_key:end_key + 2] != b"\0\0":
            end_key += 2
        key = block[at + 6:end_key].decode("utf-16-le")
        value_at = (end_key + 2 + 3) & ~3
        value_size = value_length * 2 if kind == 1 else value_length
        value = block[value_at:value_at + value_size]
        children = []
        child = (value_at + value_size + 3) & ~3
        while child < at + length:
            children.append(node(child))
            child = (child + children[-1][3] + 3) & ~3
        return key, value, children, length

    key, fixed, children, _ = node(0)
    if key != "VS_VERSION_INFO" or struct.unpack_from("<I", fixed)[0] != 0xFEEF04BD:
        raise ValueError("no VS_VERSION_INFO block")
    ms, ls = struct.unpack_from("<II", fixed, 8)
    fixed_version = (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    strings = {}
    for name, _, tables, _ in children:
        if name == "StringFileInfo":
            for _, _, entries, _ in tables:
                for entry_key, value, _, _ in entries:
                    strings[entry_key] = value.decode("utf-16-le").rstrip("\0")
    return fixed_version, strings


def main(exe_path, version):
    image = open(exe_path, "rb").read()
    timestamp, symbols, table = sections(image)
    problems = []
    if timestamp != 0:
        problems.append(f"the header carries a link time ({timestamp}): builds would differ")
    if symbols != 0 or any(name.startswith(".debug") for name in table):
        problems.append("the program is not stripped")
    if ".rsrc" not in table:
        sys.exit(f"{exe_path}: no resource section")
    found = resources(image, table[".rsrc"])
    by_type = {}
    for (kind, *_), data in found.items():
        by_type.setdefault(kind, []).append(data)

    if len(by_type.get(RT_VERSION, [])) != 1:
        problems.append("not exactly one version resource")
    else:
        fixed_version, strings = version_strings(by_type[RT_VERSION][0])
        for name in REQUIRED_STRINGS:
            if not strings.get(name):
                problems.append(f"version resource lacks {name}")
        for name in ("FileVersion", "ProductVersion"):
            if strings.get(name) != version:
                problems.append(f"{name} is {strings.get(name)!r}, not {version!r}")
        if strings.get("OriginalFilename") != "ravitol.exe":
            problems.append(f"OriginalFilename is {strings.get('OriginalFilename')!r}")
        numbers = tuple(int(part) for part in version.split("."))
        expected = (numbers + (0, 0, 0, 0))[:4]
        if fixed_version != expected:
            problems.append(f"the fixed file version is {fixed_version}, not {expected}")

    manifests = by_type.get(RT_MANIFEST, [])
    if len(manifests) != 1:
        problems.append(f"{len(manifests)} manifests instead of one")
    else:
        text = manifests[0].decode("utf-8")
        for wanted in MANIFEST_TEXTS:
            if wanted not in text:
                problems.append(f"the manifest lacks {wanted}")

    for problem in problems:
        print(f"{exe_path}: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
