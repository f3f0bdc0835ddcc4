// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "checker/cases.h"

#include <array>

namespace {

using namespace std::string_view_literals;

// Lists what a pupil's program is tried with, in the order in which RunChecks runs the cases and
// gathers their results. An entry holds no expected output: that comes from running the model on
// the same input, so a new case needs only a name, an input and a stream set-up. The Exercise
// flag, not the place in the table, decides whether a case runs without --all. One input may stand
// here twice with different set-ups: "4\n5\n\n" goes through pipes and also to a terminal, where
// each answer waits for its prompt.
constexpr std::array Cases = {
    // What the exercise asks of every pupil's program.
    TCase{"4 is even, so it asks again; then 5 and the star", "4\n5\n\n", TWhere::Pipes, true},
    TCase{"1, the smallest star", "1\n\n", TWhere::Pipes, true},
    TCase{"99, the largest star", "99\n\n", TWhere::Pipes, true},
    TCase{"0 is too small: asked again", "0\n3\n\n", TWhere::Pipes, true},
    TCase{"-1 is too small: asked again", "-1\n3\n\n", TWhere::Pipes, true},
    TCase{"100 is too large: asked again", "100\n3\n\n", TWhere::Pipes, true},
    TCase{"101 is too large: asked again", "101\n3\n\n", TWhere::Pipes, true},
    TCase{"a word is no number: asked again", "abc\n3\n\n", TWhere::Pipes, true},
    TCase{"an empty line is skipped, with no new prompt", "\n3\n\n", TWhere::Pipes, true},
    TCase{"a number with more after it on its line: the rest is dropped", "5 7\n\n", TWhere::Pipes, true},
    TCase{"input ends before any answer", "", TWhere::Pipes, true},
    TCase{"input ends after the size: no last Enter needed", "3\n", TWhere::Pipes, true},
    TCase{"on a terminal: each prompt before its answer, and a wait for the last Enter", "4\n5\n\n",
          TWhere::Terminal, true},
    // The runtime's reading rules and failures, with --all.
    TCase{"hexadecimal $b is 11", "$b\n\n", TWhere::Pipes, false},
    TCase{"hexadecimal x0B is 11", "x0B\n\n", TWhere::Pipes, false},
    TCase{"hexadecimal 0X0b is 11", "0X0b\n\n", TWhere::Pipes, false},
    TCase{"a sign before the number, +5", "+5\n\n", TWhere::Pipes, false},
    TCase{"two signs, --5, are no number", "--5\n3\n\n", TWhere::Pipes, false},
    TCase{"blanks before the number and a word after it", "   7  abc\n\n", TWhere::Pipes, false},
    TCase{"5.0 and 5,0 are no numbers", "5.0\n5,0\n3\n\n", TWhere::Pipes, false},
    TCase{"2147483648 does not fit", "2147483648\n3\n\n", TWhere::Pipes, false},
    TCase{"a 33-byte token: only its first 32 bytes are read", "00000000000000000000000000000007x\n\n",
          TWhere::Pipes, false},
    TCase{"33 zeros and a 7: the token is 32 zeros", "0000000000000000000000000000000007\n3\n\n",
          TWhere::Pipes, false},
    TCase{"Ctrl+Z ends the input", "\x1a" "5\n\n"sv, TWhere::Pipes, false},
    TCase{"Ctrl+Z after the size ends the wait", "5\n\x1a"sv, TWhere::Pipes, false},
    TCase{"input lines ended by CR LF", "4\r\n5\r\n\r\n", TWhere::Pipes, false},
    TCase{"standard input that fails every read: three prompts, then the report", "", TWhere::DirectoryInput,
          false},
    TCase{"output to a full disk: the report and status 1", "5\n\n", TWhere::FullDisk, false},
};

}  // namespace

// The span stays valid for the whole run, as the array has static storage and its names and inputs
// are views of string literals. The array's length is deduced from its entries, so adding one
// needs no count changed.
std::span<const TCase> AllCases() { return Cases; }
