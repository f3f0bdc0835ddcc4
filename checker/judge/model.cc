// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "checker/judge/model.h"

#include "app/program.h"
#include "console/os-fake.h"

TExpected RunModel(const TSetting& setting) {
  ResetFakeSystem();
  Fake.Input = setting.Input;
  Fake.OutputIsTerminal = setting.OnTerminal;
  if (setting.ReadError != 0) Fake.Reads.assign(8, TFakeCall{0, setting.ReadError});
  if (setting.WriteError != 0) Fake.Writes.assign(8, TFakeCall{0, setting.WriteError});
  if (setting.OnTerminal) {
    for (size_t start = 0; start < setting.Input.size();) {
      const size_t end = setting.Input.find('\n', start);
      const size_t next = end == std::string::npos ? setting.Input.size() : end + 1;
      Fake.Reads.push_back({static_cast<int32_t>(next - start), 0});
      start = next;
    }
  }
  TExpected expected;
  char name[] = "star-matrix";
  char* argv[] = {name, nullptr};
  expected.Status = RunToExit([&] { static_cast<void>(RunProgram(1, argv)); });
  expected.Output = Fake.Output;
  expected.Error = Fake.Error;
  // The log has a letter a call: each write's bytes are the next of the
  // writes' sizes; the screen at a read is what the writes before it showed.
  size_t shown = 0;
  size_t write = 0;
  for (const char call : Fake.Log) {
    if (call == 'w' && write < Fake.OutputWriteSizes.size()) {
      shown += static_cast<size_t>(Fake.OutputWriteSizes[write++]);
    } else if (call == 'r') {
      expected.ShownAtRead.push_back(Fake.Output.substr(0, shown));
    }
  }
  return expected;
}
