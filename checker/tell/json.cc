// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "checker/tell/json.h"

#include <cstdio>

#include "checker/tell/report.h"
#include "checker/tell/words.h"

namespace {

// A JSON string of text.  The checker's words are UTF-8, and stay so; a
// pupil's program's bytes need not be: each byte of those outside printable
// ASCII is the code point of its value.
std::string Json(std::string_view text, bool bytes = false) {
  std::string result = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      result += '\\';
      result += c;
    } else if (byte < 0x20 || byte == 0x7f || (bytes && byte > 0x7e)) {
      char escaped[8];
      static_cast<void>(std::snprintf(escaped, sizeof escaped, "\\u%04x", byte));
      result += escaped;
    } else {
      result += c;
    }
  }
  return result + "\"";
}

std::string Optional(const std::optional<std::string>& text) { return text ? Json(*text, true) : "null"; }

std::string Settings(const TOptions& options, const TConfinement& confinement) {
  std::string settings = std::string("\"version\": \"" STAR_MATRIX_VERSION "\", \"cases_checked\": ") +
                         (options.All ? "\"all\"" : "\"exercise\"") +
                         ", \"line_ends\": " + (options.AnyLineEnds ? "\"any\"" : "\"exact\"") +
                         ", \"confined\": " + (confinement.Held && confinement.Missing.empty() ? "true" : "false");
  if (!confinement.Missing.empty()) settings += ", \"not_held\": " + Json(Unconfined(confinement).substr(0, Unconfined(confinement).size() - 1));
  return settings;
}

std::string Differences(const std::vector<TDifference>& differences) {
  std::string json = "[";
  for (const TDifference& difference : differences) {
    json += json.size() > 1 ? ", " : "";
    json += "{\"kind\": " + Json(difference.Kind) + ", \"message\": " + Json(difference.Message);
    if (difference.Line > 0) json += ", \"line\": " + std::to_string(difference.Line);
    if (difference.Column > 0) json += ", \"column\": " + std::to_string(difference.Column);
    if (difference.Expected || difference.Got) {
      json += ", \"expected\": " + Optional(difference.Expected) + ", \"got\": " + Optional(difference.Got);
    }
    if (difference.LineEndsSetAside) json += ", \"line_ends_set_aside\": true";
    json += "}";
  }
  return json + "]";
}

// The pupil's fields, indented by indent.
std::string Fields(const TPupilCheck& check, const std::string& indent) {
  std::string json = indent + "\"program\": [";
  for (size_t at = 0; at < check.Pupil.Command.size(); ++at) {
    json += (at == 0 ? "" : ", ") + Json(check.Pupil.Command[at], true);
  }
  json += "],\n";
  if (!check.NotStarted.empty()) json += indent + "\"not_started\": " + Json(check.NotStarted) + ",\n";
  const size_t passed = check.Passed();
  json += indent + "\"passed\": " + std::to_string(passed) + ", \"failed\": " +
          std::to_string(check.Results.size() - passed) + ",\n";
  json += indent + "\"skipped\": [";
  for (const TSkip& skip : check.Skipped) {
    json += (&skip == check.Skipped.data() ? "\n" : ",\n") + indent + "  {\"id\": " + Json(skip.Case->Id) +
            ", \"name\": " + Json(Word(skip.Case->Name)) + ", \"why\": " + Json(skip.Why) + "}";
  }
  json += check.Skipped.empty() ? "],\n" : "\n" + indent + "],\n";
  json += indent + "\"cases\": [";
  for (const TResult& result : check.Results) {
    json += (&result == check.Results.data() ? "\n" : ",\n") + indent + "  {\"id\": " + Json(result.Case->Id) +
            ", \"name\": " + Json(Word(result.Case->Name)) + ", \"input\": " + Json(result.Case->Input, true) +
            ", \"passed\": " + (result.Differences.empty() ? "true" : "false") +
            ", \"differences\": " + Differences(result.Differences) + "}";
  }
  json += check.Results.empty() ? "]" : "\n" + indent + "]";
  return json;
}

}  // namespace

std::string JsonReport(const TPupilCheck& check, const TOptions& options, const TConfinement& confinement) {
  return "{\n  " + Settings(options, confinement) + ",\n" + Fields(check, "  ") + "\n}\n";
}

std::string JsonClass(const std::vector<TPupilCheck>& checks, const TOptions& options,
                      const TConfinement& confinement) {
  const size_t passed = PupilsPassed(checks);
  std::string json = "{\n  " + Settings(options, confinement) + ",\n  \"passed\": " + std::to_string(passed) +
                     ", \"failed\": " + std::to_string(checks.size() - passed) + ",\n  \"pupils\": [";
  for (const TPupilCheck& check : checks) {
    json += std::string(&check == checks.data() ? "\n" : ",\n") + "    {\n      \"pupil\": " + Json(check.Pupil.Name, true) +
            ",\n" + Fields(check, "      ") + "\n    }";
  }
  return json + (checks.empty() ? "]\n}\n" : "\n  ]\n}\n");
}
