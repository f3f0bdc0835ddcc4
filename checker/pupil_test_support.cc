// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// A pupil's answer to the exercise for the checker's tests: right, or a
// fault or two away from right, the faults named by the first argument,
// joined by "+".

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

namespace {

std::string_view Faults;
bool Is(std::string_view fault) {
  for (std::string_view rest = Faults; !rest.empty();) {
    const size_t end = std::min(rest.find('+'), rest.size());
    if (rest.substr(0, end) == fault) return true;
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return false;
}

// What the pupil writes for CR LF: where standard output is text (Windows),
// its C++ runtime makes CR LF of LF.
const char* LineEnd() { return Is("lf-lines") ? "\n" : STAR_MATRIX_PUPIL_CR_LF; }

// The prompt, shown at once, or with hold-prompt kept until the end.
std::ostringstream Held;
void Prompt() {
  if (Is("floods")) {
    for (;;) std::cout << "Zadej rozmer matice: ";
  }
  const std::string prompt = Is("prompt-line-end") ? std::string("Zadej rozmer matice: ") + LineEnd()
                                                    : "Zadej rozmer matice: ";
  if (Is("hold-prompt")) {
    Held << prompt;
  } else {
    std::cout << prompt << std::flush;
  }
}

[[noreturn]] void EndOfInput() {
  if (Is("loops-at-end")) {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
  }
  if (Is("floods-at-end")) {
    for (;;) std::cout << "Zadej rozmer matice: ";
  }
  std::cout << Held.str() << std::flush;
  if (Is("quiet-end")) std::exit(0);
  std::cerr << "Exception EInOutError in module pupil at 00000000." << "\r\n"
            << "Read beyond end of file." << "\r\n\r\n" << std::flush;
  std::exit(1);
}

// A size from 1 to 99, or 0 for any other answer.
int Size(const std::string& token) {
  // A token is never empty: reading one skips the blanks before it.
  if (Is("crash-on-word") && std::isalpha(static_cast<unsigned char>(token[0]))) std::abort();
  if (Is("traceback-on-word") && std::isalpha(static_cast<unsigned char>(token[0]))) {
    std::cerr << "Traceback (most recent call last):\n  File \"pupil.py\", line 3, in <module>\n"
              << "ValueError: invalid literal for int() with base 10: '" << token << "'\n";
    std::exit(1);
  }
  size_t at = token[0] == '+' || token[0] == '-' ? 1 : 0;
  if (at == token.size() || token.size() > 9) return 0;
  for (size_t i = at; i < token.size(); ++i) {
    if (token[i] < '0' || token[i] > '9') return 0;
  }
  const int value = std::stoi(token);
  const int highest = Is("101-accepted") ? 101 : 99;
  return value >= 1 && value <= highest ? value : 0;
}

// Computes for seconds of processor time, as a virtual machine or an
// interpreter starts on a slow machine.
void Compute(double seconds) {
  for (;;) {
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    if (static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9 >= seconds) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  Faults = argc > 1 ? argv[1] : "";
  if (Is("slow-start")) Compute(0.3);
  int size = 0;
  while (size == 0 || (size % 2 == 0 && !Is("even-accepted"))) {
    Prompt();
    std::string token;
    if (!(std::cin >> token)) EndOfInput();
    std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    size = Size(token);
  }
  std::cout << Held.str() << "Tisk matice" << LineEnd();
  const int middle = (size + 1) / 2;
  for (int row = 1; row <= size; ++row) {
    for (int column = 1; column <= size; ++column) {
      const bool one = row == column || (row + column == size + 1 && !Is("no-anti-diagonal")) || row == middle ||
                       column == middle;
      std::cout << (Is("narrow") ? " " : "  ") << (one ? '1' : '0');
    }
    std::cout << LineEnd();
  }
  std::cout << std::flush;
  // Ends without reading the last Enter: at once, or once it has surely
  // been typed, so that it is left unread.
  if (Is("no-wait-late")) std::this_thread::sleep_for(std::chrono::milliseconds(500));
  if (!Is("no-wait") && !Is("no-wait-late")) std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  return Is("status-1") ? 1 : 0;
}
