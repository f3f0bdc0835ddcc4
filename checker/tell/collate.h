// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// Names in the order of the report's language, as its readers sort them
// (in Czech, c < č < d, h < ch < i and s < š), by the language's alphabet
// from its catalogue: no locale of the machine's is needed.
#pragma once

#include <string>
#include <string_view>

// A key whose bytes sort as text sorts in the chosen language: by its
// letters first, a letter with an accent as the letter; then by the
// accents; then lower case before upper; then by its bytes.
std::string SortKey(std::string_view text);
