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
    this.zeros = null;
    this.ones = null;
    this.shown = false;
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

  // Makes the picture's elements, which each matrix drawn then uses.  The
  // first SVG elements of a page took 1.8 ms to make, more than all else
  // the picture asks of the page's script: the page makes them once the
  // prompt is shown, not after Enter.
  make() {
    if (this.svg) return;
    this.svg = document.createElementNS(SVG, 'svg');
    this.svg.setAttribute('role', 'img');
    this.svg.setAttribute('aria-labelledby', this.caption.id);
    this.zeros = this.svg.appendChild(document.createElementNS(SVG, 'rect'));
    this.zeros.setAttribute('class', 'zeros');
    this.ones = this.svg.appendChild(document.createElementNS(SVG, 'path'));
    this.ones.setAttribute('class', 'ones');
  }

  // Draws the matrix { size, runs } that readPrintedMatrix gives.
  show({ size, runs }) {
    this.watchRoom();
    this.make();
    // Drawn before the first report, as by input typed ahead of it, the
    // picture is sized by the width read here, as the report gives it.
    if (this.room === 0) this.room = parseFloat(getComputedStyle(this.figure.parentElement).width);
    this.svg.setAttribute('viewBox', `0 0 ${size} ${size}`);
    this.zeros.setAttribute('width', size);
    this.zeros.setAttribute('height', size);
    // Each run of ones is one rectangle of the path.
    let path = '';
    for (const { row, first, length } of runs) path += `M${first} ${row}h${length}v1h${-length}z`;
    this.ones.setAttribute('d', path);
    this.shown = true;
    this.size = size;
    this.cell = 0;
    this.caption.textContent = this.captionOf(size);
    this.figure.prepend(this.svg);
    this.figure.hidden = false;
    this.fit();
  }

  // Sizes the picture to the room there is, once that is known.  A size
  // set again, even the same, would lay the page out again.
  fit() {
    if (!this.shown || this.room === 0) return;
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
    this.shown = false;
    this.figure.hidden = true;
  }
}
