#!/usr/bin/env python3
"""The round trip of --diff: for the example sets and for server files made
from a seed (values right and wrong, lines missing, repeated and extra, any
case and blanks, CR LF or LF, with or without a last line end or a Ctrl-Z),
the diff applied by `patch -p0` (every third set by `git apply -p0`) in a
folder of its own leaves files that `--check` finds in place (status 0), and
that a second --diff leaves alone, unless the first said on standard error
that something cannot be mended.

    round_trip.py [--emulator WORD]... PROGRAM EXAMPLES_FOLDER [--sets N] [--seed S]

The settings, their files and their recommended values are learnt from the
program itself: the diff of empty files adds every recommended line."""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

KINDS = ["startup.ncf", "autoexec.ncf", "_ndsdb.ini", "autoexec.bat"]


class Runner:
    def __init__(self, command, folder):
        self.command = command
        self.folder = folder

    def run(self, *args):
        done = subprocess.run(self.command + list(args), cwd=self.folder,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        return done.returncode, done.stdout, done.stderr


def learn_advice(runner, report):
    """The recommended lines of each file, from the diff of empty files."""
    for kind in KINDS:
        with open(os.path.join(runner.folder, kind), "wb") as f:
            f.write(b"SERVER\r\n" if kind == "autoexec.bat" else b"")
    status, out, err = runner.run("--diff", report, "startup.ncf", "_ndsdb.ini", "autoexec.bat")
    if status != 3:
        sys.exit(f"--diff of empty files: status {status}\n{err.decode(errors='replace')}")
    advice = {kind: [] for kind in KINDS}
    kind = None
    for line in out.split(b"\n"):
        if line.startswith(b"+++ "):
            kind = line[4:].decode()
        elif line.startswith(b"+") and kind != "autoexec.bat":
            name, value = line[1:].rstrip(b"\r").decode().split("=", 1)
            advice[kind].append((name.split(" ", 1)[1] if kind == "startup.ncf" else name, value))
        elif line.startswith(b"+SERVER -u"):
            advice[kind].append(("-u", line[len("+SERVER -u"):].rstrip(b"\r").decode()))
    for kind in KINDS:
        os.remove(os.path.join(runner.folder, kind))
    if not advice["startup.ncf"] or not advice["_ndsdb.ini"] or not advice["autoexec.bat"]:
        sys.exit("could not learn the advice from:\n" + out.decode(errors="replace"))
    return advice


def some_case(rng, text):
    return "".join(c.upper() if rng.random() < 0.5 else c.lower() for c in text)


def some_blanks(rng):
    return rng.choice(["", " ", "  ", "\t", " \t "])


def other_value(rng, value):
    if value.isdigit():
        return rng.choice([str(rng.randrange(0, 1 << 32)), "0" + value, value, "5"])
    return rng.choice({"off": ["on", "OFF", "off"], "true": ["false", "TRUE", "true"]}.get(
        value.lower(), [value]))


def setting_line(rng, kind, name, value):
    spaced = name.replace(" ", some_blanks(rng) or " ")
    line = some_case(rng, spaced) + some_blanks(rng) + "=" + some_blanks(rng) + value
    if kind != "_ndsdb.ini":
        line = some_case(rng, "set") + " " + line
        if rng.random() < 0.1:
            line = rng.choice(["? ", "?Y ", "?n "]) + line
    return some_blanks(rng) + line


OTHER_LINES = {
    "startup.ncf": ["LOAD ACPIDRV.PSM", "# tuned by hand", "SET Time Zone = CET-1CEST",
                    "REM old settings", "", "SET Cache = 5"],
    "autoexec.ncf": ["MOUNT ALL", "SEARCH ADD SYS:\\JAVA\\BIN", "; comment", ""],
    "_ndsdb.ini": ["; DS cache", "# tuned", "other=1", ""],
    "autoexec.bat": ["@ECHO OFF", "PROMPT $P$G", "CD \\NWSERVER", "REM server"],
}


def server_line(rng, value):
    program = rng.choice(["SERVER", "server.exe", "C:\\NWSERVER\\SERVER.EXE",
                          '"C:\\NW SERVER\\SERVER.EXE"'])
    words = [program]
    if rng.random() < 0.7:
        words.append(rng.choice(["-u", "-U"]) + other_value(rng, value))
    if rng.random() < 0.3:
        words.append(rng.choice(["-na", "-NA"]))
    rng.shuffle(words[1:])
    return (" " + some_blanks(rng)).join(words)


def make_file(rng, kind, advice):
    lines = []
    for _ in range(rng.randrange(0, 4)):
        lines.append(rng.choice(OTHER_LINES[kind]))
    if kind == "autoexec.bat":
        lines.append(server_line(rng, advice[kind][0][1]))
        if rng.random() < 0.05:
            lines.append(server_line(rng, advice[kind][0][1]))
    else:
        source = advice["startup.ncf" if kind == "autoexec.ncf" else kind]
        chance = 0.2 if kind == "autoexec.ncf" else 0.7
        for name, value in source:
            for _ in range(rng.choice([1, 1, 1, 2])):
                if rng.random() < chance:
                    lines.append(setting_line(rng, kind, name, other_value(rng, value)))
            if rng.random() < 0.2:
                lines.append(rng.choice(OTHER_LINES[kind]))
        rng.shuffle(lines)
    end = rng.choice(["\r\n", "\r\n", "\n"])
    text = end.join(lines)
    if lines and rng.random() < 0.8:
        text += end
    if rng.random() < 0.15:
        text += "\x1a"
    return text.encode()


def apply(runner, folder, diff, use_git):
    with open(os.path.join(folder, "changes.diff"), "wb") as f:
        f.write(diff)
    if use_git:
        command = ["git", "apply", "-p0", "--whitespace=nowarn", "changes.diff"]
    else:
        command = ["patch", "-p0", "--quiet", "-i", "changes.diff"]
    done = subprocess.run(command, cwd=folder, capture_output=True)
    return done.returncode == 0, done.stdout + done.stderr


def round_trip(runner, report, names, label, use_git):
    """Returns a failure's description, or None."""
    status, diff, err = runner.run("--diff", report, *names)
    mended_all = not err.strip()
    if status not in (0, 3) or (status == 0) != (not diff and mended_all):
        return f"{label}: --diff status {status} with {len(diff)} bytes\n{err.decode()}"
    if diff:
        ok, said = apply(runner, runner.folder, diff, use_git)
        if not ok:
            return f"{label}: the diff does not apply:\n{said.decode()}\n{diff.decode()}"
    status, out, _ = runner.run("--check", report, *names)
    if status not in (0, 3) or (mended_all and status != 0):
        return f"{label}: --check after the diff: status {status}\n{out.decode()}"
    status, again, _ = runner.run("--diff", report, *names)
    if again:
        return f"{label}: a second --diff still changes:\n{again.decode()}"
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("examples")
    parser.add_argument("--emulator", action="append", default=[])
    parser.add_argument("--sets", type=int, default=150)
    parser.add_argument("--seed", type=int, default=2026)
    args = parser.parse_args()
    command = args.emulator + [os.path.abspath(args.program)]
    failures = []
    with tempfile.TemporaryDirectory(prefix="ravitol-round-trip-") as scratch:
        runner = Runner(command, scratch)
        for report in ["segstats-4gb.txt", "segstats-1_5gb.txt"]:
            shutil.copy(os.path.join(args.examples, report), scratch)
        advice = learn_advice(runner, "segstats-4gb.txt")
        sets = 0
        for example in sorted(os.listdir(args.examples)):
            folder = os.path.join(args.examples, example)
            if not os.path.isdir(folder):
                continue
            shutil.copytree(folder, os.path.join(scratch, example))
            names = [f"{example}/{name}" for name in sorted(os.listdir(folder))]
            failure = round_trip(runner, "segstats-4gb.txt", names, example, use_git=True)
            failures += [failure] if failure else []
            sets += 1
        rng = random.Random(args.seed)
        for number in range(args.sets):
            folder = os.path.join(scratch, f"set{number}")
            os.mkdir(folder)
            kinds = [kind for kind in KINDS if rng.random() < 0.8] or ["startup.ncf"]
            for kind in kinds:
                with open(os.path.join(folder, some_case(rng, kind)), "wb") as f:
                    f.write(make_file(rng, kind, advice))
            names = sorted(f"set{number}/{name}" for name in os.listdir(folder))
            report = "segstats-1_5gb.txt" if number % 10 == 9 else "segstats-4gb.txt"
            failure = round_trip(runner, report, names, f"set{number} (seed {args.seed})",
                                 use_git=number % 3 == 0)
            failures += [failure] if failure else []
            sets += 1
    for failure in failures:
        print(failure)
    print(f"{sets - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
