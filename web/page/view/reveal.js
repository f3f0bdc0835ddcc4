// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// Scrolls the window as little as brings the line into view, and the
// picture too while there is one, as a terminal keeps its cursor in view.
// Where both do not fit, the line wins.  The scroll is never animated (the
// page sets no scroll-behavior): it follows what the program wrote, as a
// terminal's does.
export function reveal(line, figure) {
  const view = window.visualViewport ?? { offsetTop: 0, height: innerHeight };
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
