#!/usr/bin/env python3
"""Drives `ravitol /i` through a pseudo-terminal, as an administrator would:
waits for each prompt to stand on the screen, types the answer and Enter,
and checks the whole screen against the piped golden case of the same
figures, with the terminal's echo of each answer added. Also: Ctrl-D at the
first prompt, and standard output redirected to a file, or into a pipe,
while the answers are typed at the terminal."""
import os
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import termios
import time

TIMEOUT = 30
LABELS = [b"Physical memory (Bytes) : ", b"NLM Footprint   (Bytes) : ",
          b"NLM High Water  (Bytes) : ", b"UAS             (Bytes) : ",
          b"DS Foot print   (Bytes) : "]


def read_until(fd, screen, wanted):
    """Reads the terminal until the screen ends with `wanted`; the program
    must then be waiting, with nothing written after it."""
    deadline = time.monotonic() + TIMEOUT
    while not screen.endswith(wanted):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            sys.exit(f"waited in vain for {wanted!r}; the screen shows {bytes(screen)!r}")
        try:
            data = os.read(fd, 4096)
        except OSError:
            data = b""
        if not data:
            sys.exit(f"the program ended before {wanted!r}; the screen shows {bytes(screen)!r}")
        screen += data
    time.sleep(0.2)
    if select.select([fd], [], [], 0)[0]:
        sys.exit(f"more output after the prompt {wanted!r}: {os.read(fd, 4096)!r}")


def read_rest(fd, screen):
    while select.select([fd], [], [], TIMEOUT)[0]:
        try:
            data = os.read(fd, 4096)
        except OSError:
            return
        if not data:
            return
        screen += data


def converse(program, args, exchanges, stdout=None):
    """Runs the program on a terminal; `stdout`, when given, is a file that
    takes its standard output instead."""
    master, slave = pty.openpty()
    # The program's CR LF reaches the screen as written: no output
    # processing by the terminal.
    attributes = termios.tcgetattr(slave)
    attributes[1] &= ~termios.OPOST
    termios.tcsetattr(slave, termios.TCSANOW, attributes)
    process = subprocess.Popen([program] + args, stdin=slave,
                               stdout=slave if stdout is None else stdout, stderr=slave,
                               close_fds=True, cwd=os.path.dirname(os.path.abspath(__file__)))
    os.close(slave)
    screen = bytearray()
    for prompt, answer in exchanges:
        read_until(master, screen, prompt)
        # Enter after each answer; Ctrl-D (end of input) stands alone.
        os.write(master, answer if answer == b"\x04" else answer + b"\r")
    read_rest(master, screen)
    status = process.wait(timeout=TIMEOUT)
    os.close(master)
    return bytes(screen), status


def check(name, screen, status, expected, expected_status=0):
    if screen != expected or status != expected_status:
        print(f"{name}: status {status} (expected {expected_status})")
        print(f"screen:   {screen!r}")
        print(f"expected: {expected!r}")
        return False
    return True


def main():
    program = os.path.abspath(sys.argv[1])
    cases = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "golden", "cases")
    ok = True

    # The five figures typed; the screen is the piped case's output with
    # each answer echoed behind its prompt.
    answers = [b"3221225472", b"536,870,912 bytes", b"805306368", b"1 073 741 824", b"104857600"]
    with open(os.path.join(cases, "settings", "machine_under_3250mb_leaves_the_uas_out", "stdout"), "rb") as f:
        expected = f.read()
    for label, answer in zip(LABELS, answers):
        expected = expected.replace(label, label + answer + b"\n", 1)
    screen, status = converse(program, ["/i"], zip(LABELS, answers))
    ok &= check("keyboard entry", screen, status, expected)

    # The DS prompt of a report scan, answered at the terminal.
    case = os.path.join(cases, "scanner", "summary_line_prompts_for_ds")
    with open(os.path.join(case, "stdout"), "rb") as f:
        expected = f.read().replace(b"DS FootPrint : ", b"DS FootPrint : $1000\n")
    # ravitol locks the report it reads, so a test run beside this one must
    # not be handed the same file: this run reads its own copy.
    with tempfile.TemporaryDirectory(prefix="ravitol-dialogue-") as folder:
        report = shutil.copy(os.path.join(cases, "..", "fixtures", "ds-prompt-report.txt"), folder)
        screen, status = converse(program, [report], [(b"DS FootPrint : ", b"$1000")])
    ok &= check("DS prompt", screen, status, expected)

    # Ctrl-D at the first prompt ends the input: the other four prompts
    # follow at once, each figure 0, without waiting for more.
    with open(os.path.join(cases, "keyboard", "input_ends_after_0_figures", "stdout"), "rb") as f:
        expected = f.read()
    screen, status = converse(program, ["/i"], [(LABELS[0], b"\x04")])
    ok &= check("Ctrl-D at the first prompt", screen, status, expected)

    # Standard output to a file, answers typed at the terminal: each prompt
    # is on the screen too, and the file holds exactly the piped bytes.
    with open(os.path.join(cases, "settings", "machine_under_3250mb_leaves_the_uas_out", "stdout"), "rb") as f:
        expected_file = f.read()
    with tempfile.TemporaryFile() as advice:
        screen, status = converse(program, ["/i"], zip(LABELS, answers), stdout=advice)
        advice.seek(0)
        written = advice.read()
    expected = b"".join(label + answer + b"\n" for label, answer in zip(LABELS, answers))
    ok &= check("prompts behind a redirect (screen)", screen, status, expected)
    ok &= check("prompts behind a redirect (file)", written, status, expected_file)

    # Standard output into a pipe (`ravitol /i | tee advice.txt`): the next
    # program shows the prompts, so the screen holds only the typed answers,
    # not a second copy of each prompt.
    reader, writer = os.pipe()
    try:
        # Each answer is typed once the screen shows the echo of the one
        # before, and nothing after it.
        echoes = [b""] + [answer + b"\n" for answer in answers[:-1]]
        screen, status = converse(program, ["/i"], zip(echoes, answers), stdout=writer)
    finally:
        os.close(writer)
    with os.fdopen(reader, "rb") as piped:
        written = piped.read()
    expected = b"".join(answer + b"\n" for answer in answers)
    ok &= check("prompts into a pipe (screen)", screen, status, expected)
    ok &= check("prompts into a pipe (pipe)", written, status, expected_file)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
