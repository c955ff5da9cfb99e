#!/usr/bin/env python3
"""Runs one golden end-to-end case against a build of ravitol.

    run.py --program PATH [--emulator WORD]... [--platform NAME] [--update] CASE

A case is a folder, tests/golden/cases/<group>/<case>:
  stdout   the exact bytes expected on standard output (required)
  status   the expected exit status (no file: 0)
  args     the arguments, one per line, UTF-8; a blank line is an empty
           argument. {examples} stands for a copy of the repository's
           examples folder and {xNN} for the byte 0xNN (ESC, a line end in a name).
  stdin    bytes given on standard input (no file: standard input is empty)
  stderr   text that standard error must contain; its line ends do not
           count, so LF and CR LF both match
  only     the platforms the case applies to, one a line (linux, windows,
           web); on any other run.py exits 77, which CTest counts as skipped
  labels   CTest labels, one a line (slow: left out of the everyday run)
  setup    what to make or arrange before the run, one directive a line:
             fixture NAME              the shared file fixtures/NAME (beside
                                       run.py), copied in as NAME
             sparse NAME OFFSET FROM   FROM's bytes written at OFFSET of a
                                       new sparse file NAME
             repeat NAME COUNT BYTE FROM
                                       COUNT copies of the byte (hex), then
                                       FROM's bytes
             lock NAME                 a second ravitol holds NAME open,
                                       waiting at its DS prompt
             fifo NAME FROM SECONDS    a named pipe NAME (POSIX); SECONDS
                                       after the program starts, FROM's
                                       bytes are written to it and it is
                                       closed
             fifo NAME FROM first      a named pipe NAME whose writer is
                                       already waiting when the program
                                       starts: the moment the program opens
                                       it, FROM's bytes are written and it
                                       is closed
             runs COUNT                the program is run COUNT times, each
                                       in a new copy of the case, and every
                                       run must give the expected result
             stdin closed              the program starts without a
                                       standard input descriptor at all
             stdin live PROMPT FROM    standard input is a pipe: the stdin
                                       file is written, then once standard
                                       output holds PROMPT, FROM's bytes,
                                       and the pipe is closed. PROMPT is one
                                       word: write a blank as \\x20 (any
                                       \\xNN is that byte, \\\\ a backslash)
             stdout full               that stream goes to /dev/full (Linux)
             stderr full
  anything else: files the arguments or directives name.
The case runs in a scratch copy of its folder, which is its working
directory, with LANG and LC_ALL set to C.UTF-8 so that Wine maps non-ASCII
names to the same Windows characters.

--update runs the case and writes what the program did into the folder:
stdout, status (when it is not 0 or the file exists) and stderr (only when
the case already has one). A folder that is not a valid case fails with
status 2, whatever the platform.
"""
import argparse
import difflib
import os
import re
import select
import shlex
import shutil
import subprocess
import sys
import tempfile
import threading
import time

TIMEOUT = 120
SKIPPED = 77
INVALID = 2
PLATFORMS = ("linux", "windows", "web")
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")
EXAMPLES = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                         "..", "..", "examples"))
# A ravitol holds its report for its own use while it reads it, so cases
# run side by side must not share one: each run gets its own copy of the
# examples, under this name in its working folder.
EXAMPLES_COPY = "examples.copy"
BYTE_ESCAPE = re.compile(rb"\{x([0-9A-Fa-f]{2})\}")
PROMPT_ESCAPE = re.compile(rb"\\(x[0-9A-Fa-f]{2}|\\)")


class InvalidCase(Exception):
    pass


def read_optional(path, default=None):
    if os.path.exists(path):
        with open(path, "rb") as f:
            return f.read()
    return default


def lines_of(case, name):
    return [line.strip() for line in read_optional(os.path.join(case, name), b"")
            .decode(errors="replace").splitlines() if line.strip()]


class Case:
    """The folder's files, checked before anything runs."""

    def __init__(self, folder, updating):
        self.folder = folder
        if not os.path.isdir(folder):
            raise InvalidCase("not a folder")
        file = lambda name: os.path.join(folder, name)  # noqa: E731
        self.expected = read_optional(file("stdout"))
        if self.expected is None and not updating:
            raise InvalidCase("no stdout file (make it with --update)")
        status = read_optional(file("status"), b"0").strip()
        if not re.fullmatch(rb"\d+", status):
            raise InvalidCase(f"status is not a number: {status!r}")
        self.status = int(status)
        self.stdin = read_optional(file("stdin"))
        self.stderr = read_optional(file("stderr"))
        raw_args = read_optional(file("args"), b"")
        self.uses_examples = b"{examples}" in raw_args
        self.args = self.read_args(raw_args)
        self.only = lines_of(folder, "only")
        for name in self.only:
            if name not in PLATFORMS:
                raise InvalidCase(f"only: unknown platform {name!r} (not {', '.join(PLATFORMS)})")
        for label in lines_of(folder, "labels"):
            if len(label.split()) != 1:
                raise InvalidCase(f"labels: one label a line, not {label!r}")
        self.directives = self.read_setup(read_optional(file("setup"), b""))

    @staticmethod
    def read_args(raw):
        try:
            raw.decode("utf-8")
        except UnicodeDecodeError as e:
            raise InvalidCase(f"args is not UTF-8: {e}")
        args = []
        for line in raw.splitlines():
            line = line.replace(b"{examples}", os.fsencode(EXAMPLES_COPY))
            args.append(BYTE_ESCAPE.sub(lambda m: bytes([int(m.group(1), 16)]), line))
        return args

    def read_setup(self, raw):
        arity = {"fixture": 1, "sparse": 3, "repeat": 4, "lock": 1, "fifo": 3, "link": 2}
        directives, streams = [], {}
        self.runs = 1
        for line in raw.decode(errors="replace").splitlines():
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            kind = words[0]
            if kind in ("stdin", "stdout", "stderr"):
                mode = {"stdin": ("closed", "live"), "stdout": ("full",),
                        "stderr": ("full",)}[kind]
                if len(words) < 2 or words[1] not in mode or kind in streams:
                    raise InvalidCase(f"setup: {line!r}: {kind} takes one of {', '.join(mode)}, once")
                if len(words) != (4 if words[1] == "live" else 2):
                    raise InvalidCase(f"setup: {line!r}: wrong number of words")
                streams[kind] = words[1:]
                continue
            if kind == "runs":
                if len(words) != 2 or not re.fullmatch(r"[1-9]\d*", words[1]):
                    raise InvalidCase(f"setup: {line!r}: runs takes a count")
                self.runs = int(words[1])
                continue
            if kind not in arity:
                raise InvalidCase(f"setup: {line!r}: unknown directive")
            if len(words) != arity[kind] + 1:
                raise InvalidCase(f"setup: {line!r}: {kind} takes {arity[kind]} words")
            try:
                if kind in ("sparse", "repeat"):
                    int(words[2])
                if kind == "repeat":
                    int(words[3], 16)
                if kind == "fifo" and words[3] != "first":
                    float(words[3])
            except ValueError:
                raise InvalidCase(f"setup: {line!r}: not a number where one belongs")
            if kind == "fixture" and not os.path.isfile(os.path.join(FIXTURES, words[1])):
                raise InvalidCase(f"setup: {line!r}: no file {words[1]} in {FIXTURES}")
            source = {"sparse": 3, "repeat": 4, "fifo": 2}.get(kind)
            if source and not os.path.isfile(os.path.join(self.folder, words[source])):
                raise InvalidCase(f"setup: {line!r}: no file {words[source]} in the case")
            directives.append(words)
        stdin_mode = streams.get("stdin", [None])
        if stdin_mode[0] == "closed" and self.stdin is not None:
            raise InvalidCase("setup: stdin closed, but the case has a stdin file")
        if stdin_mode[0] == "live":
            if "stdout" in streams:
                raise InvalidCase("setup: stdin live needs standard output to watch")
            self.live_prompt = PROMPT_ESCAPE.sub(
                lambda m: b"\\" if m.group(1) == b"\\" else bytes([int(m.group(1)[1:], 16)]),
                stdin_mode[1].encode())
            self.live_from = stdin_mode[2]
            if not os.path.isfile(os.path.join(self.folder, self.live_from)):
                raise InvalidCase(f"setup: stdin live: no file {self.live_from} in the case")
        self.stdin_mode = stdin_mode[0]
        self.full = [kind for kind in ("stdout", "stderr") if kind in streams]
        return directives


def make_files(case, workdir, command, env):
    """Carries out the setup directives; returns the holders and the fifo
    writers, which start with the program."""
    holders, fifos = [], []
    for words in case.directives:
        kind, name = words[0], os.path.join(workdir, words[1])
        if kind == "fixture":
            shutil.copyfile(os.path.join(FIXTURES, words[1]), name)
        elif kind == "sparse":
            offset, source = int(words[2]), os.path.join(workdir, words[3])
            with open(name, "wb") as out, open(source, "rb") as src:
                out.seek(offset)
                out.write(src.read())
        elif kind == "repeat":
            count, byte = int(words[2]), bytes([int(words[3], 16)])
            source = os.path.join(workdir, words[4])
            with open(name, "wb") as out, open(source, "rb") as src:
                chunk = byte * (1 << 20)
                for _ in range(count >> 20):
                    out.write(chunk)
                out.write(byte * (count & ((1 << 20) - 1)))
                out.write(src.read())
        elif kind == "link":
            os.symlink(words[2], name)
        elif kind == "lock":
            holders.append(hold_open(command + [words[1]], workdir, env))
        elif kind == "fifo":
            os.mkfifo(name)
            with open(os.path.join(workdir, words[2]), "rb") as src:
                data = src.read()
            if words[3] == "first":
                fifos.append(FirstFifoWriter(name, data))
            else:
                fifos.append(FifoWriter(name, data, float(words[3])))
    return holders, fifos


class FifoWriter(threading.Thread):
    """Opens the pipe for writing once its delay is over and the program has
    it open for reading, writes the bytes and closes it."""

    def __init__(self, path, data, delay):
        super().__init__(daemon=True)
        self.path, self.data, self.delay = path, data, delay
        self.stopped = threading.Event()
        self.problem = None

    def run(self):
        if self.stopped.wait(self.delay):
            return
        while True:
            try:
                fd = os.open(self.path, os.O_WRONLY | os.O_NONBLOCK)
                break
            except OSError:  # no reader yet
                if self.stopped.wait(0.01):
                    self.problem = "the program never opened it"
                    return
        os.set_blocking(fd, True)
        try:
            write_all(fd, self.data)
        except BrokenPipeError:
            self.problem = "the program closed it before reading all"
        finally:
            os.close(fd)


class FirstFifoWriter(threading.Thread):
    """Waits in a blocking open of the pipe before the program starts, as
    `cat report > pipe &` does; once the program opens it, writes the bytes
    at once and closes it."""

    def __init__(self, path, data):
        super().__init__(daemon=True)
        self.path, self.data = path, data
        self.stopped = threading.Event()
        self.problem = None

    def start(self):
        super().start()
        # Long enough for the thread to be inside open() when the program
        # starts; the open itself cannot say so.
        time.sleep(0.05)

    def run(self):
        fd = os.open(self.path, os.O_WRONLY)
        try:
            if self.stopped.is_set():
                self.problem = "the program never opened it"
                return
            write_all(fd, self.data)
        except BrokenPipeError:
            self.problem = "the program closed it before reading all"
        finally:
            os.close(fd)

    def join(self, timeout=None):
        if self.is_alive():
            # Still in open(): a reader of our own lets it through.
            reader = os.open(self.path, os.O_RDONLY | os.O_NONBLOCK)
            super().join(timeout)
            os.close(reader)
        super().join(timeout)


def write_all(fd, data):
    view = memoryview(data)
    while view:
        view = view[os.write(fd, view):]


def hold_open(command, workdir, env):
    """Starts a ravitol on the file and waits until it sits at the DS prompt,
    which it reaches only with the file open."""
    holder = subprocess.Popen(command, cwd=workdir, env=env, stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    seen = b""
    deadline = time.monotonic() + TIMEOUT
    while b"DS FootPrint : " not in seen:
        left = deadline - time.monotonic()
        ready, _, _ = select.select([holder.stdout], [], [], max(left, 0))
        if not ready:
            holder.kill()
            sys.exit("the holding ravitol never reached its DS prompt")
        data = os.read(holder.stdout.fileno(), 4096)
        if not data:
            sys.exit("the holding ravitol ended before its DS prompt: " + repr(seen))
        seen += data
    return holder


def release(holders):
    for holder in holders:
        holder.stdin.close()
        holder.stdout.close()
        holder.wait(timeout=TIMEOUT)


def run_live(process, case, workdir):
    """Feeds standard input in two parts around the prompt; returns stdout
    and stderr."""
    out, err = bytearray(), bytearray()
    streams = {process.stdout.fileno(): out, process.stderr.fileno(): err}
    pending = bytearray(case.stdin or b"")
    with open(os.path.join(workdir, case.live_from), "rb") as f:
        answer = f.read()
    prompted = False
    deadline = time.monotonic() + TIMEOUT
    while streams:
        if not prompted and case.live_prompt in out:
            prompted = True
            pending += answer
        writing = [process.stdin] if process.stdin and (pending or prompted) else []
        left = deadline - time.monotonic()
        if left <= 0:
            process.kill()
            process.wait()
            if not prompted:
                raise TimeoutError(f"waited {TIMEOUT} s for the prompt {case.live_prompt!r}; "
                                   f"standard output so far: {bytes(out)!r}")
            raise TimeoutError(f"the program did not end within {TIMEOUT} s")
        readable, writable, _ = select.select(list(streams), writing, [], left)
        for fd in readable:
            data = os.read(fd, 65536)
            if data:
                streams[fd] += data
            else:
                del streams[fd]
        if writable:
            try:
                if pending:
                    del pending[:os.write(process.stdin.fileno(), pending[:65536])]
                if not pending and prompted:
                    process.stdin.close()
                    process.stdin = None
            except BrokenPipeError:
                process.stdin.close()
                process.stdin = None
                pending.clear()
    if not prompted:
        process.wait()
        raise TimeoutError(f"the program ended without the prompt {case.live_prompt!r}; "
                           f"standard output: {bytes(out)!r}")
    return bytes(out), bytes(err)


def run_case(case, command, workdir, env):
    """Returns the exit status, standard output and standard error."""
    holders, fifos = make_files(case, workdir, command, env)
    try:
        streams = {}
        for kind in ("stdout", "stderr"):
            if kind in case.full:
                if not os.path.exists("/dev/full"):
                    raise InvalidCase(f"{kind} full: this system has no /dev/full")
                streams[kind] = open("/dev/full", "wb")
            else:
                streams[kind] = subprocess.PIPE
        stdin = subprocess.PIPE
        preexec = None
        if case.stdin_mode == "closed":
            stdin, preexec = None, lambda: os.close(0)
        for writer in fifos:
            if isinstance(writer, FirstFifoWriter):
                writer.start()
        process = subprocess.Popen(command + case.args, cwd=workdir, env=env, stdin=stdin,
                                   stdout=streams["stdout"], stderr=streams["stderr"],
                                   preexec_fn=preexec)
        for writer in fifos:
            if not isinstance(writer, FirstFifoWriter):
                writer.start()
        try:
            if case.stdin_mode == "live":
                out, err = run_live(process, case, workdir)
                process.wait(timeout=TIMEOUT)
            else:
                given = None if stdin is None else (case.stdin or b"")
                out, err = process.communicate(given, timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            process.kill()
            process.communicate()
            raise TimeoutError(f"the program did not end within {TIMEOUT} s")
        finally:
            for writer in fifos:
                writer.stopped.set()
                writer.join(timeout=10)
        problems = [f"fifo {os.path.basename(w.path)}: {w.problem}" for w in fifos if w.problem]
        return process.returncode, out or b"", err or b"", problems
    finally:
        release(holders)


def show(data):
    """Lines with their line ends made visible."""
    text = data.decode("latin-1")
    return [line.replace("\r", "\\r").replace("\n", "\\n") + "\n"
            for line in text.splitlines(keepends=True)]


def plain_text(data):
    return data.replace(b"\r\n", b"\n").rstrip(b"\n")


def update(case, status, out, err):
    def write(name, data):
        with open(os.path.join(case.folder, name), "wb") as f:
            f.write(data)
    write("stdout", out)
    if status != 0 or os.path.exists(os.path.join(case.folder, "status")):
        write("status", f"{status}\n".encode())
    if case.stderr is not None:
        write("stderr", plain_text(err) + b"\n")
    print(f"{case.folder}: updated (status {status}, {len(out)} bytes of standard output)")


def compare(case, status, out, err):
    failures = []
    if out != case.expected:
        diff = difflib.unified_diff(show(case.expected), show(out),
                                    "expected stdout", "actual stdout")
        failures.append("standard output differs:\n" + "".join(diff))
    if status != case.status:
        failures.append(f"exit status {status}, expected {case.status}")
    if case.stderr is not None and plain_text(case.stderr) not in plain_text(err):
        failures.append(f"standard error lacks {plain_text(case.stderr)!r}")
    return failures


def main():
    parser = argparse.ArgumentParser(description="Runs one golden case.")
    parser.add_argument("--program", required=True)
    parser.add_argument("--emulator", action="append", default=[],
                        help="a word of the command to run the program under (repeatable)")
    parser.add_argument("--platform", choices=PLATFORMS, default="linux")
    parser.add_argument("--update", action="store_true",
                        help="write the actual output into the case instead of comparing")
    parser.add_argument("case")
    options = parser.parse_args()

    folder = os.path.abspath(options.case)
    try:
        case = Case(folder, options.update)
    except InvalidCase as e:
        print(f"{options.case}: not a valid case: {e}", file=sys.stderr)
        return INVALID
    if case.only and options.platform not in case.only:
        print(f"skipped: only for {', '.join(case.only)}")
        return SKIPPED

    emulator = [e for e in options.emulator if e]
    if emulator and os.sep in emulator[0]:
        emulator[0] = os.path.abspath(emulator[0])
    command = emulator + [os.path.abspath(options.program)]
    env = dict(os.environ, WINEDEBUG="-all", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    # mkdtemp underneath: a folder of this run's own, so runs side by side
    # (two builds, two checkouts) never share a file.
    with tempfile.TemporaryDirectory(prefix="ravitol-golden-") as scratch:
        for run in range(1 if options.update else case.runs):
            workdir = os.path.join(scratch, f"run-{run + 1}")
            shutil.copytree(folder, workdir)
            if case.uses_examples:
                shutil.copytree(EXAMPLES, os.path.join(workdir, EXAMPLES_COPY))
            try:
                status, out, err, failures = run_case(case, command, workdir, env)
            except InvalidCase as e:
                print(f"{options.case}: not a valid case: {e}", file=sys.stderr)
                return INVALID
            except TimeoutError as e:
                print(f"{options.case}: run {run + 1} of {case.runs}: {e}")
                return 1
            if options.update:
                update(case, status, out, err)
                return 0
            failures += compare(case, status, out, err)
            if failures:
                if case.runs > 1:
                    print(f"run {run + 1} of {case.runs}:")
                print("\n".join(failures))
                print("standard error was:", err.decode("latin-1"))
                print("to take this run as the expected result:",
                      shlex.join([sys.argv[0], "--update"] + sys.argv[1:]))
                return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
