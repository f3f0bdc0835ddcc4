// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "checker/tell/words.h"

#include <algorithm>
#include <cstdlib>

#include "checker/tell/system.h"

// Each catalogue, its PO text as the build found it.
extern const std::string_view CzechCatalogue;

namespace {

// What UseLanguage sets and Word reads: the catalogue in use, and the texts asked for that it
// lacks. While English is true, Word looks nothing up and records nothing.
struct TLanguage {
  std::vector<TTranslation> Translations;  // sorted by English
  std::vector<std::string> Missing;
  bool English = true;
};

// The one state all functions here share, made at the first call and English until UseLanguage
// says otherwise.
TLanguage& Chosen() {
  static TLanguage language;
  return language;
}

// A PO string's text: its C escapes undone.
std::string Unquoted(std::string_view quoted) {
  std::string text;
  // The text lies between the first quote and the last, so a keyword such as msgid before it is
  // skipped and an escaped quote inside does not end it.
  const size_t end = quoted.rfind('"');
  for (size_t at = quoted.find('"') + 1; at < end; ++at) {
    if (quoted[at] != '\\' || at + 1 >= end) {
      text += quoted[at];
      continue;
    }
    switch (const char escaped = quoted[++at]) {
      case 'n':
        text += '\n';
        break;
      case 't':
        text += '\t';
        break;
      case 'r':
        text += '\r';
        break;
      default:
        text += escaped;
        break;
    }
  }
  return text;
}

}  // namespace

// Reads line by line. into points at the half of the entry that a continuation line extends, and
// is null while no entry is open.
std::vector<TTranslation> ReadCatalogue(std::string_view po) {
  std::vector<TTranslation> translations;
  TTranslation entry;
  std::string* into = nullptr;
  bool fuzzy = false;
  const auto finish = [&] {
    // The header, whose msgid is empty, and entries untranslated or fuzzy are left out; Word then
    // gives the English and notes it as missing.
    if (!entry.English.empty() && !entry.Translated.empty() && !fuzzy) translations.push_back(entry);
    entry = {};
    into = nullptr;
    fuzzy = false;
  };
  while (!po.empty()) {
    const size_t length = std::min(po.find('\n'), po.size());
    std::string_view line = po.substr(0, length);
    po.remove_prefix(std::min(length + 1, po.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with("#,") && line.find("fuzzy") != std::string_view::npos) {
      // The flag belongs to the entry that follows, so the open one is closed first. finish clears
      // fuzzy, hence the order; the next msgid finds into null and leaves the flag standing.
      if (into != nullptr) finish();
      fuzzy = true;
    } else if (line.starts_with("msgid ")) {
      if (into != nullptr) finish();
      entry.English = Unquoted(line);
      into = &entry.English;
    } else if (line.starts_with("msgstr ")) {
      entry.Translated = Unquoted(line);
      into = &entry.Translated;
    } else if (line.starts_with("\"") && into != nullptr) {
      *into += Unquoted(line);
    }
  }
  // No msgid follows the last entry to close it.
  finish();
  return translations;
}

// Replaces the catalogue, so views that Word returned from the old one must not be used
// afterwards.
void UseLanguage(std::string_view code) {
  TLanguage& language = Chosen();
  language.Missing.clear();
  // A prefix is enough: "cs_CZ.UTF-8" is Czech, and any code that does not begin with "cs" is
  // English.
  language.English = !code.starts_with("cs");
  language.Translations = language.English ? std::vector<TTranslation>{} : ReadCatalogue(CzechCatalogue);
  // Word's binary search needs this order.
  std::sort(language.Translations.begin(), language.Translations.end(),
            [](const TTranslation& a, const TTranslation& b) { return a.English < b.English; });
}

void ChooseLanguage() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    // The checker chooses before it starts any thread.
    const char* const value = std::getenv(variable);  // NOLINT(concurrency-mt-unsafe)
    // The first variable that is set and not empty decides, even for English: LC_ALL=C wins over
    // LANG=cs_CZ.
    if (value != nullptr && *value != '\0') {
      UseLanguage(value);
      return;
    }
  }
  UseLanguage(SystemLanguage());
}

// The result views either the catalogue or the caller's own text, so it lasts no longer than that
// does.
std::string_view Word(std::string_view english) {
  TLanguage& language = Chosen();
  if (language.English) return english;
  const auto found = std::lower_bound(language.Translations.begin(), language.Translations.end(), english,
                                      [](const TTranslation& a, std::string_view b) { return a.English < b; });
  if (found != language.Translations.end() && found->English == english) return found->Translated;
  // Each missing text is listed once, in the order first asked for.
  if (std::find(language.Missing.begin(), language.Missing.end(), english) == language.Missing.end()) {
    language.Missing.emplace_back(english);
  }
  return english;
}

// Fills the translated pattern: %s takes the values in turn, %2$s the second whatever came before,
// so a translation may reorder them, and %% is a percent sign.
std::string Say(std::string_view english, std::initializer_list<std::string_view> values) {
  const std::string_view pattern = Word(english);
  std::string text;
  size_t next = 0;
  for (size_t at = 0; at < pattern.size(); ++at) {
    if (pattern[at] != '%' || at + 1 == pattern.size()) {
      text += pattern[at];
      continue;
    }
    size_t digits = at + 1;
    while (digits < pattern.size() && pattern[digits] >= '0' && pattern[digits] <= '9') ++digits;
    size_t which = next;
    size_t end = at + 1;
    // In "%2$s", digits stops at the dollar sign, which becomes 1, and end is the index of the s,
    // which the loop then steps past. A numbered value does not advance next.
    if (digits > at + 1 && pattern.substr(digits).starts_with("$s")) {
      which = 0;
      for (size_t digit = at + 1; digit < digits; ++digit) which = which * 10 + static_cast<size_t>(pattern[digit] - '0');
      --which;
      end = digits + 1;
    } else if (pattern[at + 1] == 's') {
      ++next;
    } else if (pattern[at + 1] == '%') {
      text += '%';
      ++at;
      continue;
    } else {
      text += '%';
      continue;
    }
    // A number beyond the values adds nothing; neither does %0$s, whose index wraps round to the
    // largest size_t.
    if (which < values.size()) text += *(values.begin() + which);
    at = end;
  }
  return text;
}

// The live list, not a copy: the next UseLanguage empties it.
const std::vector<std::string>& Untranslated() { return Chosen().Missing; }

const std::vector<TTranslation>& Translations() { return Chosen().Translations; }

// Padding goes by this and not by size(): "rozměr" is seven bytes but six columns.
size_t Width(std::string_view text) {
  // Each character's first byte, and no continuation byte, is a column.
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}
