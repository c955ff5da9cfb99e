#!/usr/bin/env python3
"""Makes the seed corpora in fuzz/corpus from the golden cases' fixtures,
the sample reports and small reports in every shape of bench/shapes.py. Run
it again when fixtures are added.

Every input starts with the byte from which its target draws the reader's
block size; each seed is put in with a few block sizes."""
import hashlib
import importlib.util
import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
CASES = os.path.join(HERE, "..", "tests", "golden", "cases")
FIXTURES = os.path.join(HERE, "..", "tests", "golden", "fixtures")
EXAMPLES = os.path.join(HERE, "..", "examples")
SHAPES = os.path.join(HERE, "..", "bench", "shapes.py")
SPECIAL = {"args", "stdin", "stdout", "status", "stderr", "setup", "only", "labels"}
LIMIT = 16 * 1024
# Blocks of 8, 32 and 64 bytes, and the program's own size (0xF0 and up).
BLOCK_BYTES = [b"\x07", b"\x1f", b"\x3f", b"\xff"]
# Inputs that once found a fault, kept whole, block size byte included.
FINDINGS = {
    # EF BB in blocks of 1 byte: the bytes held back to look for a
    # byte-order mark were lost once the input had ended.
    "reader": [b"\x00\xef\xbb"],
}


def put_exact(target, seed):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, hashlib.sha1(seed).hexdigest()[:16]), "wb") as f:
        f.write(seed)


def put(target, data):
    for block in BLOCK_BYTES:
        put_exact(target, block + data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def small_shapes():
    """Each shape of the benchmark, a few KiB long."""
    spec = importlib.util.spec_from_file_location("shapes", SHAPES)
    shapes = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(shapes)
    for _, head, body, tail, end in shapes.shapes().values():
        unit = "".join(line + end for line in body[:40])
        text = "".join(line + end for line in head[:6]) + unit * max(1, 3000 // len(unit))
        yield (text + "".join(line + end for line in tail)).encode()


def fixtures_of(case):
    """The shared files that the case's setup copies in (`fixture NAME`)."""
    words = [line.split() for line in read(os.path.join(case, "setup")).decode().splitlines()]
    return [os.path.join(FIXTURES, w[1]) for w in words if len(w) == 2 and w[0] == "fixture"]


def main():
    shutil.rmtree(os.path.join(HERE, "corpus"), ignore_errors=True)
    for root, _, files in os.walk(CASES):
        stdin = read(os.path.join(root, "stdin")) if "stdin" in files else b""
        if "stdin" in files and len(stdin) <= LIMIT:
            put("keyboard", stdin)
            put("token", stdin)
        paths = [os.path.join(root, name) for name in sorted(set(files) - SPECIAL)]
        paths += fixtures_of(root) if "setup" in files else []
        for path in paths:
            report = read(path)
            if len(report) <= LIMIT:
                put("reader", report)
                answers = stdin[:255]
                put("scan", bytes([len(answers)]) + answers + report)
    for name in sorted(os.listdir(EXAMPLES)):
        if not os.path.isfile(os.path.join(EXAMPLES, name)):
            continue
        report = read(os.path.join(EXAMPLES, name))
        put("reader", report)
        put("scan", b"\x00" + report)
    for report in small_shapes():
        put("reader", report)
        put("scan", b"\x06" + b"4096\r\n" + report)
    for target, seeds in FINDINGS.items():
        for seed in seeds:
            put_exact(target, seed)


if __name__ == "__main__":
    main()
