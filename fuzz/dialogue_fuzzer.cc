// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// Whole runs of the program over a scripted standard input, checked against
// what any run must look like: it ends, it asks at most once per answer it
// reads, and its output is the prompts, then the heading and the matrix of an
// odd size from 1 to 99.

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/expected_texts_test_support.h"
#include "app/program.h"
#include "console/os-fake.h"
#include "fuzz/fuzz_input.h"

namespace {

constexpr std::string_view ReportStart =
    "Exception EInOutError in module star-matrix at 00C0FFEE.\r\n";

[[noreturn]] void Fail(const char* what) {
  (void)std::fprintf(stderr, "%s\nstandard output:\n%s\nerror output:\n%s\n", what,
                     Fake.Output.c_str(), Fake.Error.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TFuzzInput decoded = DecodeFuzzInput(data, size);
  ScriptStandardInput(decoded);
  // Flag bit 0: standard output is a terminal; bits 1 to 3: every write takes
  // at most that many bytes (0: all).
  Fake.OutputIsTerminal = (decoded.Flags[0] & 1) != 0;
  Fake.WriteLimit = decoded.Flags[0] >> 1 & 7;

  MatrixSize = 0;
  char name[] = "star-matrix";
  char* argv[] = {name, nullptr};
  const int32_t status = RunToExit([&] { RunProgram(1, argv); });

  size_t prompts = 0;
  while (Fake.Output.compare(prompts * Prompt.size(), Prompt.size(), Prompt) == 0) ++prompts;
  const std::string afterPrompts = Fake.Output.substr(prompts * Prompt.size());

  // Every prompt after the first follows an answer that used up a line end or
  // met a failed read.
  const auto lineEnds = std::count(decoded.Input.begin(), decoded.Input.end(), '\n');
  const auto failedReads = std::count_if(decoded.Reads.begin(), decoded.Reads.end(),
                                         [](const TFakeCall& read) { return read.Error != 0; });
  if (prompts == 0) Fail("no prompt");
  if (static_cast<std::ptrdiff_t>(prompts) > 1 + lineEnds + failedReads)
    Fail("more prompts than answers");

  const bool sizeAccepted = MatrixSize >= 1 && MatrixSize <= 99 && MatrixSize % 2 == 1;
  const bool printed = sizeAccepted && afterPrompts == StarPrintout(MatrixSize);
  if (status == 0) {
    if (!printed) Fail("a normal end without the matrix of an odd size from 1 to 99");
    if (!Fake.Error.empty()) Fail("a normal end with a report");
  } else if (status == 1) {
    if (!afterPrompts.empty() && !printed) Fail("a failed run that printed more than prompts");
    if (Fake.Error.compare(0, ReportStart.size(), ReportStart) != 0) Fail("no report");
    if (Fake.Error.size() < ReportStart.size() + 5 ||
        Fake.Error.compare(Fake.Error.size() - 5, 5, ".\r\n\r\n") != 0) {
      Fail("a report that does not end as it must");
    }
  } else {
    Fail("an exit status other than 0 or 1");
  }
  return 0;
}
