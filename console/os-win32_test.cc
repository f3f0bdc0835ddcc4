// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "console/os-win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "console/codes.h"
#include "console/os.h"
#include "console/win32_test_support.h"

namespace {

// Puts handle in place of the standard handle while body runs.
template <typename TBody>
auto WithStandard(TStdHandle which, HANDLE handle, TBody body) {
  // The order follows TStdHandle, whose values 0, 1 and 2 serve as the index.
  constexpr DWORD Ids[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  const DWORD id = Ids[static_cast<int>(which)];
  HANDLE saved = GetStdHandle(id);
  // The slot belongs to the whole process and takes no ownership, so the caller still closes
  // handle itself.
  SetStdHandle(id, handle);
  // The result is held so that the saved handle can go back first; body must therefore return a
  // value.
  auto result = body();
  SetStdHandle(id, saved);
  return result;
}

TEST(CodeOfLastErrorTest, SystemNumbersPassUnlessTheyNameAnotherFailure) {
  // System numbers equal to one of these would be reported with the wrong meaning: 100 would read
  // as "Read beyond end of file".
  const int32_t ownCodes[] = {IoReadBeyondEnd, IoDiskFull, IoInputNotOpen, IoOutputNotOpen,
                              IoInvalidNumber};
  const uint32_t diskFull[] = {ERROR_HANDLE_DISK_FULL, ERROR_DISK_FULL};
  // Zero is left out because as a GetLastError value it means success.
  for (uint32_t error = 1; error < 300; ++error) {
    SCOPED_TRACE(error);
    const bool colliding = std::find(std::begin(ownCodes), std::end(ownCodes),
                                     static_cast<int32_t>(error)) != std::end(ownCodes);
    const bool full = std::find(std::begin(diskFull), std::end(diskFull), error) !=
                      std::end(diskFull);
    // Both disk-full numbers, 39 and 112, become IoDiskFull; 100 collides and becomes 1100; 5
    // collides with nothing and stays 5.
    const int32_t expected =
        full ? IoDiskFull : static_cast<int32_t>(colliding ? 1000 + error : error);
    EXPECT_EQ(CodeOfLastError(error), expected);
  }
  // The console's own messages for these are the system's meaning.
  EXPECT_EQ(CodeOfLastError(ERROR_FILE_NOT_FOUND), IoFileNotFound);
  EXPECT_EQ(CodeOfLastError(ERROR_TOO_MANY_OPEN_FILES), IoTooManyOpenFiles);
  EXPECT_EQ(CodeOfLastError(ERROR_ACCESS_DENIED), IoAccessDenied);
  EXPECT_EQ(CodeOfLastError(ERROR_DISK_FULL), IoDiskFull);
  EXPECT_EQ(CodeOfLastError(ERROR_HANDLE_DISK_FULL), IoDiskFull);
}

TEST(OsOpenHandleTest, CharacterDevicesAreTerminalsAndMissingHandlesFail) {
  const THandle file(TemporaryFile());
  const TPipe pipe;
  // NUL is a character device, so it counts as a terminal although no one sees its output.
  const THandle nul(NulDevice());
  // An event is a valid kernel handle but not a file, so comparing with null and
  // INVALID_HANDLE_VALUE is not enough to reject it.
  const THandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  const struct {
    const char* Name;
    HANDLE Handle;
    bool Opens;
    // Compared only where Opens is true; in the other cases the value has no meaning.
    bool IsTerminal;
  } cases[] = {
      {"file", file.Value, true, false},
      {"pipe", pipe.Write.Value, true, false},
      {"NUL", nul.Value, true, true},
      {"no handle", nullptr, false, false},
      {"invalid handle", INVALID_HANDLE_VALUE, false, false},
      {"a handle that is no file", event.Value, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Starts as the opposite of the expected answer, so a call that leaves it unset fails the
    // test.
    bool isTerminal = !c.IsTerminal;
    const int32_t code = WithStandard(TStdHandle::Output, c.Handle,
                                      [&] { return OsOpenHandle(TStdHandle::Output, isTerminal); });
    EXPECT_EQ(code == 0, c.Opens);
    if (c.Opens) {
      EXPECT_EQ(isTerminal, c.IsTerminal);
    }
  }
}

TEST(OsReadTest, AWriterThatHasGoneIsEndOfInputAndAFailureGivesItsCode) {
  TPipe pipe;
  ASSERT_TRUE(WriteAll(pipe.Write.Value, "5\r\n"));
  // With the write end still open, the second read below would wait forever. The three bytes
  // already in the pipe stay readable.
  pipe.Write.Close();
  unsigned char buffer[128];
  const auto read = [&](HANDLE handle) {
    return WithStandard(TStdHandle::Input, handle,
                        [&] { return OsRead(TStdHandle::Input, buffer, sizeof buffer); });
  };
  // The buffer holds 128 bytes, but the read returns with the 3 that are there.
  TIoResult result = read(pipe.Read.Value);
  EXPECT_EQ(result.Count, 3);
  EXPECT_EQ(result.Error, 0);
  result = read(pipe.Read.Value);
  EXPECT_EQ(result.Count, 0);
  EXPECT_EQ(result.Error, 0);  // ERROR_BROKEN_PIPE, seen as the end

  const THandle file(TemporaryFile());
  // At the end of a file ReadFile succeeds with no bytes, whereas the broken pipe makes it fail;
  // both must look the same to the caller.
  result = read(file.Value);
  EXPECT_EQ(result.Count, 0);
  EXPECT_EQ(result.Error, 0);

  // The handle is valid but lacks the right to read, so this is a real failure and must not pass
  // for end of input.
  const THandle writeOnly(TemporaryFile(GENERIC_WRITE));
  result = read(writeOnly.Value);
  EXPECT_EQ(result.Count, 0);
  EXPECT_EQ(result.Error, IoAccessDenied);
}

TEST(OsWriteTest, AReaderThatHasGoneFailsTheWriteWithTheSystemsCode) {
  TPipe pipe;
  pipe.Read.Close();
  const unsigned char data[] = "Tisk matice\r\n";
  const TIoResult result = WithStandard(TStdHandle::Output, pipe.Write.Value, [&] {
    // One less than sizeof, to leave out the literal's terminating zero.
    return OsWrite(TStdHandle::Output, data, sizeof data - 1);
  });
  EXPECT_EQ(result.Count, 0);
  // On the write side a closed pipe stays an error, unlike in OsRead. No own code has this number,
  // so it arrives unchanged.
  EXPECT_EQ(result.Error, static_cast<int32_t>(ERROR_NO_DATA));
}

TEST(OsWriteTest, EveryByteReachesAFileAndNulTakesThemAll) {
  const THandle file(TemporaryFile());
  const THandle nul(NulDevice());
  const unsigned char data[] = "  1  0  1\r\n";
  for (HANDLE handle : {file.Value, nul.Value}) {
    const TIoResult result = WithStandard(TStdHandle::Output, handle, [&] {
      return OsWrite(TStdHandle::Output, data, sizeof data - 1);
    });
    // OsWrite may stop short by contract; here all 11 bytes must go in one call, since nothing
    // repeats it.
    EXPECT_EQ(result.Count, static_cast<int32_t>(sizeof data - 1));
    EXPECT_EQ(result.Error, 0);
  }
  // ContentsOf rewinds first, as the write left the position at the end. The comparison also shows
  // that CR LF passes untranslated.
  EXPECT_EQ(ContentsOf(file.Value), "  1  0  1\r\n");
}

TEST(OsProgramNameTest, IsTheModulesFileNameWithoutItsFolder) {
  char scratch[4096];
  // With a null argv0 the name can come only from the system. It may lie in scratch, which must
  // outlive it.
  const TBytes name = OsProgramName(nullptr, scratch, sizeof scratch);
  // This ties the test to the name of its executable; renaming that target means changing the name
  // here.
  EXPECT_EQ(std::string(name.Data, static_cast<size_t>(name.Size)), "system_tests.exe");
}

TEST(OsImageOffsetTest, AnAddressInTheProgramLiesWithinItsImage) {
  const auto* const base = reinterpret_cast<const unsigned char*>(GetModuleHandleW(nullptr));
  const auto* const dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  // A loaded module's handle is its base address, where the DOS header lies; e_lfanew leads from
  // there to the headers that hold the image's size.
  const auto* const nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const uint32_t offset = OsImageOffset(reinterpret_cast<const void*>(&OsImageOffset));
  // Offset 0 is the DOS header, so code must lie above it.
  EXPECT_GT(offset, 0u);
  EXPECT_LT(offset, nt->OptionalHeader.SizeOfImage);
}

}  // namespace
