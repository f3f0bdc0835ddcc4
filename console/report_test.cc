// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <string>

#include "console/console_test_support.h"

namespace {

TEST_F(ConsoleTest, FatalErrorWritesOutOutputThenReportsAndExitsWithOne) {
  // Codes stand as plain numbers, which pins the values behind the names. Those without a message
  // of their own, such as 104 and 1005, show the number, and -7 checks the sign.
  const struct {
    int32_t Code;
    std::string Message;
  } cases[] = {
      {2, "File not found."},     {4, "Too many open files."},
      {5, "File access denied."}, {100, "Read beyond end of file."},
      {101, "Disk full."},        {104, "I/O error 104."},
      {105, "I/O error 105."},    {106, "Invalid numeric input."},
      {32, "I/O error 32."},      {1005, "I/O error 1005."},
      {-7, "I/O error -7."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Code);
    // Each case closes the channels and leaves text in the fake, so the next must start afresh.
    ResetFakeSystem();
    WriteText("unfinished");
    // Set directly, as a failed read or write would leave it for CheckIo to find.
    PendingIoError = c.Code;
    EXPECT_EQ(RunToExit([] { CheckIo(); }), 1);
    EXPECT_EQ(Fake.Output, "unfinished");
    EXPECT_EQ(Fake.Log, "we");  // output first, so that a shared file reads in order
    EXPECT_EQ(Fake.Error, "Exception EInOutError in module star-matrix at 00C0FFEE.\r\n" +
                              c.Message + "\r\n\r\n");
    // RaiseIoError clears the code before it reports.
    EXPECT_EQ(PendingIoError, 0);
  }
}

TEST_F(ConsoleTest, ReportWritesTheModuleNameAsBytes) {
  // The percent signs would change if the name were used as a format; 300 letters overflow the
  // 128-byte buffer, so the report takes several writes; the empty name brings in the fallback.
  for (const std::string& name :
       {std::string("my %s%n%p %%matrix"), std::string(300, 'n'), std::string()}) {
    ResetFakeSystem();
    Fake.ProgramName = name;
    EXPECT_EQ(RunToExit([] { RaiseIoError(101); }), 1);
    EXPECT_EQ(Fake.Error, "Exception EInOutError in module " +
                              (name.empty() ? std::string("star-matrix") : name) +
                              " at 00C0FFEE.\r\nDisk full.\r\n\r\n");
  }
}

TEST_F(ConsoleTest, CheckIoWithNothingPendingDoesNothing) {
  // The body returns without ending the process, which RunToExit gives as 0.
  EXPECT_EQ(RunToExit([] { CheckIo(); }), 0);
  EXPECT_TRUE(Fake.Error.empty());
}

}  // namespace
