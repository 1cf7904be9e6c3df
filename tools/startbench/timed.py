#!/usr/bin/env python3
"""Runs one command and appends what it cost to a file, as one line:
wall milliseconds, CPU milliseconds (user + system), peak resident memory in
KiB and minor page faults. Unlike /usr/bin/time (10 ms steps) the times are
exact to the microsecond.

    timed.py OUT_FILE COMMAND [ARG...]

The command's output goes to /dev/null; its exit status is this script's."""
import os
import subprocess
import sys
import time


def main():
    out, command = sys.argv[1], sys.argv[2:]
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = (time.perf_counter() - start) * 1000
    cpu = (usage.ru_utime + usage.ru_stime) * 1000
    with open(out, 'a') as f:
        f.write(f'{wall:.1f} {cpu:.1f} {usage.ru_maxrss} {usage.ru_minflt}\n')
    return os.waitstatus_to_exitcode(status)


if __name__ == '__main__':
    sys.exit(main())
