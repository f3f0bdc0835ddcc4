// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "checker/judge/cases.h"

#include <array>

namespace {

using namespace std::string_view_literals;

// Holds the checker's cases as one constant table, which AllCases hands out in its written order.
// A row without a last field is judged on everything. The same input can stand in two rows: empty
// input is judged loosely as part of the exercise, and strictly under --all.
constexpr TWhere Pipes = TWhere::Pipes;

// The array's size is deduced, so each row must spell out TCase. Where a first answer is refused,
// a valid size follows, so that the run can still reach a star; the blank line at the end answers
// the wait for the last Enter. In the 33-byte token, the first 32 bytes are 31 zeros and a 7,
// which reads as 7; with 33 zeros they are all zeros, so 0 is refused and the 3 is needed. "\x1a"
// stands apart from "5" because a hexadecimal escape would take the 5 as another digit.
constexpr std::array Cases = {
    // What the exercise asks of every pupil's program.
    TCase{"even-then-5", "4 is even, so it asks again; then 5 and the star", "4\n5\n\n", Pipes, true},
    TCase{"size-1", "1, the smallest star", "1\n\n", Pipes, true},
    TCase{"size-99", "99, the largest star", "99\n\n", Pipes, true},
    TCase{"size-0", "0 is too small: asked again", "0\n3\n\n", Pipes, true},
    TCase{"size-minus-1", "-1 is too small: asked again", "-1\n3\n\n", Pipes, true},
    TCase{"size-100", "100 is too large: asked again", "100\n3\n\n", Pipes, true},
    TCase{"size-101", "101 is too large: asked again", "101\n3\n\n", Pipes, true},
    TCase{"word", "a word is no number: asked again", "abc\n3\n\n", Pipes, true},
    TCase{"empty-line", "an empty line is skipped, with no new prompt", "\n3\n\n", Pipes, true},
    TCase{"rest-of-line", "a number with more after it on its line: the rest is dropped", "5 7\n\n", Pipes, true},
    // How a program ends here is its own: only the prompt and the end count.
    TCase{"end-before-answer", "input ends before any answer: the prompt, then an end", "", Pipes, true,
          TJudged::PromptAndEnd},
    TCase{"end-after-size", "input ends after the size: no last Enter needed", "3\n", Pipes, true},
    TCase{"terminal", "on a terminal: each prompt before its answer, and a wait for the last Enter", "4\n5\n\n",
          TWhere::Terminal, true},
    // The runtime's reading rules and failures, with --all.
    TCase{"hex-dollar", "hexadecimal $b is 11", "$b\n\n", Pipes, false},
    TCase{"hex-x", "hexadecimal x0B is 11", "x0B\n\n", Pipes, false},
    TCase{"hex-0x", "hexadecimal 0X0b is 11", "0X0b\n\n", Pipes, false},
    TCase{"plus-sign", "a sign before the number, +5", "+5\n\n", Pipes, false},
    TCase{"two-signs", "two signs, --5, are no number", "--5\n3\n\n", Pipes, false},
    TCase{"blanks-and-word", "blanks before the number and a word after it", "   7  abc\n\n", Pipes, false},
    TCase{"point-and-comma", "5.0 and 5,0 are no numbers", "5.0\n5,0\n3\n\n", Pipes, false},
    TCase{"too-large-number", "2147483648 does not fit", "2147483648\n3\n\n", Pipes, false},
    TCase{"token-33-bytes", "a 33-byte token: only its first 32 bytes are read",
          "00000000000000000000000000000007x\n\n", Pipes, false},
    TCase{"zeros-33", "33 zeros and a 7: the token is 32 zeros", "0000000000000000000000000000000007\n3\n\n",
          Pipes, false},
    TCase{"ctrl-z-first", "Ctrl+Z ends the input", "\x1a" "5\n\n"sv, Pipes, false},
    TCase{"ctrl-z-after-size", "Ctrl+Z after the size ends the wait", "5\n\x1a"sv, Pipes, false},
    TCase{"crlf-input", "input lines ended by CR LF", "4\r\n5\r\n\r\n", Pipes, false},
    TCase{"own-end-before-answer", "star-matrix's own end of input before any answer: the report and status 1", "",
          Pipes, false},
    TCase{"failing-input", "standard input that fails every read: three prompts, then the report", "",
          TWhere::DirectoryInput, false},
    TCase{"full-disk", "output to a full disk: the report and status 1", "5\n\n", TWhere::FullDisk, false},
};

}  // namespace

// The table and its string literals last as long as the program, so callers may keep the span and
// the views in it.
std::span<const TCase> AllCases() { return Cases; }
