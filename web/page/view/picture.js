// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The picture of a matrix read from the printout: one square a cell, in
// whole device pixels, as large as the width there is allows up to a
// limit, so that a small matrix does not fill the screen.
const SVG = 'http://www.w3.org/2000/svg';
const PICTURE_WIDTH = 400;
const PICTURE_CELL = 16;
export class Picture {
  // figure: the picture's <figure>; caption: its <figcaption>, whose text
  // captionOf(size) gives.
  constructor(figure, caption, captionOf) {
    this.figure = figure;
    this.caption = caption;
    this.captionOf = captionOf;
    this.svg = null;
    this.size = 0;
    this.cell = 0;
    this.room = 0;
    this.watching = false;
  }

  // Keeps the width there is as it changes, from the next frame on, which
  // reports it first.  Read when the picture is drawn, it would lay out the
  // page just changed by the rows, and then again once the picture's size
  // is set; the rows change only the height, which is no reason to size
  // the picture again.  The page starts this once the prompt is shown,
  // which the first report would only delay.
  watchRoom() {
    if (this.watching) return;
    this.watching = true;
    new ResizeObserver(([entry]) => {
      const room = entry.contentBoxSize[0].inlineSize;
      if (room === this.room) return;
      this.room = room;
      this.fit();
    }).observe(this.figure.parentElement);
    // The pixel ratio can change with no change of width, as when the
    // window moves to another screen.
    addEventListener('resize', () => this.fit());
  }

  // Draws the matrix { size, cells } that readPrintedMatrix gives.
  show({ size, cells }) {
    this.watchRoom();
    // Drawn before the first report, as by input typed ahead of it, the
    // picture is sized by the width read here, as the report gives it.
    if (this.room === 0) this.room = parseFloat(getComputedStyle(this.figure.parentElement).width);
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
    this.cell = 0;
    this.caption.textContent = this.captionOf(size);
    this.figure.prepend(svg);
    this.figure.hidden = false;
    this.fit();
  }

  // Sizes the picture to the room there is, once that is known.  A size
  // set again, even the same, would lay the page out again.
  fit() {
    if (!this.svg || this.room === 0) return;
    const ratio = devicePixelRatio;
    const room = Math.min(this.room, PICTURE_WIDTH);
    const cell = Math.max(1, Math.min(Math.floor(PICTURE_CELL * ratio), Math.floor((room * ratio) / this.size))) / ratio;
    if (cell === this.cell) return;
    this.cell = cell;
    this.svg.setAttribute('width', this.size * cell);
    this.svg.setAttribute('height', this.size * cell);
  }

  clear() {
    this.svg?.remove();
    this.svg = null;
    this.figure.hidden = true;
  }
}
