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

  // Appends source[start, end).  A cell's few bytes are copied one by one,
  // as a view of them to copy from would cost more.
  push(source, start, end) {
    const count = end - start;
    if (this.length + count > this.bytes.length) {
      const larger = new Uint8Array(Math.max(2 * this.bytes.length, this.length + count));
      larger.set(this.bytes.subarray(0, this.length));
      this.bytes = larger;
    }
    if (count <= 16) {
      for (let i = start; i < end; ++i) this.bytes[this.length++] = source[i];
    } else {
      this.bytes.set(source.subarray(start, end), this.length);
      this.length += count;
    }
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
    // Standard output on its own, kept only from a stop's first write to
    // standard error on: until then it is what the screen gets.
    this.forOutput = new ByteQueue();
    this.apart = false;
    this.screenDecoder = new TextDecoder();
    this.outputDecoder = new TextDecoder();
    this.output = '';
  }

  write(fd, bytes, start, end) {
    if (fd === STDOUT) {
      if (this.apart) this.forOutput.push(bytes, start, end);
    } else if (!this.apart) {
      this.apart = true;
      this.forOutput.push(this.forScreen.bytes, 0, this.forScreen.length);
    }
    this.forScreen.push(bytes, start, end);
  }

  stopped(waiting) {
    if (this.forScreen.isEmpty()) return;
    const written = this.forScreen.take();
    this.screen.write(this.screenDecoder.decode(written, { stream: true }));
    this.output += this.outputDecoder.decode(this.apart ? this.forOutput.take() : written, { stream: true });
    this.apart = false;
    this.printed(this.output);
    if (waiting) this.waiting();
  }
}
