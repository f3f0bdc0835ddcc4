// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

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
// scales the screen to the paper.  It is put in as printing starts: each
// change of it had the browser work out the style of every line again, and
// took 0.7 ms of the prompt's time.
const PRINTED_COLUMNS = 320;
export class Screen {
  // element: the screen's block; current: its last child, the open line,
  // whose first child holds the text before the field.
  constructor(element, current) {
    this.element = element;
    this.current = current;
    this.tail = current.firstElementChild.appendChild(document.createTextNode(''));
    this.columns = 0;
    addEventListener('beforeprint', () => this.element.style.setProperty('--columns', this.columns));
  }

  write(text) {
    // Not a regular expression: a page's first took 0.6 ms to set up.
    text = text.replaceAll('\r', '');
    let start = 0;
    let widest = this.columns;
    for (let end; (end = text.indexOf('\n', start)) !== -1; start = end + 1) {
      const line = this.tail.data + text.slice(start, end);
      widest = Math.max(widest, line.length);
      this.element.insertBefore(lineElement(line), this.current);
      this.tail.data = '';
    }
    if (start < text.length) this.tail.appendData(text.slice(start));
    this.columns = Math.min(Math.max(widest, this.tail.length), PRINTED_COLUMNS);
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
    this.columns = 0;
  }
}
