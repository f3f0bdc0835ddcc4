// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

#include "checker/tell/collate.h"

#include <cstdint>
#include <vector>

#include "checker/judge/verdict.h"
#include "checker/tell/words.h"

namespace {

// What of the alphabet a letter, or letters written together (ch), is:
// its place, and which of the letters that share it.
struct TLetter {
  std::u32string Written;
  uint32_t Place;
  uint8_t Accent;
};

std::u32string CodePoints(std::string_view text) {
  std::u32string points;
  for (size_t at = 0; at < text.size();) {
    uint32_t point = 0;
    const size_t length = CharacterAt(text, at, point);
    // A byte that is no UTF-8 sorts after every letter.
    points += length > 0 ? static_cast<char32_t>(point) : static_cast<char32_t>(0x110000 + static_cast<unsigned char>(text[at]));
    at += length > 0 ? length : 1;
  }
  return points;
}

// The lower case of the Latin letters that the alphabets here hold.
char32_t Lower(char32_t point) {
  if ((point >= U'A' && point <= U'Z') || (point >= 0xc0 && point <= 0xde && point != 0xd7)) return point + 0x20;
  const bool evenUpper = (point >= 0x100 && point <= 0x137) || (point >= 0x14a && point <= 0x177);
  const bool oddUpper = (point >= 0x139 && point <= 0x148) || (point >= 0x179 && point <= 0x17e);
  if ((evenUpper && point % 2 == 0) || (oddUpper && point % 2 == 1)) return point + 1;
  return point;
}

// The chosen language's alphabet from its catalogue: its letters in order,
// a space between two places, the letters of one place together.
std::vector<TLetter> Alphabet() {
  const std::u32string order = CodePoints(Word("aáàâäãå b cçč dď eéèêëě f g h iíìîï j k l m nñň oóòôöõø p q r ř s š t ť uúùûüů v w x yýÿ z ž"));
  std::vector<TLetter> letters;
  uint32_t place = 0;
  uint8_t accent = 0;
  for (size_t at = 0; at < order.size();) {
    if (order[at] == U' ') {
      ++place;
      accent = 0;
      ++at;
      continue;
    }
    // Letters written together are one, as ch: those a '+' joins.
    std::u32string written(1, order[at++]);
    while (at + 1 < order.size() && order[at] == U'+') {
      written += order[at + 1];
      at += 2;
    }
    letters.push_back({written, place, accent++});
  }
  return letters;
}

void Append(std::string& key, uint32_t weight) {
  key += static_cast<char>((weight >> 16U) & 0xffU);
  key += static_cast<char>((weight >> 8U) & 0xffU);
  key += static_cast<char>(weight & 0xffU);
}

}  // namespace

std::string SortKey(std::string_view text) {
  const std::vector<TLetter> alphabet = Alphabet();
  const std::u32string points = CodePoints(text);
  std::u32string lower;
  for (const char32_t point : points) lower += Lower(point);
  // Letters first, above what is no letter: digits and signs by their
  // code, below them, and what the alphabet lacks, above.
  constexpr uint32_t Letters = 0x200;
  constexpr uint32_t Other = 0x1000;
  std::string places;
  std::string accents;
  std::string cases;
  for (size_t at = 0; at < lower.size();) {
    const TLetter* longest = nullptr;
    for (const TLetter& letter : alphabet) {
      if (lower.compare(at, letter.Written.size(), letter.Written) == 0 &&
          (longest == nullptr || letter.Written.size() > longest->Written.size())) {
        longest = &letter;
      }
    }
    const size_t length = longest != nullptr ? longest->Written.size() : 1;
    if (longest != nullptr) {
      Append(places, Letters + longest->Place);
      accents += static_cast<char>(1 + longest->Accent);
    } else {
      Append(places, lower[at] < 0x80 ? static_cast<uint32_t>(lower[at]) : Other + static_cast<uint32_t>(lower[at]));
      accents += '\x01';
    }
    cases += points[at] == lower[at] ? '\x01' : '\x02';
    at += length;
  }
  // Each level ends below any weight of its own, so a shorter text sorts first.
  return places + std::string(3, '\0') + accents + '\0' + cases + '\0' + std::string(text);
}
