#!/usr/bin/env python3
# Gives every member of a .deb's ar archive the mode 0644: cpack takes each
# member's mode from its temporary file, so the builder's umask shows.
import sys

HEADER = 60
MODE_AT, MODE_WIDTH = 40, 8
SIZE_AT, SIZE_WIDTH = 48, 10

path = sys.argv[1]
data = bytearray(open(path, "rb").read())
if data[:8] != b"!<arch>\n":
    sys.exit(f"{path}: not an ar archive")
at = 8
while at < len(data):
    size = int(data[at + SIZE_AT:at + SIZE_AT + SIZE_WIDTH].decode("ascii"))
    data[at + MODE_AT:at + MODE_AT + MODE_WIDTH] = b"100644".ljust(MODE_WIDTH)
    at += HEADER + size + size % 2
open(path, "wb").write(data)
