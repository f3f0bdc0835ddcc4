#!/bin/sh
# SPDX-FileCopyrightText: 2026 the star-matrix developers
# SPDX-License-Identifier: MIT
#
# A pupil's program run by an interpreter, for the checker's tests: the
# shell runs the program it is given as a child, and stays as its parent.
"$@"
exit $?
