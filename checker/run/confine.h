// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// What a pupil's program is allowed in a case, in one place: on Linux, a
// cell of its own namespaces.  It sees the system's folders (/usr, /etc,
// the libraries) and its own file's folder, read-only; writes only in a
// fresh folder of the case's, its working folder (and /tmp); has no
// network, not even the machine's own addresses; sees, signals and traces
// only its own processes, which end with it; and its processes and CPU
// time are bounded.  No privilege is needed: the kernel's user namespaces
// give the program's own user the cell.
#pragma once

#include <string>
#include <vector>

// A case's cell, made ready before the case's process is forked, so that
// entering it needs no allocation.
struct TCell {
  std::string Folder;                // the case's own, outside: removed after it
  std::string Root;                  // Folder/root: the cell's root, while it is built
  std::string Work;                  // Folder/work: the program's working folder
  std::vector<std::string> Command;  // its files named by absolute paths
  std::vector<std::string> Environment;
  std::vector<std::string> Folders;      // made in the root, parents first
  std::vector<std::string> Links;        // in the root: each link, then where it points
  std::vector<std::string> Shown;        // each folder shown read-only, then where in the root
  std::vector<std::string> Devices;      // each device, then where in the root
  std::string Proc;                      // Root/proc
  std::string Inside;                    // the working folder in the cell: /tmp, or Work's own path
  std::string Writable;                  // Root and Inside: where Work is bound
  std::string UserMap;
  std::string GroupMap;
  unsigned long Processes = 0;           // at once; 0: not bounded
};

// Makes the cell for command, whose program is file: its folder and
// everything it needs, with the install tree of each interpreter that it
// starts, and the folders of alsoShown.  false, with why in error, where it
// cannot be made.
bool MakeCell(const std::vector<std::string>& command, const std::string& file,
              const std::vector<std::string>& alsoShown, TCell& cell, std::string& error);

// In the case's forked process: enters the cell, and returns in the process
// that is to start the program, inside it.  The processes in between wait
// for the program and end as it ends.  Every descriptor but the standard
// streams and failure (a pipe to tell why the program did not start, which
// is moved to 3) is closed.  Returns an errno where the cell cannot be
// entered.  Only async-signal-safe calls.
int EnterCell(const TCell& cell, int& failure);

// Removes the cell's folder and what the program left in it.
void RemoveCell(const TCell& cell);
