// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "checker/tell/words.h"

#include <gtest/gtest.h>

namespace {

// Of the five entries only two survive: the header with its empty msgid, the fuzzy one and the one
// with an empty msgstr are dropped. The second survivor also joins strings split over lines,
// across a CR LF.
TEST(WordsTest, ACatalogueIsReadAsGettextReadsIt) {
  const std::vector<TTranslation> read = ReadCatalogue(
      "msgid \"\"\nmsgstr \"Language: cs\\n\"\n\n"
      "# A translator's note.\nmsgid \"one\"\nmsgstr \"jedna\"\n\n"
      "msgid \"\"\n\"two \"\n\"lines\"\nmsgstr \"\"\r\n\"dva \\\"řádky\\\"\\n\"\n\n"
      "#, fuzzy\nmsgid \"unsure\"\nmsgstr \"nejisté\"\n\n"
      "msgid \"untranslated\"\nmsgstr \"\"\n");
  // Stops the test here on a wrong count, since read[0] and read[1] are indexed below.
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].English, "one");
  EXPECT_EQ(read[0].Translated, "jedna");
  EXPECT_EQ(read[1].English, "two lines");
  EXPECT_EQ(read[1].Translated, "dva \"řádky\"\n");
}

TEST(WordsTest, ValuesGoInByOrderOrByNumber) {
  UseLanguage("en");
  EXPECT_EQ(Say("%s of %s, 100%%", {"3", "5"}), "3 of 5, 100%");
  EXPECT_EQ(Say("answer %2$s within %1$s s", {"5", "1"}), "answer 1 within 5 s");
  EXPECT_EQ(Say("a lone % stays"), "a lone % stays");
}

// Every Czech word takes the values its English does, so that no value is
// lost or asked for twice.
TEST(WordsTest, EveryCzechTranslationTakesItsEnglishsValues) {
  UseLanguage("cs_CZ.UTF-8");
  // An empty list would let the loop below pass without comparing anything.
  ASSERT_GT(Translations().size(), 50u);
  // The values a text takes: each %s, and each %N$s.
  const auto count = [](const std::string& text) {
    size_t values = 0;
    for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1)) {
      // Skips a number and its $, so %2$s lands on the s and counts once, while %% stops at the
      // second % and adds nothing.
      const size_t end = text.find_first_not_of("0123456789$", at + 1);
      values += end != std::string::npos && text[end] == 's' ? 1 : 0;
    }
    return values;
  };
  for (const TTranslation& each : Translations()) EXPECT_EQ(count(each.English), count(each.Translated)) << each.English;
  // Counts alone can't show order: here the Czech puts the second value, 5, before the first.
  EXPECT_EQ(Say("the screen did not show what comes before answer %s within %s s, so it was never typed", {"2", "5"}),
            "na obrazovce se do 5 s neobjevilo, co má předcházet 2. odpovědi, proto ji kontrola nezadala");
  UseLanguage("en");
}

TEST(WordsTest, AWidthIsACharacterAColumn) {
  // Five bytes in UTF-8, two each for ž and á, but three columns.
  EXPECT_EQ(Width("žák"), 3u);
  EXPECT_EQ(Width("CHYBA"), 5u);
}

}  // namespace
