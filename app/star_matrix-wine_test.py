#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the star-matrix developers
# SPDX-License-Identifier: MIT

"""star-matrix.exe under Wine, seen from outside as a user sees it.

Started from a pseudo-terminal, Wine gives the program a real console: the
program takes it for a terminal, reads it in console line input (Enter is
CR LF) and draws what it writes with escape sequences, so the tests compare
the visible text, not raw bytes.  Output to /dev/full shows how a full disk
is reported.

Usage: star_matrix-wine_test.py CASE PROGRAM.exe LAUNCHER...
CASE is one of: dialogue, ctrl-z, disk-full.
"""
import os
import re
import select
import subprocess
import sys
import termios
import time

PROMPT = "Zadej rozmer matice: "
FIVE_STAR = [
    "Tisk matice",
    "  1  0  1  0  1",
    "  0  1  1  1  0",
    "  1  1  1  1  1",
    "  0  1  1  1  0",
    "  1  0  1  0  1",
]
# The first run in a new Wine prefix sets the prefix up, which takes a while.
PATIENCE = 60.0
CSI = re.compile(rb"\x1b\[([0-9;?]*)([@-~])|\x1b\][^\x07]*\x07|\x1b[()][0-9A-Za-z]")


def visible(data):
    """The text a terminal shows for data, lines stripped of trailing blanks."""
    lines = [[]]
    row = col = 0

    def put(char):
        line = lines[row]
        line.extend(" " * (col + 1 - len(line)))
        line[col] = char

    at = 0
    while at < len(data):
        match = CSI.match(data, at)
        if match:
            at = match.end()
            params, final = match.group(1) or b"", match.group(2) or b""
            count = int(params) if params.isdigit() else 1
            if final == b"C":
                col += count
            elif final == b"D":
                col = max(0, col - count)
            elif final == b"K":
                del lines[row][col:]
            elif final == b"H":
                parts = [int(p) if p else 1 for p in params.split(b";")] if params else [1, 1]
                row, col = parts[0] - 1, (parts[1] if len(parts) > 1 else 1) - 1
                while len(lines) <= row:
                    lines.append([])
            elif final == b"J" and params == b"2":
                lines = [[] for _ in lines]
            continue
        byte = data[at]
        at += 1
        if byte == 0x0D:
            col = 0
        elif byte == 0x0A:
            row += 1
            if len(lines) <= row:
                lines.append([])
        elif byte >= 0x20:
            put(chr(byte))
            col += 1
    text = ["".join(line).rstrip() for line in lines]
    while text and not text[-1]:
        text.pop()
    return text


class Console:
    """The program under Wine on a pseudo-terminal."""

    def __init__(self, command):
        self.pid, self.master = os.forkpty()
        if self.pid == 0:
            os.execvp(command[0], command)
        self.data = b""
        self.status = None

    def pump(self, until, what):
        deadline = time.monotonic() + PATIENCE
        while not until():
            left = deadline - time.monotonic()
            if left <= 0:
                fail(f"waited {PATIENCE:.0f} s for {what}; the screen shows:", visible(self.data))
            ready, _, _ = select.select([self.master], [], [], min(left, 0.05))
            if ready:
                try:
                    chunk = os.read(self.master, 65536)
                except OSError:  # EIO: the terminal's other side has gone
                    chunk = b""
                if not chunk:
                    self.wait()
                    if not until():
                        fail(f"the program ended before {what}:", visible(self.data))
                    return
                self.data += chunk

    def screen(self):
        return visible(self.data)

    def shows(self, text):
        return "\n".join(self.screen()).count(text)

    def raw(self):
        return not termios.tcgetattr(self.master)[3] & termios.ICANON

    def type(self, keys):
        os.write(self.master, keys)

    def wait(self):
        if self.status is None:
            _, status = os.waitpid(self.pid, 0)
            self.status = os.waitstatus_to_exitcode(status)
        return self.status

    def finish(self):
        self.pump(lambda: self.status is not None, "the end of the program")
        return self.status


def fail(message, screen=None):
    print("FAILED:", message, file=sys.stderr)
    for line in screen or []:
        print("  |" + line, file=sys.stderr)
    sys.exit(1)


def expect(what, actual, expected):
    if actual != expected:
        fail(f"{what}: expected {expected!r}, got {actual!r}")


def start_typing(console):
    # Wine switches the terminal to raw mode a moment after the prompt shows;
    # typed before that, Enter would reach it as LF, not CR.
    console.pump(lambda: console.shows(PROMPT.rstrip()) >= 1, "the first prompt")
    console.pump(console.raw, "the terminal in raw mode")


def answer(console, keys, prompts):
    console.type(keys)
    console.pump(lambda: console.shows(PROMPT.rstrip()) >= prompts, f"prompt {prompts}")


def dialogue(command):
    console = Console(command)
    start_typing(console)
    answer(console, b"4\r", 2)
    answer(console, b"abc\r", 3)
    console.type(b"5\r")
    console.pump(lambda: console.screen()[-1:] == [FIVE_STAR[-1]], "the printout")
    console.type(b"\r")
    expect("exit status", console.finish(), 0)
    expected = [PROMPT + "4", PROMPT + "abc", PROMPT + "5"] + FIVE_STAR
    expect("screen", console.screen(), expected)


def ctrl_z(command):
    console = Console(command)
    start_typing(console)
    # Wine leaves ISIG on, and the terminal would stop Wine itself for a
    # Ctrl+Z; without it, the byte reaches the console.
    attributes = termios.tcgetattr(console.master)
    attributes[3] &= ~termios.ISIG
    termios.tcsetattr(console.master, termios.TCSANOW, attributes)
    console.type(b"\x1a\r")
    expect("exit status", console.finish(), 1)
    screen = [re.sub(r" at [0-9A-F]{8}\.$", " at XXXXXXXX.", line) for line in console.screen()]
    expect("screen", screen, [
        PROMPT + "^Z",
        "Exception EInOutError in module star-matrix.exe at XXXXXXXX.",
        "Read beyond end of file.",
    ])


def disk_full(command):
    with open("/dev/full", "wb") as full:
        run = subprocess.run(command, input=b"5\r\n\r\n", stdout=full, stderr=subprocess.PIPE,
                             timeout=PATIENCE)
    report = re.sub(rb" at [0-9A-F]{8}\.", b" at XXXXXXXX.", run.stderr)
    expect("report", report,
           b"Exception EInOutError in module star-matrix.exe at XXXXXXXX.\r\nDisk full.\r\n\r\n")
    expect("exit status", run.returncode, 1)


def main():
    case, program, launcher = sys.argv[1], sys.argv[2], sys.argv[3:]
    cases = {"dialogue": dialogue, "ctrl-z": ctrl_z, "disk-full": disk_full}
    cases[case](launcher + [program])
    print(f"{case}: passed")


if __name__ == "__main__":
    main()
