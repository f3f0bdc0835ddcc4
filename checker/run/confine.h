// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// What a pupil's program is allowed in a case, in one place: on Linux, a
// cell of its own namespaces.  It sees the system's folders (/usr, /etc,
// the libraries), its own file or its file's folder, and the install trees
// of the interpreters it starts, read-only; writes only in a small
// working folder of its own in memory (also its /tmp), which vanishes with
// the case; has no network, not even the machine's own addresses; sees,
// signals and traces only its own processes, which end with it; makes no
// namespace, mount, key or kernel ring of its own; and its processes are
// bounded.  No privilege is needed: the kernel's user namespaces give the
// program's own user the cell.  Run by root, the program is nobody.
#pragma once

#include <string>
#include <vector>

#include "checker/run/process.h"

// A case's cell, made ready before the case's process is forked, so that
// entering it needs no allocation.
struct TCell {
  std::string Folder;                // the case's own, outside: removed after it
  std::string Root;                  // Folder/root: the cell's root, while it is built
  std::string Work;                  // Folder/work: where a working folder at its own path is mounted
  std::vector<std::string> Command;  // its files named by absolute paths
  std::vector<std::string> Environment;
  std::vector<std::string> Folders;      // made in the root, parents first
  std::vector<std::string> Links;        // in the root: each link, then where it points
  std::vector<std::string> Shown;        // each folder shown read-only, then where in the root
  std::vector<std::string> Files;        // each file shown read-only, then where in the root
  std::vector<std::string> Devices;      // each device, then where in the root
  std::string Proc;                      // Root/proc
  std::string Inside;                    // the working folder in the cell: /tmp, or Work's own path
  std::string Writable;                  // Root and Inside: where the working folder is mounted
  std::string WorkOptions;               // the working folder's: its size, files and owner
  std::string UserMap;
  std::string GroupMap;
  bool AsNobody = false;                 // the checker is root: the program runs as nobody
  unsigned long Processes = 0;           // at once; 0: not bounded
};

// Makes the cell for command, whose program is file: what own says of it,
// everything it needs, the install tree of each interpreter that it starts,
// and the folders of alsoShown.  Where it cannot be made, why, with detail:
// Other with the system's words, or StrangeInterpreter, where a "#!" line of
// the pupil's names an interpreter that lies neither in the system's
// folders nor in an interpreter's install tree, with that interpreter.
TStartFailure MakeCell(const std::vector<std::string>& command, const std::string& file, TOwn own,
                       const std::vector<std::string>& alsoShown, TCell& cell, std::string& detail);

// In the case's forked process: enters the cell, and returns in the process
// that is to start the program, inside it.  The processes in between wait
// for the program and end as it ends, or as the case's process does.  Every
// descriptor but the standard streams and failure (a pipe to tell why the
// program did not start, which is moved to 3) is closed.  Returns an errno
// where the cell cannot be entered.  Only async-signal-safe calls.
int EnterCell(const TCell& cell, int& failure);

// Removes the cell's folder, which holds nothing of the program's: what it
// wrote was in memory, gone with the cell.
void RemoveCell(const TCell& cell);
