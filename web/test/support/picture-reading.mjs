// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// Reads the page's picture of a matrix back from a screenshot of it, for
// the browser tests: what a pupil sees, not what the page's DOM says.
import { inflateSync } from 'node:zlib';
import assert from 'node:assert/strict';
import { star } from './expected-screen.mjs';

// The pixels of a PNG as browsers write screenshots: 8 bits a channel, RGB
// or RGBA, not interlaced.  Returns { width, height, pixel(x, y) }, a pixel
// as a number 0xRRGGBB.
export function decodePng(png) {
  let at = 8;
  let header;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') header = body;
    if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const [width, height] = [header.readUInt32BE(0), header.readUInt32BE(4)];
  const channels = { 2: 3, 6: 4 }[header[9]];
  if (header[8] !== 8 || !channels || header[12] !== 0) throw new Error('a PNG of another kind');
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const left = x >= channels ? pixels[y * stride + x - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const corner = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      const guess = left + up - corner;
      const [a, b, c] = [Math.abs(guess - left), Math.abs(guess - up), Math.abs(guess - corner)];
      const paeth = a <= b && a <= c ? left : b <= c ? up : corner;
      const predicted = [0, left, up, (left + up) >> 1, paeth][filter];
      pixels[y * stride + x] = line[x] + predicted;
    }
  }
  const pixel = (x, y) => pixels.readUIntBE(y * stride + x * channels, 3);
  return { width, height, pixel };
}

// The matrix a screenshot of the picture shows, read at each cell's
// middle: a one where the colour is that of the middle cell, which is a
// one in every star.  Also the colours found anywhere inside the picture
// but its outermost pixels, where a blurred or uneven picture shows more
// than two.  area is where in the screenshot the picture is, in whole
// pixels, when it is not all of it.
export function readPicture(png, size, area) {
  const image = decodePng(png);
  const { left, top, width, height } = area ?? { left: 0, top: 0, width: image.width, height: image.height };
  const pixel = (x, y) => image.pixel(left + x, top + y);
  const middle = pixel(Math.floor(width / 2), Math.floor(height / 2));
  const cells = [];
  for (let row = 0; row < size; ++row) {
    let text = '';
    for (let column = 0; column < size; ++column) {
      const x = Math.floor(((column + 0.5) * width) / size);
      const y = Math.floor(((row + 0.5) * height) / size);
      text += pixel(x, y) === middle ? '  1' : '  0';
    }
    cells.push(text);
  }
  const colours = new Set();
  for (let y = 1; y < height - 1; ++y) for (let x = 1; x < width - 1; ++x) colours.add(pixel(x, y));
  return { rows: cells, colours: colours.size, width, height };
}

// Checks that a screenshot shows the picture of the star of size: the
// native program's matrix, two colours and no more (one for size 1), in
// square cells of whole pixels, 2 or more.  Returns the cells' size.
export function checkStarPicture(png, size, area) {
  const shown = readPicture(png, size, area);
  assert.deepEqual(shown.rows, star(size).slice(1), `the picture of ${size} × ${size}`);
  assert.equal(shown.colours, size === 1 ? 1 : 2, `colours inside the picture of ${size} × ${size}`);
  const cell = shown.width / size;
  assert.ok(Number.isInteger(cell) && cell >= 2 && shown.height === shown.width, `cells of ${cell} px`);
  return cell;
}
