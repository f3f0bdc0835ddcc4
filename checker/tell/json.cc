// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "checker/tell/json.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

#include "checker/judge/verdict.h"
#include "checker/tell/report.h"
#include "checker/tell/words.h"

namespace {

// A JSON string of text.  The checker's words are UTF-8, and stay so; a
// pupil's program's bytes need not be: each byte of those outside printable
// ASCII is the code point of its value.
// text as a JSON string: its UTF-8 as it is, with \uXXXX only where JSON
// asks for it (quotes, backslash, control characters) and for the C1
// controls and DEL, which no terminal should get; a byte that is no UTF-8
// as U+FFFD, the replacement character.
std::string Json(std::string_view text) {
  std::string result = "\"";
  for (size_t at = 0; at < text.size();) {
    uint32_t point = 0;
    const size_t length = CharacterAt(text, at, point);
    if (length == 0) {
      result += "\xEF\xBF\xBD";  // U+FFFD
      ++at;
      continue;
    }
    if (point == '"' || point == '\\') {
      result += '\\';
      result += static_cast<char>(point);
    } else if (point < 0x20 || (point >= 0x7f && point <= 0x9f)) {
      char escaped[8];
      static_cast<void>(std::snprintf(escaped, sizeof escaped, "\\u%04x", point));
      result += escaped;
    } else {
      result.append(text.substr(at, length));
    }
    at += length;
  }
  return result + "\"";
}

bool IsUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    uint32_t point = 0;
    const size_t length = CharacterAt(text, at, point);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string Base64(std::string_view bytes) {
  static constexpr std::string_view Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string result = "\"";
  for (size_t at = 0; at < bytes.size(); at += 3) {
    uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 16U;
    if (at + 1 < bytes.size()) group |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8U;
    if (at + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[at + 2]);
    for (size_t digit = 0; digit < 4; ++digit) {
      result += at + digit <= bytes.size() ? Digits[(group >> (18 - 6 * digit)) & 0x3fU] : '=';
    }
  }
  return result + "\"";
}

// A field, and where its text is no UTF-8, the same name with _base64
// after it: the exact bytes.
// "name": , appended a piece at a time: g++ 12 takes a literal joined to
// a temporary string for an overlapping copy (-Wrestrict).
std::string Key(std::string_view name) {
  std::string key = "\"";
  key += name;
  key += "\": ";
  return key;
}

std::string Field(std::string_view name, std::string_view text) {
  std::string field = Key(name) + Json(text);
  if (!IsUtf8(text)) field += ", " + Key(std::string(name) + "_base64") + Base64(text);
  return field;
}

std::string OptionalField(std::string_view name, const std::optional<std::string>& text) {
  return text ? Field(name, *text) : Key(name) + "null";
}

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
      json += ", " + OptionalField("expected", difference.Expected) + ", " + OptionalField("got", difference.Got);
    }
    if (difference.LineEndsSetAside) json += ", \"line_ends_set_aside\": true";
    json += "}";
  }
  return json + "]";
}

// The pupil's fields, indented by indent.
std::string Fields(const TPupilCheck& check, const std::string& indent) {
  std::string json = indent + "\"program\": [";
  std::string exact = "[";
  bool utf8 = true;
  for (size_t at = 0; at < check.Pupil.Command.size(); ++at) {
    // A piece at a time, as Key's.
    json += at == 0 ? "" : ", ";
    json += Json(check.Pupil.Command[at]);
    exact += at == 0 ? "" : ", ";
    exact += Base64(check.Pupil.Command[at]);
    utf8 = utf8 && IsUtf8(check.Pupil.Command[at]);
  }
  json += "]";
  // Where a word is no UTF-8, every word's exact bytes.
  if (!utf8) json += ", \"program_base64\": " + exact + "]";
  json += ",\n";
  if (!check.NotStarted.empty()) json += indent + "\"not_started\": " + Json(check.NotStarted) + ",\n";
  json += indent + "\"passed\": " + std::to_string(check.Passed()) + ", \"failed\": " + std::to_string(check.Failed()) +
          ",\n";
  json += indent + "\"skipped\": [";
  for (const TSkip& skip : check.Skipped) {
    json += (&skip == check.Skipped.data() ? "\n" : ",\n") + indent + "  {\"id\": " + Json(skip.Case->Id) +
            ", \"name\": " + Json(Word(skip.Case->Name)) + ", \"why\": " + Json(skip.Why) + "}";
  }
  json += check.Skipped.empty() ? "],\n" : "\n" + indent + "],\n";
  json += indent + "\"cases\": [";
  for (const TResult& result : check.Results) {
    json += (&result == check.Results.data() ? "\n" : ",\n") + indent + "  {\"id\": " + Json(result.Case->Id) +
            ", \"name\": " + Json(Word(result.Case->Name)) + ", \"input\": " + Json(result.Case->Input) +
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

std::string JsonClass(const std::vector<TPupilCheck>& checks, const std::vector<TLeftOut>& leftOut,
                      const TOptions& options, const TConfinement& confinement) {
  const size_t passed = PupilsPassed(checks);
  std::string json = "{\n  " + Settings(options, confinement) + ",\n  \"passed\": " + std::to_string(passed) +
                     ", \"failed\": " + std::to_string(checks.size() - passed) + ",\n  \"pupils\": [";
  for (const TPupilCheck& check : checks) {
    json += std::string(&check == checks.data() ? "\n" : ",\n") + "    {\n      " + Field("pupil", check.Pupil.Name) +
            ",\n" + Fields(check, "      ") + "\n    }";
  }
  json += checks.empty() ? "],\n  \"left_out\": [" : "\n  ],\n  \"left_out\": [";
  for (const TLeftOut& each : leftOut) {
    json += std::string(&each == leftOut.data() ? "\n" : ",\n") + "    {" + Field("name", each.Name) +
            ", \"why\": " + Json(each.Why) + "}";
  }
  return json + (leftOut.empty() ? "]\n}\n" : "\n  ]\n}\n");
}
