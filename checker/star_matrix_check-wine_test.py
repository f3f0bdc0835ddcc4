#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the star-matrix developers
# SPDX-License-Identifier: MIT

"""star-matrix-check.exe under Wine, as a teacher runs it: star-matrix.exe
passes, a program that writes something else fails, and one that does not
exist is told.  Wine has no pseudo-terminal for a program it starts with
pipes, so the terminal's case is skipped.

Usage: star_matrix_check-wine_test.py CHECKER.exe STAR-MATRIX.exe LAUNCHER...
"""
import subprocess
import sys

# The first run in a new Wine prefix sets the prefix up, which takes a while.
PATIENCE = 120


def check(launcher, checker, *arguments):
    done = subprocess.run([*launcher, checker, *arguments], stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=PATIENCE)
    # Text on Windows: its lines end in CR LF.
    text = [stream.decode("ascii", "replace").replace("\r\n", "\n") for stream in (done.stdout, done.stderr)]
    return done.returncode, *text


def main():
    checker, program, *launcher = sys.argv[1:]
    cases = [
        ([program], 0, "12 passed, 0 failed, 1 skipped\n", ""),
        (["--all", program], 0, "26 passed, 0 failed, 3 skipped\n", ""),
        (["cmd.exe", "/c", "echo", "4"], 1, "0 passed, 12 failed, 1 skipped\n", ""),
        (["no-such-pupil.exe"], 2, "", "star-matrix-check: no-such-pupil.exe cannot be started: File not found\n"),
    ]
    failed = False
    for arguments, status, last, said in cases:
        got_status, output, error = check(launcher, checker, *arguments)
        # Wine's own messages may come with the checker's.
        if got_status != status or not output.endswith(last) or (said and said not in error):
            print(f"{' '.join(arguments)}: status {got_status}, output:\n{output}\nerror:\n{error}", file=sys.stderr)
            failed = True
    sys.exit(1 if failed else 0)


main()
