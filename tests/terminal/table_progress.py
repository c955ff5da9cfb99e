#!/usr/bin/env python3
"""Runs `ravitol --table` with standard error on a pseudo-terminal and one
report a named pipe that is written only after 1.5 s, so the run passes a
second: the terminal must show "N of M reports" written over itself and
cleared at the end, and standard output hold only the table. The same run
with standard error a pipe must write nothing there, and with standard
output on the same terminal, nothing but the table.

    table_progress.py PROGRAM EXAMPLES_FOLDER"""
import os
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import threading
import time

TIMEOUT = 30
DELAY = 1.5


def feed_later(fifo, data):
    time.sleep(DELAY)
    with open(fifo, "wb") as f:
        f.write(data)


def run(program, folder, report, on_terminal):
    """on_terminal: "stderr", "both" (standard output too) or "" (pipes)."""
    fifo = os.path.join(folder, "late.txt")
    if os.path.exists(fifo):
        os.unlink(fifo)
    os.mkfifo(fifo)
    with open(report, "rb") as f:
        data = f.read()
    writer = threading.Thread(target=feed_later, args=(fifo, data), daemon=True)
    master = slave = None
    if on_terminal:
        master, slave = pty.openpty()
    process = subprocess.Popen([program, "--table", report, fifo, report], cwd=folder,
                               stdin=subprocess.DEVNULL,
                               stdout=slave if on_terminal == "both" else subprocess.PIPE,
                               stderr=slave if on_terminal else subprocess.PIPE)
    writer.start()
    screen = b""
    if slave is not None:
        os.close(slave)
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            if not select.select([master], [], [], deadline - time.monotonic())[0]:
                break
            try:
                data = os.read(master, 4096)
            except OSError:  # the terminal's other end has closed
                break
            if not data:
                break
            screen += data
        os.close(master)
    out, err = process.communicate(timeout=TIMEOUT)
    writer.join(TIMEOUT)
    return process.returncode, out, screen if on_terminal else err


def main():
    program, examples = (os.path.abspath(arg) for arg in sys.argv[1:3])
    failures = []
    with tempfile.TemporaryDirectory(prefix="ravitol-table-progress-") as folder:
        # A copy of this run's own: ravitol locks the report it reads, and a
        # test run beside this one may be reading the examples.
        report = shutil.copy(os.path.join(examples, "segstats-4gb.txt"), folder)
        status, out, screen = run(program, folder, report, "stderr")
        rows = out.split(b"\r\n")
        if status != 0 or len(rows) != 5 or rows[-1] != b"" or b"reports" in out:
            failures.append(f"the table on standard output: status {status}, {out!r}")
        line = b"3 of 3 reports" if b"3 of 3" in screen else b"2 of 3 reports"
        expected = b"\r" + line + b"\r" + b" " * len(line) + b"\r"
        if not screen.endswith(expected) or not screen.startswith(b"\r2 of 3 reports"):
            failures.append(f"the terminal showed {screen!r}, not the progress line and "
                            f"then blanks over it")
        status, out, err = run(program, folder, report, "")
        if status != 0 or err != b"":
            failures.append(f"with standard error a pipe: status {status}, stderr {err!r}")
        status, out, screen = run(program, folder, report, "both")
        if status != 0 or b" reports" in screen or screen.count(b"\r\n") != 4:
            failures.append(f"with both on the terminal: status {status}, screen {screen!r}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
