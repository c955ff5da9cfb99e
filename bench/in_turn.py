#!/usr/bin/env python3
"""Times programs on one report against cat of it, taking a run of each in
turn, so that a load that comes and goes on a shared machine falls on all of
them alike (a block of runs of one command, as hyperfine takes them, can
meet a quiet minute that the next block does not).

    bench/in_turn.py [--runs N] REPORT PROGRAM...

Prints, for each program, its median wall time and its median processor time
(user and system) over cat's, and the load average when the runs began.
Every program runs as PROGRAM REPORT with standard input, output and error
on /dev/null."""
import argparse
import os
import statistics
import sys
import time

CAT = "/usr/bin/cat"


def run_once(program, report, null):
    """Wall seconds and processor seconds of one run."""
    actions = [(os.POSIX_SPAWN_DUP2, null, fd) for fd in (0, 1, 2)]
    start = time.perf_counter()
    pid = os.posix_spawn(program, [program, report], os.environ, file_actions=actions)
    _, _, usage = os.wait4(pid, 0)
    return time.perf_counter() - start, usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=21)
    parser.add_argument("report")
    parser.add_argument("programs", nargs="+")
    options = parser.parse_args()
    programs = [os.path.abspath(p) for p in options.programs] + [CAT]
    null = os.open(os.devnull, os.O_RDWR)
    load = os.getloadavg()[0]
    wall = {p: [] for p in programs}
    cpu = {p: [] for p in programs}
    for round_ in range(options.runs + 2):
        for program in programs:
            seconds, busy = run_once(program, options.report, null)
            if round_ >= 2:  # the first two rounds warm the page cache
                wall[program].append(seconds)
                cpu[program].append(busy)
    cat_wall = statistics.median(wall[CAT])
    cat_cpu = statistics.median(cpu[CAT])
    print(f"{os.path.basename(options.report)}: load {load:.2f}, cat {cat_wall * 1000:.1f} ms")
    for program in programs[:-1]:
        print(f"  {program}: {statistics.median(wall[program]) / cat_wall:.2f} x cat, "
              f"processor time {statistics.median(cpu[program]) / cat_cpu:.2f} x cat")
    return 0


if __name__ == "__main__":
    sys.exit(main())
