// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// What a run of the program writes, for the screen: the WASI host's sink.
// The host hands it over as the program stops, not a write at a time: a
// matrix is a write a cell, and each write decoded and shown on its own
// took longer than the screen's change.  No DOM here but the screen's.

// A sink for one run: standard output and error go to screen.write(text);
// then printed(output) is told all that the run has written to standard
// output, and waiting() that the program waits for a line having written
// something since it last stopped.
export class ScreenSink {
  constructor(screen, { printed, waiting }) {
    this.screen = screen;
    this.printed = printed;
    this.waiting = waiting;
    this.screenDecoder = new TextDecoder();
    this.outputDecoder = new TextDecoder();
    this.output = '';
    this.written = false;
  }

  write(screen, output) {
    this.screen.write(this.screenDecoder.decode(screen, { stream: true }));
    this.output += this.outputDecoder.decode(output, { stream: true });
    this.written = true;
  }

  stopped(waiting) {
    if (!this.written) return;
    this.written = false;
    this.printed(this.output);
    if (waiting) this.waiting();
  }
}
