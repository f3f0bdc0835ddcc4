// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The program in a page: star-matrix.wasm, made able to wait by Binaryen's
// asyncify, runs against a terminal in cooked mode.  Its standard input,
// output and error are that terminal, a character device, as a console is.
//
// A read with no line typed yet cannot block the page, so the program's
// stack is unwound out of fd_read, the page waits for Enter, and the stack is
// rewound into the same call, which then returns the line.  That needs only
// WebAssembly itself, in every browser, from a file or any server.
//
// The page is one file: this script, the terminal (xterm.js, the global
// Terminal) and the program, in base64 in the data block #program, are all
// in it, so nothing is fetched.
'use strict';

const WORDS = {
  en: {
    title: 'star-matrix: a star in a square matrix',
    about: 'The program asks for the size of a square matrix. Type an odd whole number from 1 to 99 '
      + 'and press Enter: it prints the matrix with a star of ones on zeros. Press Enter once more to end it.',
    keys: 'In the terminal, Backspace deletes a character, Ctrl+D at the start of a line ends the input, '
      + 'and Tab or Shift+Tab leaves the terminal.',
    terminal: 'Terminal: the program star-matrix',
    ended: (status) => `star-matrix ended with exit status ${status}.`,
    again: 'Run again',
    licences: 'Licences',
    noWebAssembly: 'This browser cannot run WebAssembly, which the program needs. '
      + 'A current Firefox, Chrome, Edge or Safari can.',
    failed: (error) => `The program could not start: ${error}`,
  },
  cs: {
    title: 'star-matrix: hvězda ve čtvercové matici',
    about: 'Program se zeptá na rozměr čtvercové matice. Napište liché celé číslo od 1 do 99 '
      + 'a stiskněte Enter: vypíše matici s hvězdou z jedniček na nulách. Dalším Enterem skončí.',
    keys: 'V terminálu Backspace maže znak, Ctrl+D na začátku řádku ukončí vstup '
      + 'a Tab nebo Shift+Tab terminál opustí.',
    terminal: 'Terminál: program star-matrix',
    ended: (status) => `star-matrix skončil s návratovým kódem ${status}.`,
    again: 'Spustit znovu',
    licences: 'Licence',
    noWebAssembly: 'Tento prohlížeč neumí spustit WebAssembly, které program potřebuje. '
      + 'Umí to současný Firefox, Chrome, Edge nebo Safari.',
    failed: (error) => `Program se nepodařilo spustit: ${error}`,
  },
};

// The browser's first language that the page speaks, else English.
function chooseWords() {
  const preferred = navigator.languages?.length ? navigator.languages : [navigator.language];
  const language = preferred.map((tag) => String(tag).toLowerCase().split('-')[0])
    .find((code) => code in WORDS) ?? 'en';
  document.documentElement.lang = language;
  const words = WORDS[language];
  document.title = words.title;
  for (const element of document.querySelectorAll('[data-words]')) {
    element.textContent = words[element.dataset.words];
  }
  return words;
}

const WASI_BADF = 8;
const WASI_NOSYS = 52;
const CHARACTER_DEVICE = 2;
const ASYNCIFY_UNWINDING = 1;
const ASYNCIFY_REWINDING = 2;
const LINE_FEED = 0x0a;
const WASM_PAGE = 65536;

class Exit {
  constructor(status) {
    this.status = status;
  }
}

// The bytes handed over and not yet read, as the chunks they came in.  A read
// takes from the front by index, so each byte costs the same however much
// waits behind it.
class ByteQueue {
  constructor() {
    this.clear();
  }

  clear() {
    this.chunks = [];
    this.first = 0;
    this.offset = 0;
  }

  isEmpty() {
    return this.first === this.chunks.length;
  }

  push(bytes) {
    if (bytes.length > 0) this.chunks.push(bytes);
  }

  // Copies as many bytes as fit into target; returns how many.
  takeInto(target) {
    let taken = 0;
    while (taken < target.length && !this.isEmpty()) {
      const chunk = this.chunks[this.first];
      const count = Math.min(chunk.length - this.offset, target.length - taken);
      target.set(chunk.subarray(this.offset, this.offset + count), taken);
      taken += count;
      this.offset += count;
      if (this.offset === chunk.length) {
        this.chunks[this.first++] = null;
        this.offset = 0;
      }
    }
    if (this.isEmpty()) this.clear();
    return taken;
  }
}

// The line being typed, as UTF-8 in a buffer that doubles when full.
class LineBuffer {
  constructor() {
    this.bytes = new Uint8Array(256);
    this.length = 0;
    this.encoder = new TextEncoder();
  }

  reserve(count) {
    if (this.length + count <= this.bytes.length) return;
    let capacity = this.bytes.length * 2;
    while (capacity < this.length + count) capacity *= 2;
    const bytes = new Uint8Array(capacity);
    bytes.set(this.bytes.subarray(0, this.length));
    this.bytes = bytes;
  }

  appendText(text) {
    this.reserve(text.length * 3);  // a UTF-16 unit is at most 3 bytes of UTF-8
    this.length += this.encoder.encodeInto(text, this.bytes.subarray(this.length)).written;
  }

  appendByte(byte) {
    this.reserve(1);
    this.bytes[this.length++] = byte;
  }

  // Removes the last character; returns its first byte, or undefined.
  removeLast() {
    if (this.length === 0) return undefined;
    do --this.length; while (this.length > 0 && (this.bytes[this.length] & 0xc0) === 0x80);
    return this.bytes[this.length];
  }

  take() {
    const line = this.bytes.slice(0, this.length);
    this.length = 0;
    return line;
  }
}

// The line discipline of a terminal in cooked mode: typing is echoed and
// edited until Enter hands the line, with its line feed, to the program.
// Ctrl+D ends the input at the start of a line (a read gets 0 bytes) and
// hands over what is typed elsewhere.  Any other control character goes into
// the line and shows as ^ and a letter (Ctrl+Z as ^Z), a tab as itself.
// Text between control characters is taken and echoed as one piece, and the
// echo of one input event is one write.
class CookedTerminal {
  constructor(terminal) {
    this.terminal = terminal;
    this.line = new LineBuffer();
    this.ready = new ByteQueue();
    this.endOfInput = false;
    this.waiting = null;
    terminal.onData((data) => this.type(data));
  }

  type(data) {
    const echo = [];
    const control = /[\x00-\x1f\x7f]/g;
    let start = 0;
    for (let match; (match = control.exec(data)) !== null; start = control.lastIndex) {
      if (match.index > start) {
        const text = data.slice(start, match.index);
        this.line.appendText(text);
        echo.push(text);
      }
      this.control(match[0], echo);
    }
    if (start < data.length) {
      const text = data.slice(start);
      this.line.appendText(text);
      echo.push(text);
    }
    if (echo.length > 0) this.terminal.write(echo.join(''));
  }

  control(char, echo) {
    const code = char.charCodeAt(0);
    if (char === '\r' || char === '\n') {
      echo.push('\r\n');
      this.line.appendByte(LINE_FEED);
      this.handOver();
    } else if (char === '\x7f' || char === '\b') {
      const removed = this.line.removeLast();
      if (removed === undefined) return;
      echo.push(removed < 0x20 && removed !== 0x09 ? '\b\b  \b\b' : '\b \b');
    } else if (char === '\x04') {
      if (this.line.length === 0) this.endOfInput = true;
      this.handOver();
    } else {
      this.line.appendByte(code);
      echo.push(char === '\t' ? char : `^${String.fromCharCode(code + 0x40)}`);
    }
  }

  handOver() {
    this.ready.push(this.line.take());
    if (this.waiting) this.waiting();
  }

  // Whether a read can be answered now.
  canRead() {
    return !this.ready.isEmpty() || this.endOfInput;
  }

  nextRead() {
    return new Promise((resolve) => {
      this.waiting = () => {
        this.waiting = null;
        resolve();
      };
    });
  }

  // Fills target from the lines handed over; 0 is the end of input.
  readInto(target) {
    if (this.ready.isEmpty()) {
      this.endOfInput = false;
      return 0;
    }
    return this.ready.takeInto(target);
  }

  // Drops what was typed for a run that has ended.
  reset() {
    this.line.take();
    this.ready.clear();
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
  // Calls f(buffer) for each buffer of an iovec array; stops when it gives
  // less than the buffer's length.  Returns the total.
  const eachBuffer = (iovs, count, f) => {
    let total = 0;
    for (let i = 0; i < count; ++i) {
      const base = memory().getUint32(iovs + 8 * i, true);
      const length = memory().getUint32(iovs + 8 * i + 4, true);
      const done = f(bytes().subarray(base, base + length));
      total += done;
      if (done < length) break;
    }
    return total;
  };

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
      memory().setUint32(read, eachBuffer(iovs, count, (buffer) => tty.readInto(buffer)), true);
      return 0;
    },
    fd_write(fd, iovs, count, written) {
      if (fd !== 1 && fd !== 2) return WASI_BADF;
      memory().setUint32(written, eachBuffer(iovs, count, (buffer) => {
        tty.terminal.write(buffer.slice());
        return buffer.length;
      }), true);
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
  unwindData = exports.memory.grow(1) * WASM_PAGE;
  memory().setUint32(unwindData, unwindData + 8, true);
  memory().setUint32(unwindData + 4, unwindData + WASM_PAGE, true);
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

function programBytes() {
  const text = atob(document.getElementById('program').textContent.trim());
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}

async function start() {
  const module = await WebAssembly.compile(programBytes());
  // Tab is no character the program needs, so it is the way out of the
  // terminal, as it is out of any other field.
  const terminal = new Terminal({ rows: 30, cols: 80, convertEol: false, cursorBlink: true,
    screenReaderMode: true,
    theme: { background: '#1e1e1e', foreground: '#dddddd' } });
  terminal.attachCustomKeyEventHandler((event) => event.key !== 'Tab');
  terminal.open(document.getElementById('terminal'));
  terminal.textarea.setAttribute('aria-label', words.terminal);
  const tty = new CookedTerminal(terminal);
  const statusText = document.getElementById('status');
  const again = document.getElementById('again');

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

  const runOnce = async () => {
    again.hidden = true;
    statusText.textContent = '';
    tty.reset();
    terminal.focus();
    const status = await run(module, tty);
    window.starMatrix.statuses.push(status);
    statusText.textContent = words.ended(status);
    again.hidden = false;
    again.focus();
  };
  again.addEventListener('click', () => {
    terminal.reset();
    runOnce().catch(fail);
  });
  await runOnce();
}

// Whatever stops the page is said in words on it.
function say(text) {
  const message = document.getElementById('message');
  message.textContent = text;
  message.hidden = false;
}
function fail(error) {
  say(words.failed(error));
}

const words = chooseWords();
if (typeof WebAssembly !== 'object') say(words.noWebAssembly);
else start().catch(fail);
