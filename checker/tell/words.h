// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The checker's words in the user's language: English as the code writes
// it, or its translation from a catalogue in GNU gettext's PO form, built
// into the checker so that it needs no file beside it.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Chooses by LC_ALL, LC_MESSAGES and LANG, the first of them set, else by
// the system's own language: Czech where that begins "cs", else English.
void ChooseLanguage();
// Uses the language of this code ("cs", "en") whatever the user's is.
void UseLanguage(std::string_view code);

// english in the chosen language; english itself where it has no translation.
std::string_view Word(std::string_view english);

// english in the chosen language, each %s in it replaced by the next of
// values and each %N$s by the Nth, as C's printf reads them.
std::string Say(std::string_view english, std::initializer_list<std::string_view> values = {});

struct TTranslation {
  std::string English;
  std::string Translated;
};
// The chosen language's translations, by their English; none for English.
const std::vector<TTranslation>& Translations();

// The English words asked for in the chosen language that it has no
// translation of, in the order first asked.
const std::vector<std::string>& Untranslated();

// The columns that text in UTF-8 takes on a screen, a character a column.
size_t Width(std::string_view text);

// The translations of a catalogue in PO form; entries marked fuzzy, and the
// header, are left out, as gettext leaves them.
std::vector<TTranslation> ReadCatalogue(std::string_view po);
