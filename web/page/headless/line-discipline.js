// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The page's line discipline: what a terminal in cooked mode does between
// the keyboard and a program, for a line that is edited in a text field.
// The field holds the line until it ends; then it is echoed and handed to
// the program.  No DOM here: the page feeds it the field's text and shows
// the echo.

// The lines handed over and not yet read, each a record of its own: a line
// with its line feed, what Ctrl+D handed over without one, or an empty
// record for the end of input.  As a terminal's, a read takes from the first
// record only, by index, so each byte costs the same however much waits.
class RecordQueue {
  constructor() {
    this.clear();
  }

  clear() {
    this.records = [];
    this.first = 0;
    this.offset = 0;
  }

  isEmpty() {
    return this.first === this.records.length;
  }

  push(bytes) {
    this.records.push(bytes);
  }

  // Fills the targets in turn from the first record; returns how many bytes
  // it took, 0 for the end of input.  Call only when not empty.
  takeInto(targets) {
    const record = this.records[this.first];
    let taken = 0;
    for (const target of targets) {
      const count = Math.min(record.length - this.offset, target.length);
      target.set(record.subarray(this.offset, this.offset + count));
      this.offset += count;
      taken += count;
      if (this.offset === record.length) break;
    }
    if (this.offset === record.length) {
      this.records[this.first++] = null;
      this.offset = 0;
      if (this.isEmpty()) this.clear();
    }
    return taken;
  }
}

// A control character in the line shows as ^ and a letter (0x1A as ^Z, DEL
// as ^?), as a terminal echoes it; a tab shows as itself.  Each is looked
// for by the engine's own search, as a pasted line may be megabytes long:
// not by a regular expression, as a page's first took 0.6 ms to set up the
// first time Enter was pressed, nor a character at a time, which took a
// line of 1 MiB 11 ms in V8 where these searches take 0.4.
const CONTROLS = [...Array(0x20).keys(), 0x7f].filter((code) => code !== 0x09).map((code) => String.fromCharCode(code));
function echoOf(text) {
  for (const control of CONTROLS) {
    if (text.includes(control)) text = text.replaceAll(control, `^${String.fromCharCode(control.charCodeAt(0) ^ 0x40)}`);
  }
  return text;
}

export class LineDiscipline {
  // echo(text) shows text on the screen, where LF starts a new line.
  constructor(echo) {
    this.echo = echo;
    this.ready = new RecordQueue();
    this.encoder = new TextEncoder();
    this.waiting = null;
  }

  // Enter, or a phone keyboard's Go or Send, with the field's text.
  enter(line) {
    this.handOver(line, '\n');
  }

  // Ctrl+D, or the End input button, with the field's text: on an empty
  // line the end of input, else the text without a line feed.
  endOfLine(line) {
    this.handOver(line, '');
  }

  // A paste into the field's text, before and after the selection it
  // replaces.  Every line it ends (by CR, LF or CR LF) is handed over as if
  // typed and ended with Enter; returns what the field then holds and where
  // its caret goes.
  paste(before, text, after) {
    const lines = (before + text).split(/\r\n?|\n/);
    const rest = lines.pop();
    for (const line of lines) this.enter(line);
    return { value: rest + after, caret: rest.length };
  }

  handOver(text, end) {
    if (text !== '' || end !== '') this.echo(echoOf(text) + end);
    this.ready.push(this.encoder.encode(text + end));
    if (this.waiting) this.waiting();
  }

  // Whether a read can be answered now.
  canRead() {
    return !this.ready.isEmpty();
  }

  // Resolves once something is handed over.
  nextRead() {
    return new Promise((resolve) => {
      this.waiting = () => {
        this.waiting = null;
        resolve();
      };
    });
  }

  // Fills the targets from the first line handed over; returns how many
  // bytes, 0 at the end of input.  Call only when canRead().
  readInto(targets) {
    return this.ready.takeInto(targets);
  }

  // Drops what was handed over for a run that has ended.
  reset() {
    this.ready.clear();
  }
}
