// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// What the program writes, as tests expect it byte for byte.
#pragma once

#include <cctype>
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

// The failure report for message, its location as "########".
inline std::string Report(const std::string& message, const std::string& module = "star-matrix") {
  return "Exception EInOutError in module " + module + " at ########.\r\n" + message + "\r\n\r\n";
}

// The report with its location masked, after checking that the location is
// eight upper-case hexadecimal digits.
inline std::string Masked(std::string report) {
  const size_t at = report.find(" at ");
  if (at == std::string::npos || report.size() < at + 13) return report;
  for (size_t i = at + 4; i < at + 12; ++i) {
    const auto byte = static_cast<unsigned char>(report[i]);
    if (std::isdigit(byte) == 0 && !(byte >= 'A' && byte <= 'F')) return report;
    report[i] = '#';
  }
  return report;
}
