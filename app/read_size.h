// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The dialogue that asks for the matrix size.
#pragma once

#include <cstdint>
#include <string_view>

// Writes prompt and reads an answer until one is a number from 1 to 99 read
// without error; the rest of each answer's line is dropped.  Ends the program
// as a fatal console failure when input has ended before a further prompt
// (code 100), and after three answers in a row whose reading failed other
// than by a malformed number (with the last of their codes).
void ReadSize(int32_t& value, std::string_view prompt);
