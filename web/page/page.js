// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The program in a page: star-matrix.wasm run by the page's WASI host
// against a screen and a line field that behave as a terminal in cooked
// mode.  This entry only wires the units together; esbuild bundles it and
// them into the page's one script.
//
// The line being typed is edited in a native <input>, so that whatever a
// keyboard, an on-screen keyboard, dictation or an input method sends is the
// browser's to put into it; the page takes the line only when it ends.  The
// screen is plain text, a block per line, so a line is never wrapped and a
// screen reader reads it row by row.  Once the program has printed its
// matrix, a picture of it is drawn from the rows it printed, so that a star
// too wide for the screen is seen whole.
//
// The page is one file: this script and the program, in base64 in the data
// block #program, are in it, with the two small modules of the terminal's
// output (#write-forward, #write-queue), so nothing is fetched.
import { placeManifest, registerWorker } from './view/app.js';
import { fromBase64 } from './headless/base64.js';
import { attachField } from './view/field.js';
import { LineDiscipline } from './headless/line-discipline.js';
import { Picture } from './view/picture.js';
import { readPrintedMatrix } from './headless/printed-matrix.js';
import { reveal } from './view/reveal.js';
import { saveText } from './view/save.js';
import { Screen } from './view/screen.js';
import { ScreenSink } from './headless/screen-sink.js';
import { runProgram } from './headless/wasi-host.js';
import { chooseWords } from './headless/words.js';
import { showWords } from './view/show-words.js';

// Runs the program to its first prompt before it returns.  It is compiled
// here, not on another thread, so that the frame the page waits for is the
// one with the prompt in it.
function startPage() {
  const compiled = (id) => new WebAssembly.Module(fromBase64(document.getElementById(id).textContent.trim()));
  const modules = { program: compiled('program'), writeForward: compiled('write-forward'), writeQueue: compiled('write-queue') };
  const form = document.getElementById('terminal');
  const screenElement = document.getElementById('screen');
  const field = document.getElementById('line');
  const endInput = document.getElementById('eof');
  const picture = new Picture(document.getElementById('picture'), document.getElementById('picture-caption'), words.picture);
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

  // placeCaret() puts the caret in the field once the prompt is written.
  const runOnce = async (placeCaret) => {
    again.hidden = true;
    statusText.textContent = '';
    field.value = '';
    discipline.reset();
    field.disabled = endInput.disabled = false;
    const running = runProgram(modules, discipline, new ScreenSink(screen, {
      printed(output) {
        if (picture.shown) return;
        const matrix = readPrintedMatrix(output);
        if (matrix) picture.show(matrix);
      },
      waiting: () => reveal(caretLine, picture.figure),
    }));
    placeCaret();
    const status = await running;
    field.disabled = endInput.disabled = true;
    window.starMatrix.statuses.push(status);
    statusText.textContent = words.ended(status);
    again.hidden = false;
    again.focus({ preventScroll: true });
    reveal(statusLine, picture.figure);
  };
  const focusField = () => {
    if (!field.disabled) field.focus({ preventScroll: true });
  };
  again.addEventListener('click', () => {
    screen.clear();
    picture.clear();
    runOnce(focusField).catch(fail);
  });
  // At the start the caret waits for the frame that shows the prompt, which
  // it is not needed for: a focus before that frame took 2 to 4 ms of it.
  // A key pressed before then goes to the field all the same.  So do the
  // picture's watch of its room, whose first report in that frame took
  // 0.5 ms, and its elements.
  addEventListener('keydown', focusField, { capture: true, once: true });
  runOnce(() => requestAnimationFrame(() => setTimeout(() => {
    removeEventListener('keydown', focusField, { capture: true });
    focusField();
    picture.watchRoom();
    picture.make();
  }))).catch(fail);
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

const chosen = chooseWords(navigator.languages?.length ? navigator.languages : [navigator.language]);
showWords(chosen);
const { words } = chosen;
if (typeof WebAssembly !== 'object') {
  say(words.noWebAssembly);
} else {
  try {
    startPage();
  } catch (error) {
    fail(error);
  }
}
// The app's manifest and worker, which the prompt does not need, wait
// until the frame with the prompt is drawn.
requestAnimationFrame(() => setTimeout(() => {
  placeManifest();
  registerWorker();
}));
