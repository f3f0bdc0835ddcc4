// What the program writes, as tests expect it byte for byte.
#pragma once

#include <string>

inline const std::string Prompt = "Zadej rozmer matice: ";

inline const std::string FiveStar =
    "Tisk matice\r\n"
    "  1  0  1  0  1\r\n"
    "  0  1  1  1  0\r\n"
    "  1  1  1  1  1\r\n"
    "  0  1  1  1  0\r\n"
    "  1  0  1  0  1\r\n";
