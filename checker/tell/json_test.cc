// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "checker/tell/json.h"

#include <gtest/gtest.h>

#include "checker/tell/words.h"

namespace {

// Runs crafted output through Compare and then JsonReport or JsonClass, and looks for exact
// fragments of the resulting JSON. Case and Star stand at namespace scope because each result
// keeps the address of its case, which JsonReport reads later.
const TCase Case = {"size-3", "1, the smallest star", "3\n\n", TWhere::Pipes, true};
const TExpected Star = {"Zadej rozmer matice: Tisk matice\r\n", "", 0, {"Z"}};

// A Czech pupil's output is Czech in the JSON, and output that is no UTF-8
// keeps its bytes beside the text that shows it.
TEST(JsonTest, TextIsItsUtf8AndBytesThatAreNoneAreKept) {
  UseLanguage("en");
  const struct TRow {
    // Each Json ends in the closing brace, so "got" must be the difference's last field, with
    // "got_base64" after it only in the row whose bytes are no UTF-8.
    std::string Got, Json;
  } rows[] = {
      {"Zadej rozměr matice: Tisk matice\r\n", R"("got": "Zadej rozměr matice: Tisk matice\u000d\u000a"})"},
      {"\"\\\x1b\x7f\xc2\x85", R"("got": "\"\\\u001b\u007f\u0085"})"},
      {"roz\xffm\xc4", R"("got": "roz�m�", "got_base64": "cm96/23E"})"},
  };
  for (const TRow& row : rows) {
    TOutcome run;
    run.Output = row.Got;
    TPupilCheck check{{"Horáková.py", {"python3", "Horáková.py"}, {}}, {}, {}, {}};
    check.Results.push_back({&Case, Compare(Case, Star, run, {false, 5, 2, 100})});
    const std::string json = JsonReport(check, {}, {true, "", ""});
    EXPECT_NE(json.find(row.Json), std::string::npos) << json;
    EXPECT_NE(json.find(R"("program": ["python3", "Horáková.py"],)"), std::string::npos) << json;
  }
  // The name is five bytes and the command seven, so their Base64 ends in one and two padding
  // signs; the six bytes of the last row above need none.
  TPupilCheck named{{"nov\xe1k", {"./nov\xe1k"}, {}}, {}, {}, {}};
  const std::string json = JsonClass({named}, {{"notes.txt", "a document, not a program"}}, {}, {true, "", ""});
  EXPECT_NE(json.find(R"("pupil": "nov�k", "pupil_base64": "bm924Ws=",)"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("program": ["./nov�k"], "program_base64": ["Li9ub3bhaw=="],)"), std::string::npos) << json;
}

}  // namespace
