#!/usr/bin/env python3
"""Times `ravitol --table` on many reports against cat of the same files.

    bench/table.py [--program PATH] [--reports N] [--runs N]

Makes N reports (copies of the three sample reports, in turn) in a folder of
$TMPDIR once, then, with that folder as the working directory, prints the
median seconds of `ravitol --table r00000.txt ...` and of `cat` on the same
names (hyperfine, files in the page cache), their ratio, the same for the
folder given whole (`ravitol --table .`), and the peak resident memory of
each (GNU time). The aims: within 2 x cat, under 4 MiB."""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
EXAMPLES = ["segstats-4gb.txt", "segstats-1_5gb.txt", "segstats-missing.txt"]


def make_reports(count):
    folder = os.path.join(tempfile.gettempdir(), f"ravitol-table-bench-{count}")
    if not os.path.isdir(folder):
        part = folder + ".part"
        shutil.rmtree(part, ignore_errors=True)
        os.makedirs(part)
        samples = [open(os.path.join(ROOT, "examples", name), "rb").read() for name in EXAMPLES]
        for i in range(count):
            with open(os.path.join(part, f"r{i:05}.txt"), "wb") as f:
                f.write(samples[i % len(samples)])
        os.replace(part, folder)
    return folder, sorted(os.listdir(folder))


def check(command, folder):
    """Runs the command once; ravitol's table ends 1 (the sample that lacks a
    figure), cat 0: anything else means the figures would be of a failure."""
    result = subprocess.run(command, cwd=folder, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    if result.returncode not in (0, 1):
        sys.exit(f"bench: {command[0]} ended {result.returncode}: {result.stderr.decode()}")


def medians(commands, folder, runs):
    out = os.path.join(tempfile.gettempdir(), "ravitol-table-bench.json")
    # With -N hyperfine splits each command itself; the names need no quoting.
    result = subprocess.run(["hyperfine", "-N", "--style", "none", "--warmup", "1", "--runs",
                             str(runs), "-i", "--export-json", out] +
                            [" ".join(c) for c in commands],
                            cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if result.returncode != 0:
        sys.exit("bench: hyperfine failed: " + result.stderr.decode(errors="replace"))
    with open(out) as f:
        return [r["median"] for r in json.load(f)["results"]]


def peak_kib(command, folder):
    result = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, cwd=folder,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if result.returncode not in (0, 1):
        sys.exit(f"bench: {command[0]} ended {result.returncode}")
    return int(result.stderr.decode().strip().splitlines()[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", default=os.path.join(ROOT, "build", "release", "ravitol"))
    parser.add_argument("--reports", type=int, default=10000)
    parser.add_argument("--runs", type=int, default=10)
    options = parser.parse_args()
    program = os.path.abspath(options.program)

    folder, names = make_reports(options.reports)
    cat = shutil.which("cat")
    named = [program, "--table"] + names
    whole = [program, "--table", "."]
    plain = [cat] + names
    for command in (named, whole, plain):
        check(command, folder)
    table, table_folder, cat_time = medians([named, whole, plain], folder, options.runs)
    print(f"{len(names)} reports in {folder}")
    print(f"{'command':<28}{'median s':>10}{'x cat':>8}{'peak KiB':>10}")
    for label, seconds, command in (("ravitol --table NAMES", table, named),
                                    ("ravitol --table FOLDER", table_folder, whole),
                                    ("cat NAMES", cat_time, plain)):
        print(f"{label:<28}{seconds:>10.3f}{seconds / cat_time:>8.2f}"
              f"{peak_kib(command, folder):>10}")


if __name__ == "__main__":
    main()
