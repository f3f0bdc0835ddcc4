// What the program writes, as tests expect it byte for byte.
#pragma once

#include <string>

// Strings, so that tests can join them; allocating them before main cannot
// fail in a way a test would care about.
// NOLINTNEXTLINE(cert-err58-cpp)
inline const std::string Prompt = "Zadej rozmer matice: ";

// NOLINTNEXTLINE(cert-err58-cpp)
inline const std::string FiveStar =
    "Tisk matice\r\n"
    "  1  0  1  0  1\r\n"
    "  0  1  1  1  0\r\n"
    "  1  1  1  1  1\r\n"
    "  0  1  1  1  0\r\n"
    "  1  0  1  0  1\r\n";

// The heading and the star matrix of size n, as the printout has it.
inline std::string StarPrintout(int n) {
  std::string text = "Tisk matice\r\n";
  const int middle = (n + 1) / 2;
  for (int row = 1; row <= n; ++row) {
    for (int column = 1; column <= n; ++column) {
      const bool one = row == column || row + column == n + 1 || row == middle || column == middle;
      text += one ? "  1" : "  0";
    }
    text += "\r\n";
  }
  return text;
}
