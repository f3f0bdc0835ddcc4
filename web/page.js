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
// Once the program has printed its matrix, a picture of it is drawn from
// the rows it printed (read back by printed-matrix.js), so that a star too
// wide for the screen is seen whole.
//
// The page is one file: this script, the line discipline and the reading of
// the matrix before it (line-discipline.js, printed-matrix.js) and the
// program, in base64 in the data block #program, are in it, so nothing is
// fetched.
'use strict';

const WORDS = {
  en: {
    title: 'star-matrix: a star in a square matrix',
    about: 'The program asks for the size of a square matrix. Type an odd whole number from 1 to 99 '
      + 'and press Enter: it prints the matrix with a star of ones on zeros. Press Enter once more to end it.',
    keys: 'Type after the prompt; on a phone or tablet, tap the screen to bring up the keyboard, and its '
      + 'Go or Send key is Enter. The End input button, or Ctrl+D on an empty line, ends the input. '
      + 'A matrix wider than the screen scrolls sideways within it; its picture shows it whole. '
      + 'Save keeps the screen\'s text in a file.',
    screen: 'Screen of the program star-matrix',
    line: 'Your answer to the program',
    endInput: 'End input',
    save: 'Save',
    picture: (size) => `Picture of the printed ${size} × ${size} matrix`,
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
      + 'ukončí vstup. Matici širší než obrazovka lze v ní posouvat do stran; obrázek ji ukáže celou. '
      + 'Tlačítko Uložit uloží text obrazovky do souboru.',
    screen: 'Obrazovka programu star-matrix',
    line: 'Vaše odpověď programu',
    endInput: 'Ukončit vstup',
    save: 'Uložit',
    picture: (size) => `Obrázek vypsané matice ${size} × ${size}`,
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
//
// The width of its widest line, up to that of a row of the largest matrix
// and a little more, is the style's --columns, by which the print style
// scales the screen to the paper.
const PRINTED_COLUMNS = 320;
class Screen {
  constructor(element, current) {
    this.element = element;
    this.current = current;
    this.tail = current.firstElementChild.appendChild(document.createTextNode(''));
    this.columns = 0;
  }

  write(text) {
    if (text.includes('\r')) text = text.replace(/\r/g, '');
    let start = 0;
    let widest = this.columns;
    for (let end; (end = text.indexOf('\n', start)) !== -1; start = end + 1) {
      const line = this.tail.data + text.slice(start, end);
      widest = Math.max(widest, line.length);
      this.element.insertBefore(lineElement(line), this.current);
      this.tail.data = '';
    }
    if (start < text.length) this.tail.appendData(text.slice(start));
    this.widen(Math.max(widest, this.tail.length));
  }

  widen(columns) {
    columns = Math.min(columns, PRINTED_COLUMNS);
    if (columns === this.columns) return;
    this.columns = columns;
    this.element.style.setProperty('--columns', columns);
  }

  // The lines shown, the open one last, without empty lines at the end.
  lines() {
    const lines = [];
    for (const line of this.element.children) lines.push(line === this.current ? this.tail.data : line.textContent);
    while (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
    return lines;
  }

  // The lines shown as a text file, each ended by CR LF as the program
  // ends its own.
  text() {
    return this.lines().map((line) => `${line}\r\n`).join('');
  }

  clear() {
    while (this.element.firstElementChild !== this.current) this.element.firstElementChild.remove();
    this.tail.data = '';
    this.widen(0);
  }
}

// The picture of a matrix read from the printout: one square a cell, in
// whole device pixels, as large as the width there is allows up to a
// limit, so that a small matrix does not fill the screen.
const SVG = 'http://www.w3.org/2000/svg';
const PICTURE_WIDTH = 400;
const PICTURE_CELL = 16;
class Picture {
  constructor(figure, caption) {
    this.figure = figure;
    this.caption = caption;
    this.svg = null;
    this.size = 0;
    addEventListener('resize', () => this.fit());
  }

  show({ size, cells }) {
    const svg = document.createElementNS(SVG, 'svg');
    svg.setAttribute('viewBox', `0 0 ${size} ${size}`);
    svg.setAttribute('role', 'img');
    svg.setAttribute('aria-labelledby', this.caption.id);
    const zeros = svg.appendChild(document.createElementNS(SVG, 'rect'));
    zeros.setAttribute('class', 'zeros');
    zeros.setAttribute('width', size);
    zeros.setAttribute('height', size);
    // Each run of ones in a row is one rectangle of the path.
    let path = '';
    for (let row = 0; row < size; ++row) {
      for (let column = 0; column < size;) {
        if (!cells[row * size + column]) {
          ++column;
          continue;
        }
        const first = column;
        while (column < size && cells[row * size + column]) ++column;
        path += `M${first} ${row}h${column - first}v1h${first - column}z`;
      }
    }
    const ones = svg.appendChild(document.createElementNS(SVG, 'path'));
    ones.setAttribute('class', 'ones');
    ones.setAttribute('d', path);
    this.clear();
    this.svg = svg;
    this.size = size;
    this.caption.textContent = words.picture(size);
    this.figure.prepend(svg);
    this.figure.hidden = false;
    this.fit();
  }

  fit() {
    if (!this.svg) return;
    const ratio = devicePixelRatio;
    const room = Math.min(this.figure.parentElement.clientWidth, PICTURE_WIDTH);
    const cell = Math.max(1, Math.min(Math.floor(PICTURE_CELL * ratio), Math.floor((room * ratio) / this.size))) / ratio;
    this.svg.setAttribute('width', this.size * cell);
    this.svg.setAttribute('height', this.size * cell);
  }

  clear() {
    this.svg?.remove();
    this.svg = null;
    this.figure.hidden = true;
  }
}

// Scrolls the window as little as brings the line into view, and the
// picture too while there is one, as a terminal keeps its cursor in view.
// Where both do not fit, the line wins.  The scroll is never animated (the
// page sets no scroll-behavior): it follows what the program wrote, as a
// terminal's does.
function reveal(line, figure) {
  const view = visualViewport ?? { offsetTop: 0, height: innerHeight };
  const target = line.getBoundingClientRect();
  let [top, bottom] = [target.top - view.offsetTop, target.bottom - view.offsetTop];
  if (!figure.hidden) {
    const picture = figure.getBoundingClientRect();
    top = Math.min(top, picture.top - view.offsetTop);
    bottom = Math.max(bottom, picture.bottom - view.offsetTop);
  }
  if (bottom - top > view.height) [top, bottom] = [target.top - view.offsetTop, target.bottom - view.offsetTop];
  // The least scroll, in whole pixels, by which top is at or below the
  // view's top and bottom at or above its bottom.
  const by = Math.min(Math.max(0, Math.ceil(bottom - view.height)), Math.floor(top));
  if (by !== 0) scrollBy(0, by);
}

// Saves text as star-matrix.txt, by a link to it that the page follows.  A
// file's address lasts until the next one is made, so a download that
// starts late still finds it.
let savedUrl = null;
function saveText(text) {
  if (savedUrl) URL.revokeObjectURL(savedUrl);
  savedUrl = URL.createObjectURL(new Blob([text], { type: 'text/plain;charset=utf-8' }));
  const link = document.createElement('a');
  link.href = savedUrl;
  link.download = 'star-matrix.txt';
  link.click();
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

// One run of the program, to its exit status.  What it writes goes to the
// screen each time it waits for a line or ends, not a write at a time: a
// matrix is a write a cell.  printed(output) is then told all that it has
// written to standard output, and waiting() that it waits for a line having
// written something since it last waited.
async function run(module, screen, discipline, { printed, waiting }) {
  let instance;
  // Views of the program's memory, made again only when it grows.
  let view = null;
  let memoryBytes = null;
  const memory = () => {
    const { buffer } = instance.exports.memory;
    if (view?.buffer !== buffer) [view, memoryBytes] = [new DataView(buffer), new Uint8Array(buffer)];
    return view;
  };
  const bytes = () => {
    memory();
    return memoryBytes;
  };
  const argv = [new TextEncoder().encode('star-matrix\0')];
  let unwindData = 0;
  // What is written and not yet shown, and of it what went to standard
  // output, kept as bytes and decoded when shown: a write a cell, each
  // decoded and shown on its own, took longer than the screen's change.
  const forScreen = new ByteQueue();
  const forOutput = new ByteQueue();
  const [screenDecoder, outputDecoder] = [new TextDecoder(), new TextDecoder()];
  let output = '';
  const show = () => {
    if (forScreen.isEmpty()) return false;
    screen.write(screenDecoder.decode(forScreen.take(), { stream: true }));
    output += outputDecoder.decode(forOutput.take(), { stream: true });
    printed(output);
    return true;
  };
  // The buffers of an iovec array.
  const buffers = (iovs, count) => {
    const [iovecs, all] = [memory(), bytes()];
    const list = [];
    for (let i = 0; i < count; ++i) {
      const base = iovecs.getUint32(iovs + 8 * i, true);
      list.push(all.subarray(base, base + iovecs.getUint32(iovs + 8 * i + 4, true)));
    }
    return list;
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
        forScreen.push(buffer);
        if (fd === 1) forOutput.push(buffer);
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
    let wrote;
    try {
      exports._start();
    } catch (error) {
      if (error instanceof Exit) return error.status;
      throw error;
    } finally {
      wrote = show();
    }
    if (exports.asyncify_get_state() !== ASYNCIFY_UNWINDING) return 0;
    exports.asyncify_stop_unwind();
    if (wrote) waiting();
    await discipline.nextRead();
    exports.asyncify_start_rewind(unwindData);
  }
}

function fromBase64(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

function programBytes() {
  return fromBase64(document.getElementById('program').textContent.trim());
}

async function start() {
  const module = await WebAssembly.compile(programBytes());
  const form = document.getElementById('terminal');
  const screenElement = document.getElementById('screen');
  const field = document.getElementById('line');
  const endInput = document.getElementById('eof');
  const picture = new Picture(document.getElementById('picture'), document.getElementById('picture-caption'));
  screenElement.setAttribute('aria-label', words.screen);
  field.setAttribute('aria-label', words.line);
  const screen = new Screen(screenElement, document.getElementById('current'));
  const discipline = new LineDiscipline((text) => screen.write(text));
  const take = attachField(field, discipline);
  const statusText = document.getElementById('status');
  const again = document.getElementById('again');
  const caretLine = document.getElementById('current');
  const statusLine = document.getElementById('end');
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
  document.getElementById('save').addEventListener('click', () => saveText(screen.text()));

  // What the page's test reads: the screen's lines and the runs' statuses.
  window.starMatrix = { statuses: [], screen: () => screen.lines() };

  const runOnce = async () => {
    again.hidden = true;
    statusText.textContent = '';
    field.value = '';
    discipline.reset();
    field.disabled = endInput.disabled = false;
    field.focus();
    const status = await run(module, screen, discipline, {
      printed(output) {
        if (picture.svg) return;
        const matrix = readPrintedMatrix(output);
        if (matrix) picture.show(matrix);
      },
      waiting: () => reveal(caretLine, picture.figure),
    });
    field.disabled = endInput.disabled = true;
    window.starMatrix.statuses.push(status);
    statusText.textContent = words.ended(status);
    again.hidden = false;
    again.focus({ preventScroll: true });
    reveal(statusLine, picture.figure);
  };
  again.addEventListener('click', () => {
    screen.clear();
    picture.clear();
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

// The app a browser installs starts where the page is and keeps to its
// folder, wherever that is on a site: the manifest in the page cannot know
// it, so its start and scope are put in here.
function placeManifest() {
  const link = document.querySelector('link[rel=manifest]');
  const [head, data] = link.href.split(',');
  const manifest = JSON.parse(new TextDecoder().decode(fromBase64(data)));
  const page = new URL(location.href);
  page.hash = '';
  page.search = '';
  Object.assign(manifest, { id: page.pathname, start_url: page.href, scope: new URL('.', page).href });
  link.href = `${head},${btoa(String.fromCharCode(...new TextEncoder().encode(JSON.stringify(manifest))))}`;
}
placeManifest();

// On a web site with the site archive's worker beside it, the worker keeps
// the page for use with no network.  From the disk, or served alone, there
// is no worker to register, and the page runs as it is.
navigator.serviceWorker?.register('service-worker.js').catch(() => {});
