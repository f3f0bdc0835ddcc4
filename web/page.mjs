// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The program in a page: star-matrix.wasm, made able to wait by Binaryen's
// asyncify, runs against a terminal in cooked mode.  Its standard input,
// output and error are that terminal, a character device, as a console is.
//
// A read with no line typed yet cannot block the page, so the program's
// stack is unwound out of fd_read, the page waits for Enter, and the stack is
// rewound into the same call, which then returns the line.  That needs only
// WebAssembly itself, in every browser, from any static server.
import { Terminal } from './xterm.mjs';

const WASI_BADF = 8;
const WASI_NOSYS = 52;
const CHARACTER_DEVICE = 2;
const ASYNCIFY_UNWINDING = 1;
const ASYNCIFY_REWINDING = 2;
const END_OF_FILE_BYTE = 0x1a;

class Exit {
  constructor(status) {
    this.status = status;
  }
}

// The line discipline of a terminal in cooked mode: typing is echoed and
// edited until Enter hands the line, with its line feed, to the program.
// Ctrl+D ends the input at the start of a line (a read gets 0 bytes) and
// hands over what is typed elsewhere; Ctrl+Z puts the byte 0x1A into the
// line, shown as ^Z.
class CookedTerminal {
  constructor(terminal) {
    this.terminal = terminal;
    this.line = [];
    this.ready = [];
    this.endOfInput = false;
    this.waiting = null;
    terminal.onData((data) => this.type(data));
  }

  type(data) {
    for (const char of data) {
      if (char === '\r' || char === '\n') {
        this.terminal.write('\r\n');
        this.handOver([...this.line, 0x0a]);
      } else if (char === '\x7f' || char === '\b') {
        const byte = this.line.pop();
        if (byte === END_OF_FILE_BYTE) this.terminal.write('\b\b  \b\b');
        else if (byte !== undefined) this.terminal.write('\b \b');
      } else if (char === '\x04') {
        if (this.line.length === 0) this.endOfInput = true;
        this.handOver(this.line);
      } else if (char === '\x1a') {
        this.line.push(END_OF_FILE_BYTE);
        this.terminal.write('^Z');
      } else if (char >= ' ') {
        this.line.push(...new TextEncoder().encode(char));
        this.terminal.write(char);
      }
    }
  }

  handOver(bytes) {
    this.ready.push(...bytes);
    this.line = [];
    if (this.waiting) this.waiting();
  }

  // Whether a read can be answered now.
  canRead() {
    return this.ready.length > 0 || this.endOfInput;
  }

  nextRead() {
    return new Promise((resolve) => {
      this.waiting = () => {
        this.waiting = null;
        resolve();
      };
    });
  }

  // Takes up to size bytes of the lines handed over, or the end of input.
  read(size) {
    if (this.ready.length === 0) {
      this.endOfInput = false;
      return [];
    }
    return this.ready.splice(0, size);
  }

  // Drops what was typed for a run that has ended.
  reset() {
    this.line = [];
    this.ready = [];
    this.endOfInput = false;
  }
}

// One run of the program, to its exit status.
async function run(module, tty) {
  let instance;
  const memory = () => new DataView(instance.exports.memory.buffer);
  const bytes = () => new Uint8Array(instance.exports.memory.buffer);
  const argv = [new TextEncoder().encode('star-matrix\0')];
  let unwindData = 0;

  const wasi = {
    args_sizes_get(count, size) {
      memory().setUint32(count, argv.length, true);
      memory().setUint32(size, argv.reduce((total, arg) => total + arg.length, 0), true);
      return 0;
    },
    args_get(pointers, buffer) {
      for (const [i, arg] of argv.entries()) {
        memory().setUint32(pointers + 4 * i, buffer, true);
        bytes().set(arg, buffer);
        buffer += arg.length;
      }
      return 0;
    },
    fd_fdstat_get(fd, stat) {
      if (fd > 2) return WASI_BADF;
      bytes().fill(0, stat, stat + 24);
      memory().setUint8(stat, CHARACTER_DEVICE);
      return 0;
    },
    fd_read(fd, iovs, count, read) {
      if (fd !== 0) return WASI_BADF;
      const exports = instance.exports;
      if (exports.asyncify_get_state() === ASYNCIFY_REWINDING) exports.asyncify_stop_rewind();
      if (!tty.canRead()) {
        exports.asyncify_start_unwind(unwindData);
        return 0;
      }
      let total = 0;
      for (let i = 0; i < count; ++i) {
        const base = memory().getUint32(iovs + 8 * i, true);
        const length = memory().getUint32(iovs + 8 * i + 4, true);
        const taken = tty.read(length);
        bytes().set(taken, base);
        total += taken.length;
        if (taken.length < length) break;
      }
      memory().setUint32(read, total, true);
      return 0;
    },
    fd_write(fd, iovs, count, written) {
      if (fd !== 1 && fd !== 2) return WASI_BADF;
      let total = 0;
      for (let i = 0; i < count; ++i) {
        const base = memory().getUint32(iovs + 8 * i, true);
        const length = memory().getUint32(iovs + 8 * i + 4, true);
        tty.terminal.write(bytes().slice(base, base + length));
        total += length;
      }
      memory().setUint32(written, total, true);
      return 0;
    },
    poll_oneoff() {
      return WASI_NOSYS;  // reads never say EAGAIN here, so nothing waits in poll
    },
    proc_exit(status) {
      throw new Exit(status);
    },
  };

  instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: wasi });
  const exports = instance.exports;
  // Asyncify keeps the unwound stack in a page of its own past the program's
  // memory: its first two words are where the saved stack starts and ends.
  unwindData = exports.memory.grow(1) * 65536;
  memory().setUint32(unwindData, unwindData + 8, true);
  memory().setUint32(unwindData + 4, unwindData + 65536, true);
  for (;;) {
    try {
      exports._start();
    } catch (error) {
      if (error instanceof Exit) return error.status;
      throw error;
    }
    if (exports.asyncify_get_state() !== ASYNCIFY_UNWINDING) return 0;
    exports.asyncify_stop_unwind();
    await tty.nextRead();
    exports.asyncify_start_rewind(unwindData);
  }
}

const terminal = new Terminal({ rows: 30, cols: 80, convertEol: false, cursorBlink: true });
terminal.open(document.getElementById('terminal'));
terminal.focus();
const tty = new CookedTerminal(terminal);
const end = document.getElementById('end');
const statusText = document.getElementById('status');
const module = await WebAssembly.compileStreaming(fetch('star-matrix.wasm'));

// What the page's test reads: the screen's lines and the runs' statuses.
window.starMatrix = {
  statuses: [],
  screen() {
    const buffer = terminal.buffer.active;
    const lines = [];
    for (let y = 0; y < buffer.length; ++y) lines.push(buffer.getLine(y).translateToString(true));
    while (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
    return lines;
  },
};

async function runOnce() {
  end.hidden = true;
  tty.reset();
  const status = await run(module, tty);
  window.starMatrix.statuses.push(status);
  statusText.textContent = `star-matrix ended with exit status ${status}.`;
  end.hidden = false;
}

document.getElementById('again').addEventListener('click', () => {
  terminal.reset();
  terminal.focus();
  runOnce();
});
runOnce();
