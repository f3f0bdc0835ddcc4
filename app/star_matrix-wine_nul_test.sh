#!/bin/sh
# SPDX-FileCopyrightText: 2026 the star-matrix developers
# SPDX-License-Identifier: MIT
#
# Output to the NUL device is a character device's, so star-matrix.exe writes
# each statement at once.  Wine turns every write to NUL into one write(2) to
# /dev/null, so strace shows the program's writes one by one.
#
#   star_matrix-wine_nul_test.sh PROGRAM.exe WINE-COMMAND...
set -eu
program=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/star-matrix.exe"
printf '4\r\n5\r\n\r\n' >"$work/input.txt"
cd "$work"
# cmd's own redirection opens NUL the way a Windows user's would.
strace -f -qq -y -s 64 -e trace=write -e signal=none -o trace.log \
  "$@" cmd.exe /c "star-matrix.exe <input.txt >NUL"
sed -n 's|^[0-9]* *write([0-9]*</dev/null>, "\(.*\)", [0-9]*) *= [0-9]*$|\1|p' trace.log >writes.txt

# Each expected write as strace escapes it, one per line.
{
  printf '%s\n' 'Zadej rozmer matice: ' 'Zadej rozmer matice: ' 'Tisk matice\r\n'
  for row in '1 0 1 0 1' '0 1 1 1 0' '1 1 1 1 1' '0 1 1 1 0' '1 0 1 0 1'; do
    for cell in $row; do printf '  %s\n' "$cell"; done
    printf '%s\n' '\r\n'
  done
} >expected.txt

if ! diff expected.txt writes.txt; then
  echo "the writes to NUL (one per line, as strace shows them) differ from one per statement" >&2
  exit 1
fi
echo "$(wc -l <writes.txt) writes to NUL, one per statement"
