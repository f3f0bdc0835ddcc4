// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// What a run of the program writes, for the screen: the WASI host's sink.
// It goes to the screen each time the program stops, not a write at a
// time: a matrix is a write a cell, and each write decoded and shown on its
// own took longer than the screen's change.  No DOM here but the screen's.

// Bytes gathered in one buffer that grows as needed.
class ByteQueue {
  constructor() {
    this.bytes = new Uint8Array(4096);
    this.length = 0;
  }

  isEmpty() {
    return this.length === 0;
  }

  push(source) {
    if (this.length + source.length > this.bytes.length) {
      const larger = new Uint8Array(Math.max(2 * this.bytes.length, this.length + source.length));
      larger.set(this.bytes.subarray(0, this.length));
      this.bytes = larger;
    }
    this.bytes.set(source, this.length);
    this.length += source.length;
  }

  // All that was pushed since the last take, valid until the next push.
  take() {
    const taken = this.bytes.subarray(0, this.length);
    this.length = 0;
    return taken;
  }
}

const STDOUT = 1;

// A sink for one run: standard output and error go to screen.write(text);
// then printed(output) is told all that the run has written to standard
// output, and waiting() that the program waits for a line having written
// something since it last stopped.
export class ScreenSink {
  constructor(screen, { printed, waiting }) {
    this.screen = screen;
    this.printed = printed;
    this.waiting = waiting;
    this.forScreen = new ByteQueue();
    this.forOutput = new ByteQueue();
    this.screenDecoder = new TextDecoder();
    this.outputDecoder = new TextDecoder();
    this.output = '';
  }

  write(fd, bytes) {
    this.forScreen.push(bytes);
    if (fd === STDOUT) this.forOutput.push(bytes);
  }

  stopped(waiting) {
    if (this.forScreen.isEmpty()) return;
    this.screen.write(this.screenDecoder.decode(this.forScreen.take(), { stream: true }));
    this.output += this.outputDecoder.decode(this.forOutput.take(), { stream: true });
    this.printed(this.output);
    if (waiting) this.waiting();
  }
}
