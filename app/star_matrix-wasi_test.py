#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the star-matrix developers
# SPDX-License-Identifier: MIT

"""The WebAssembly program end to end, as the npm package's command runs it.

Each case starts `node star-matrix.mjs` with real files, pipes, a
pseudo-terminal or /dev/full as its descriptors and compares what it writes
with what the native program writes.

Usage: star_matrix-wasi_test.py NODE NPM_FOLDER LOCATIONS SOURCE_DIR [CASE...]
"""
import os
import pty
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

NODE, NPM, LOCATIONS, SOURCE = sys.argv[1:5]
COMMAND = [NODE, os.path.join(NPM, "star-matrix.mjs")]
# The tests' runner, which gives the module's path as argv[0] (as wasmtime
# does), with a standard output that takes no byte of any write.
TAKES_NOTHING = [NODE, os.path.join(SOURCE, "cmake/wasi-test-run.mjs"), "--stdout-takes-nothing",
                 os.path.join(NPM, "star-matrix.wasm")]
PROMPT = b"Zadej rozmer matice: "
EXPECTED = subprocess.run([os.path.join(SOURCE, "tools/verify/expected-dialogue")],
                          capture_output=True, check=True).stdout
REPORT = re.compile(rb"^Exception EInOutError in module (?P<module>[^ ]*) at (?P<location>[0-9A-F]{8})\.\r\n"
                    rb"(?P<message>.*)\r\n\r\n$")


def text_of(path, encoding="utf-8"):
    with open(path, encoding=encoding) as file:
        return file.read()


def run(stdin, stdout=subprocess.PIPE, command=COMMAND):
    """Runs command with stdin's bytes on a pipe; returns (status, out, err)."""
    done = subprocess.run(command, input=stdin, stdout=stdout, stderr=subprocess.PIPE,
                          timeout=60)
    return done.returncode, done.stdout, done.stderr


def writes_to_stdout(stdin_path, stdout):
    """The sizes of the program's writes to descriptor 1, seen by strace.

    Node.js itself writes nothing there, so every write is the program's."""
    with tempfile.NamedTemporaryFile() as log, open(stdin_path, "rb") as stdin:
        subprocess.run(["strace", "-f", "-qq", "-e", "trace=write,writev,pwrite64,pwritev",
                        "-e", "signal=none", "-o", log.name, *COMMAND],
                       stdin=stdin, stdout=stdout, stderr=subprocess.DEVNULL, timeout=60,
                       check=True)
        calls = text_of(log.name, "latin-1").splitlines()
    return [int(line.rsplit("= ", 1)[1]) for line in calls
            if re.search(r"\b(write|writev|pwrite64|pwritev)\(1,", line)]


class StarMatrixWasiTest(unittest.TestCase):
    def test_dialogue_to_a_file_and_to_a_pipe_is_byte_exact(self):
        status, out, err = run(b"4\n5\n\n")
        self.assertEqual((status, out, err), (0, EXPECTED, b""))
        with tempfile.TemporaryFile() as file:
            status, _, err = run(b"4\n5\n\n", stdout=file)
            file.seek(0)
            self.assertEqual((status, file.read(), err), (0, EXPECTED, b""))

    def test_failures_are_reported_with_status_one(self):
        # A write that takes no byte is no progress: a device failure (WASI's
        # EIO), not a retry for ever.  The module is named without its folder;
        # with a command line longer than the program keeps (4,096 bytes, 64
        # arguments), as it is with none.
        cases = [(b"", None, COMMAND, b"star-matrix", b"Read beyond end of file."),
                 (b"5\n\n", "/dev/full", COMMAND, b"star-matrix", b"Disk full."),
                 (b"5\n\n", None, TAKES_NOTHING, b"star-matrix.wasm", b"I/O error 29."),
                 (b"5\n\n", None, TAKES_NOTHING + ["x" * 4096], b"star-matrix", b"I/O error 29."),
                 (b"5\n\n", None, TAKES_NOTHING + ["x"] * 63, b"star-matrix.wasm", b"I/O error 29."),
                 (b"5\n\n", None, TAKES_NOTHING + ["x"] * 64, b"star-matrix", b"I/O error 29.")]
        for stdin, stdout, command, module, message in cases:
            with self.subTest(message=message, arguments=len(command)):
                with open(stdout or os.devnull, "wb") as target:
                    status, _, err = run(stdin, stdout=target, command=command)
                match = REPORT.match(err)
                self.assertIsNotNone(match, err)
                self.assertEqual((status, match.group("module"), match.group("message")),
                                 (1, module, message))

    def test_report_location_leads_to_the_source_line_of_the_check(self):
        with open("/dev/full", "wb") as full:
            _, _, err = run(b"5\n\n", stdout=full)
        location = REPORT.match(err).group("location").decode()
        files = dict(line.split(" ", 1) for line in text_of(LOCATIONS).splitlines())
        path = os.path.join(SOURCE, files[location[:4]])
        line = text_of(path).splitlines()[int(location[4:], 16) - 1]
        self.assertIn("CheckIo()", line, f"{path}:{int(location[4:], 16)}")

    @unittest.skipUnless(shutil.which("strace"), "no strace")
    def test_files_and_pipes_get_whole_blocks_and_a_terminal_each_statement(self):
        with tempfile.TemporaryDirectory() as work:
            answers = os.path.join(work, "answers")
            with open(answers, "wb") as file:
                file.write(b"99\n\n")
            with open(os.path.join(work, "out"), "wb") as out:
                sizes = writes_to_stdout(answers, out)
            # 29,635 bytes: 231 full blocks, then the rest at exit.
            self.assertEqual(sizes, [128] * 231 + [67])
            # A five-by-five star fits in the terminal's buffer unread.
            with open(answers, "wb") as file:
                file.write(b"5\n\n")
            master, slave = pty.openpty()
            try:
                sizes = writes_to_stdout(answers, slave)
            finally:
                os.close(slave)
                os.close(master)
            # The prompt, the heading's line, then each cell and each row's
            # line end, a statement each.
            self.assertEqual(sizes, [len(PROMPT), len(b"Tisk matice\r\n")] + ([3] * 5 + [2]) * 5)

    def test_a_terminal_shows_the_prompt_before_anything_is_typed(self):
        master, slave = pty.openpty()
        process = subprocess.Popen(COMMAND, stdin=slave, stdout=slave, stderr=slave)
        os.close(slave)
        try:
            shown = b""
            deadline = time.monotonic() + 30
            while PROMPT not in shown and time.monotonic() < deadline:
                if select.select([master], [], [], 1)[0]:
                    shown += os.read(master, 1024)
            self.assertIn(PROMPT, shown)
            os.write(master, b"5\n\n")
            self.assertEqual(process.wait(timeout=30), 0)
            while select.select([master], [], [], 0.5)[0]:
                try:
                    shown += os.read(master, 1024)
                except OSError:  # the terminal has hung up
                    break
            self.assertIn(b"Tisk matice\r\n  1  0  1  0  1", shown.replace(b"\r\r\n", b"\r\n"))
        finally:
            process.kill()
            os.close(master)

    @unittest.skip("Node.js opens /dev/null in place of a closed standard descriptor before "
                   "the program starts, so the program never sees one closed")
    def test_closed_output_is_reported(self):
        pass


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], *sys.argv[5:]], verbosity=2)
