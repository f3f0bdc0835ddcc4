// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "console/os-wasi.h"

#include <gtest/gtest.h>
#include <wasi/api.h>

#include <cstdint>
#include <string>

#include "console/codes.h"
#include "console/os.h"

namespace {

TEST(CodeOfWasiErrnoTest, FailuresWithAMessageAreTheirCodeAndCollisionsMoveAway) {
  struct TCase {
    uint16_t Errno;
    int32_t Code;
  };
  const TCase cases[] = {
      {__WASI_ERRNO_NOSPC, IoDiskFull},
      {__WASI_ERRNO_DQUOT, IoDiskFull},
      {__WASI_ERRNO_NOENT, IoFileNotFound},
      {__WASI_ERRNO_MFILE, IoTooManyOpenFiles},
      {__WASI_ERRNO_NFILE, IoTooManyOpenFiles},
      {__WASI_ERRNO_ACCES, IoAccessDenied},
      {__WASI_ERRNO_PERM, IoAccessDenied},
      // 4 and 5 are the console's own codes of another meaning.
      {__WASI_ERRNO_ADDRNOTAVAIL, 1004},
      {__WASI_ERRNO_AFNOSUPPORT, 1005},
      // The rest keep WASI's numbers.
      {__WASI_ERRNO_PIPE, 64},
      {__WASI_ERRNO_BADF, 8},
      {__WASI_ERRNO_IO, 29},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Errno);
    EXPECT_EQ(CodeOfWasiErrno(c.Errno), c.Code);
  }
}

// The runner hands the program the process's own descriptors; under ctest
// standard output is a pipe or a file, never a closed descriptor.
TEST(OsOpenHandleTest, TheRunnersStandardOutputIsUsable) {
  bool isTerminal = true;
  EXPECT_EQ(OsOpenHandle(TStdHandle::Output, isTerminal), 0);
}

TEST(OsOpenHandleTest, ADescriptorThatIsNotOpenGivesItsCode) {
  // Standard error's number plus one hundred is open nowhere.
  bool isTerminal = false;
  EXPECT_EQ(OsOpenHandle(static_cast<TStdHandle>(102), isTerminal), __WASI_ERRNO_BADF);
}

// Hosts pass the module's name or its path: our launcher passes
// star-matrix, wasmtime the path it was given.
TEST(OsProgramNameTest, IsArgv0WithoutItsFolder) {
  struct TCase {
    const char* Argv0;
    const char* Name;
  };
  const TCase cases[] = {
      {"star-matrix", "star-matrix"},
      {"./build/star-matrix.wasm", "star-matrix.wasm"},
      {"/usr/lib/node_modules/star-matrix/star-matrix.wasm", "star-matrix.wasm"},
      {"build/", ""},
      {"", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Argv0);
    const TBytes name = OsProgramName(c.Argv0, nullptr, 0);
    EXPECT_EQ(std::string(name.Data, static_cast<size_t>(name.Size)), c.Name);
  }
  EXPECT_EQ(OsProgramName(nullptr, nullptr, 0).Data, nullptr);
}

}  // namespace
