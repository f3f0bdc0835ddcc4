// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The program in a page: star-matrix.wasm, made able to wait by Binaryen's
// asyncify, runs against a screen and a line field that behave as a terminal
// in cooked mode.  Its standard input, output and error are that terminal, a
// character device, as a console is.
//
// A read with no line typed yet cannot block the page, so the program's
// stack is unwound out of fd_read, the page waits for Enter, and the stack is
// rewound into the same call, which then returns the line.  That needs only
// WebAssembly itself, in every browser, from a file or any server.
//
// The line being typed is edited in a native <input>, so that whatever a
// keyboard, an on-screen keyboard, dictation or an input method sends is the
// browser's to put into it; the page takes the line only when it ends.  The
// screen is plain text, a block per line, so a line is never wrapped and a
// screen reader reads it row by row.
//
// The page is one file: this script, the line discipline before it
// (line-discipline.js) and the program, in base64 in the data block
// #program, are in it, so nothing is fetched.
'use strict';

const WORDS = {
  en: {
    title: 'star-matrix: a star in a square matrix',
    about: 'The program asks for the size of a square matrix. Type an odd whole number from 1 to 99 '
      + 'and press Enter: it prints the matrix with a star of ones on zeros. Press Enter once more to end it.',
    keys: 'Type after the prompt; on a phone or tablet, tap the screen to bring up the keyboard, and its '
      + 'Go or Send key is Enter. The End input button, or Ctrl+D on an empty line, ends the input. '
      + 'A matrix wider than the screen scrolls sideways within it.',
    screen: 'Screen of the program star-matrix',
    line: 'Your answer to the program',
    endInput: 'End input',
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
    keys: 'Pište za výzvu; na telefonu nebo tabletu klepněte na obrazovku, otevře se klávesnice, a její '
      + 'klávesa Přejít nebo Odeslat je Enter. Tlačítko Ukončit vstup nebo Ctrl+D na prázdném řádku '
      + 'ukončí vstup. Matici širší než obrazovka lze v ní posouvat do stran.',
    screen: 'Obrazovka programu star-matrix',
    line: 'Vaše odpověď programu',
    endInput: 'Ukončit vstup',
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
const WASM_PAGE = 65536;

class Exit {
  constructor(status) {
    this.status = status;
  }
}

// A line of the screen.  A line longer than a screen could show (a paste,
// typed ahead) is laid out only in the pieces that are in view, and no piece
// ends inside a character of two UTF-16 units.
const PIECE = 4096;
function lineElement(text) {
  const line = document.createElement('div');
  if (text.length <= PIECE) {
    line.textContent = text;
    return line;
  }
  for (let start = 0, end; start < text.length; start = end) {
    end = start + PIECE;
    const last = text.charCodeAt(end - 1);
    if (last >= 0xd800 && last <= 0xdbff) --end;
    const piece = line.appendChild(document.createElement('span'));
    piece.className = 'piece';
    piece.textContent = text.slice(start, end);
  }
  return line;
}

// The screen: what the program writes and the echo of what is typed, one
// block per line.  The last line, still open, is the text before the line
// field.  A terminal's CR goes back to the start of the line, and the
// program writes one only before LF, so it shows as nothing.
class Screen {
  constructor(element, current) {
    this.element = element;
    this.current = current;
    this.tail = current.firstElementChild.appendChild(document.createTextNode(''));
  }

  write(text) {
    if (text.includes('\r')) text = text.replace(/\r/g, '');
    let start = 0;
    for (let end; (end = text.indexOf('\n', start)) !== -1; start = end + 1) {
      this.element.insertBefore(lineElement(this.tail.data + text.slice(start, end)), this.current);
      this.tail.data = '';
    }
    if (start < text.length) this.tail.appendData(text.slice(start));
  }

  // The lines shown, the open one last, without empty lines at the end.
  lines() {
    const lines = [];
    for (const line of this.element.children) lines.push(line === this.current ? this.tail.data : line.textContent);
    while (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
    return lines;
  }

  clear() {
    while (this.element.firstElementChild !== this.current) this.element.firstElementChild.remove();
    this.tail.data = '';
  }
}

// The line field as a terminal's keyboard: Enter, Ctrl+D and pastes of
// several lines go to the line discipline; Ctrl+Z puts 0x1A, the program's
// own end of input, into the line.  The browser does all other editing.
function attachField(field, discipline) {
  const take = () => {
    const line = field.value;
    field.value = '';
    return line;
  };
  field.form.addEventListener('submit', (event) => {
    event.preventDefault();
    discipline.enter(take());
  });
  field.addEventListener('keydown', (event) => {
    if (!event.ctrlKey || event.altKey || event.metaKey || event.isComposing) return;
    const key = event.key.toLowerCase();
    if (key === 'd') {
      event.preventDefault();
      discipline.endOfLine(take());
    } else if (key === 'z') {
      event.preventDefault();
      field.setRangeText('\x1a', field.selectionStart, field.selectionEnd, 'end');
    }
  });
  // Text without a line end the browser pastes as it does.
  field.addEventListener('paste', (event) => {
    const text = event.clipboardData?.getData('text/plain') ?? '';
    if (!/[\r\n]/.test(text)) return;
    event.preventDefault();
    const { value, selectionStart, selectionEnd } = field;
    const { value: rest, caret } = discipline.paste(value.slice(0, selectionStart), text, value.slice(selectionEnd));
    field.value = rest;
    field.setSelectionRange(caret, caret);
  });
  return take;
}

// One run of the program, to its exit status.
async function run(module, screen, discipline) {
  let instance;
  const memory = () => new DataView(instance.exports.memory.buffer);
  const bytes = () => new Uint8Array(instance.exports.memory.buffer);
  const argv = [new TextEncoder().encode('star-matrix\0')];
  let unwindData = 0;
  const decoder = new TextDecoder();
  // The buffers of an iovec array.
  const buffers = (iovs, count) => Array.from({ length: count }, (_, i) => {
    const base = memory().getUint32(iovs + 8 * i, true);
    return bytes().subarray(base, base + memory().getUint32(iovs + 8 * i + 4, true));
  });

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
      if (!discipline.canRead()) {
        exports.asyncify_start_unwind(unwindData);
        return 0;
      }
      memory().setUint32(read, discipline.readInto(buffers(iovs, count)), true);
      return 0;
    },
    fd_write(fd, iovs, count, written) {
      if (fd !== 1 && fd !== 2) return WASI_BADF;
      let total = 0;
      for (const buffer of buffers(iovs, count)) {
        screen.write(decoder.decode(buffer, { stream: true }));
        total += buffer.length;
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
    await discipline.nextRead();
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
  const form = document.getElementById('terminal');
  const screenElement = document.getElementById('screen');
  const field = document.getElementById('line');
  const endInput = document.getElementById('eof');
  screenElement.setAttribute('aria-label', words.screen);
  field.setAttribute('aria-label', words.line);
  const screen = new Screen(screenElement, document.getElementById('current'));
  const discipline = new LineDiscipline((text) => screen.write(text));
  const take = attachField(field, discipline);
  const statusText = document.getElementById('status');
  const again = document.getElementById('again');
  form.hidden = false;

  // A tap or click on the screen puts the caret in the field, which brings
  // up a touch screen's keyboard, unless it selected text to copy.
  screenElement.addEventListener('click', () => {
    if (!field.disabled && document.getSelection().isCollapsed) field.focus();
  });
  endInput.addEventListener('click', () => {
    discipline.endOfLine(take());
    if (!field.disabled) field.focus();
  });

  // What the page's test reads: the screen's lines and the runs' statuses.
  window.starMatrix = { statuses: [], screen: () => screen.lines() };

  const runOnce = async () => {
    again.hidden = true;
    statusText.textContent = '';
    field.value = '';
    discipline.reset();
    field.disabled = endInput.disabled = false;
    field.focus();
    const status = await run(module, screen, discipline);
    field.disabled = endInput.disabled = true;
    window.starMatrix.statuses.push(status);
    statusText.textContent = words.ended(status);
    again.hidden = false;
    again.focus();
  };
  again.addEventListener('click', () => {
    screen.clear();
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
