// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "checker/report.h"

#include <cstdio>

namespace {

// Builds the two forms of the report, each by appending to one string in the order of the results.
// A case passes exactly when it has no differences, so both forms decide it from that list. A
// result's strings reach the JSON only through Json, which quotes and escapes them, so that a
// quote or a control byte in a program's output cannot break the document.
std::string Json(std::string_view text) {
  std::string result = "\"";
  for (const char c : text) {
    // Where char is signed, byte 0xe9 would be negative and print as ffffffe9.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      result += '\\';
      result += c;
    } else if (byte < 0x20 || byte > 0x7e) {
      // The texts are the program's bytes, which need not be UTF-8: each
      // byte outside printable ASCII is the code point of its value.
      char escaped[8];
      static_cast<void>(std::snprintf(escaped, sizeof escaped, "\\u%04x", byte));
      result += escaped;
    } else {
      result += c;
    }
  }
  return result + "\"";
}

}  // namespace

std::string TextReport(const std::vector<TResult>& results, const std::vector<TResult>& skipped) {
  std::string text;
  size_t passed = 0;
  for (const TResult& result : results) {
    const bool ok = result.Differences.empty();
    passed += ok ? 1 : 0;
    text += ok ? "ok      " : "FAILED  ";
    text += result.Name;
    text += '\n';
    for (const TDifference& difference : result.Differences) {
      text += "        " + difference.Message + "\n";
      // With neither side present, the message stands alone.
      if (difference.Expected || difference.Got) {
        text += "          expected " + (difference.Expected ? Visible(*difference.Expected) : "(nothing more)") + "\n";
        text += "          got      " + (difference.Got ? Visible(*difference.Got) : "(nothing more)") + "\n";
      }
    }
  }
  for (const TResult& result : skipped) {
    // A skipped case must carry its reason as its first difference: front() needs one.
    text += "skip    " + std::string(result.Name) + ": " + result.Differences.front().Message + "\n";
  }
  text += std::to_string(passed) + " passed, " + std::to_string(results.size() - passed) + " failed";
  if (!skipped.empty()) text += ", " + std::to_string(skipped.size()) + " skipped";
  text += '\n';
  return text;
}

std::string JsonReport(const std::vector<TResult>& results) {
  std::string json = "[";
  for (size_t i = 0; i < results.size(); ++i) {
    const TResult& result = results[i];
    json += i == 0 ? "\n" : ",\n";
    json += "  {\"name\": " + Json(result.Name) + ", \"passed\": " + (result.Differences.empty() ? "true" : "false") +
            ", \"differences\": [";
    for (size_t j = 0; j < result.Differences.size(); ++j) {
      const TDifference& difference = result.Differences[j];
      json += j == 0 ? "" : ", ";
      json += "{\"kind\": " + Json(difference.Kind) + ", \"message\": " + Json(difference.Message);
      // Lines count from 1; at 0 the key is left out.
      if (difference.Line > 0) json += ", \"line\": " + std::to_string(difference.Line);
      if (difference.Expected || difference.Got) {
        // null marks a side with nothing there, which "" would confuse with an empty text.
        json += ", \"expected\": " + (difference.Expected ? Json(*difference.Expected) : "null") +
                ", \"got\": " + (difference.Got ? Json(*difference.Got) : "null");
      }
      json += "}";
    }
    json += "]}";
  }
  return json + "\n]\n";
}
