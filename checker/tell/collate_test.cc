// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "checker/tell/collate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "checker/tell/words.h"

namespace {

// Keys are built anew in each comparison, in the language chosen at that moment. They end with the
// text's own bytes, so only identical names tie and an unstable sort is enough.
std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return SortKey(a) < SortKey(b); });
  return names;
}

// A class's names in the order its teacher reads them, whatever locales the
// machine has.
TEST(CollateTest, NamesSortAsTheLanguageSortsThem) {
  const std::vector<std::string> names = {"zeman", "šimková", "Čapek", "cerny", "chalupa", "hora", "dvořák",
                                          "Adam",  "ábel",    "ada",   "sova",  "2b",      "Šárka", "ďas"};
  // Must come before the sort, as SortKey reads the alphabet through Word on each call.
  UseLanguage("cs");
  // ábel precedes ada because b < d settles it before accents count.
  EXPECT_EQ(Sorted(names), (std::vector<std::string>{"2b", "ábel", "ada", "Adam", "cerny", "Čapek", "ďas", "dvořák",
                                                     "hora", "chalupa", "sova", "Šárka", "šimková", "zeman"}));
  UseLanguage("en");
  // č shares c's place here, so p < r puts čapek before carl.
  EXPECT_EQ(Sorted({"Bob", "alice", "čapek", "carl", "Alice", "zeman"}),
            (std::vector<std::string>{"alice", "Alice", "Bob", "čapek", "carl", "zeman"}));
}

}  // namespace
