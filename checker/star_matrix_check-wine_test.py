#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the star-matrix developers
# SPDX-License-Identifier: MIT

"""star-matrix-check.exe under Wine, as a teacher runs it: star-matrix.exe
passes, on pipes and on Wine's pseudo console; a pupil's program that holds
its prompt back, or ends without waiting for the last Enter, fails the
terminal's case alone; one that writes something else fails; one that does
not exist is told; a report is in Czech where the locale asks for it, on a
console too; and a class is a table of its pupils, what else its folder
holds left out.

Usage: star_matrix_check-wine_test.py CHECKER.exe STAR-MATRIX.exe PUPIL.exe LAUNCHER...
"""
import os
import pty
import shutil
import subprocess
import sys
import tempfile

# The first run in a new Wine prefix sets the prefix up, which takes a while.
PATIENCE = 120
TERMINAL = "on a terminal: each prompt before its answer, and a wait for the last Enter"


def check(launcher, checker, arguments, locale="C"):
    environment = dict(os.environ, LC_ALL=locale)
    done = subprocess.run([*launcher, checker, *arguments], stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=PATIENCE, env=environment)
    # Text on Windows: its lines end in CR LF.
    text = [stream.decode("utf-8", "replace").replace("\r\n", "\n") for stream in (done.stdout, done.stderr)]
    return done.returncode, *text


def on_console(launcher, checker, arguments, locale):
    """What the checker shows on a console: Wine gives a program one where
    its streams are a terminal's, and writes the screen to it in UTF-8."""
    leader, follower = pty.openpty()
    done = subprocess.Popen([*launcher, checker, *arguments], stdin=follower, stdout=follower, stderr=follower,
                            env=dict(os.environ, LC_ALL=locale))
    os.close(follower)
    shown = b""
    while True:
        try:
            chunk = os.read(leader, 65536)
        except OSError:  # the terminal's last writer has gone
            break
        if not chunk:
            break
        shown += chunk
    os.close(leader)
    return done.wait(timeout=PATIENCE), shown.decode("utf-8", "replace")


def main():
    checker, program, pupil, *launcher = sys.argv[1:]
    folder = tempfile.mkdtemp(prefix="star-matrix-check-wine-")
    shutil.copy(program, os.path.join(folder, "adamek.exe"))
    # Names beyond the code page, which only the wide API starts.
    for name in ("Horáková.exe", "Horáková Eva.exe"):
        shutil.copy(program, os.path.join(folder, name))
    with open(os.path.join(folder, "notes.txt"), "w", encoding="ascii") as notes:
        notes.write("not a program\n")
    cases = [
        # arguments, locale, status, the last line, what else the output or standard error says
        ([program], "C", 0, "13 passed, 0 failed",
         [f"ok      {TERMINAL}\n", "not confined: Windows bounds a case's processes and runs the program at low "
          "integrity, but Wine does not enforce integrity levels"]),
        (["--all", program], "C", 0, "27 passed, 0 failed, 2 skipped", []),
        (["--timeout", "2", pupil, "hold-prompt"], "C", 1, "12 passed, 1 failed",
         [f"FAILED  {TERMINAL}\n", "the screen did not show what comes before answer 1 within 2 s"]),
        (["--timeout", "2", pupil, "no-wait"], "C", 1, "12 passed, 1 failed",
         [f"FAILED  {TERMINAL}\n", "ended without waiting for the last Enter"]),
        # The last Enter typed, then left unread, however late the console takes it.
        (["--timeout", "2", pupil, "no-wait-late"], "C", 1, "12 passed, 1 failed",
         [f"FAILED  {TERMINAL}\n", "ended without waiting for the last Enter"]),
        (["cmd.exe", "/c", "echo", "4"], "C", 1, "0 passed, 13 failed", []),
        (["no-such-pupil.exe"], "C", 2, "",
         ["star-matrix-check: no-such-pupil.exe does not exist\n"]),
        ([pupil, "no-anti-diagonal"], "cs_CZ.UTF-8", 1, "prošlo: 2, neprošlo: 11",
         ["NEPROŠEL  99, největší hvězda\n", "obrazovka se liší na řádku 4 ve sloupci 15\n"]),
        # A pupil's name without its program's ending; what is no program, left out.
        # Wine reads Linux's file names in the locale's character set.
        (["--class", folder], "C.UTF-8", 0, "pupils: 3 passed every case, 0 did not",
         ["adamek        +  +  +  +  +  +  +  +  +  +  +  +  +      13       0\n",
          "Horáková      +  +  +  +  +  +  +  +  +  +  +  +  +      13       0\n",
          "Horáková Eva  +  +  +  +  +  +  +  +  +  +  +  +  +      13       0\n",
          "left out, and not counted:\n  notes.txt: a document, not a program\n"]),
        ([os.path.join(folder, "Horáková Eva.exe")], "C.UTF-8", 0, "13 passed, 0 failed", ["Horáková Eva.exe: "]),
    ]
    failed = False
    for arguments, locale, status, last, said in cases:
        got_status, output, error = check(launcher, checker, arguments, locale)
        # Wine's own messages may come with the checker's.
        if (got_status != status or not output.endswith(last + ("\n" if last else "")) or
                any(text not in output + error for text in said)):
            print(f"{' '.join(arguments)}: status {got_status}, output:\n{output}\nerror:\n{error}", file=sys.stderr)
            failed = True
    shutil.rmtree(folder)
    status, shown = on_console(launcher, checker, [pupil, "no-anti-diagonal"], "cs_CZ.UTF-8")
    if status != 1 or "největší hvězda" not in shown or "prošlo: 2, neprošlo: 11" not in shown:
        print(f"on a console: status {status}, shown:\n{shown}", file=sys.stderr)
        failed = True
    sys.exit(1 if failed else 0)


main()
