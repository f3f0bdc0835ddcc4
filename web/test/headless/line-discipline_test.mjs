// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The page's line discipline, in Node.js: a few cases to read at a glance,
// and a property test (fast-check) that drives it with random streams of
// typing, editing, line ends, Ctrl+D, control characters, pastes split into
// events, and the program's reads of random sizes, and compares what the
// program reads and what the screen shows with a small model of a terminal
// in cooked mode.
//
//   node --test line-discipline_test.mjs
//
// LINE_DISCIPLINE_RUNS sets the number of random streams (default 2000);
// LINE_DISCIPLINE_SEED and LINE_DISCIPLINE_PATH replay the stream that
// fast-check reports as failing.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import { LineDiscipline } from '../../page/headless/line-discipline.js';


// A discipline with what it echoed and a read of a given size.
function discipline() {
  const echoed = [];
  const line = new LineDiscipline((text) => echoed.push(text));
  const read = (...sizes) => {
    if (!line.canRead()) return null;
    const targets = sizes.map((size) => new Uint8Array(size));
    const count = line.readInto(targets);
    const bytes = new Uint8Array(count);
    let at = 0;
    for (const target of targets) {
      const part = target.subarray(0, Math.min(target.length, count - at));
      bytes.set(part, at);
      at += part.length;
    }
    return bytes;
  };
  return { line, echoed, read };
}
const utf8 = (text) => [...Buffer.from(text, 'utf8')];

describe('explicit cases', () => {
  test('a line of Czech, euro and emoji reaches the program as exact and valid UTF-8', () => {
    for (const [text, bytes] of [['ř', [0xc5, 0x99]], ['€', [0xe2, 0x82, 0xac]], ['😀', [0xf0, 0x9f, 0x98, 0x80]]]) {
      const { line, echoed, read } = discipline();
      line.enter(`5${text}`);
      const got = read(128);
      assert.deepEqual([...got], [0x35, ...bytes, 0x0a], text);
      assert.equal(new TextDecoder('utf-8', { fatal: true }).decode(got), `5${text}\n`);
      assert.deepEqual(echoed, [`5${text}\n`]);
    }
  });

  test('control characters echo as ^ and a letter, a tab as itself, and reach the program as typed', () => {
    const { line, echoed, read } = discipline();
    line.enter('\x1a\x01\t\x7f\x1b');
    assert.deepEqual(echoed, ['^Z^A\t^?^[\n']);
    assert.deepEqual([...read(128)], [0x1a, 0x01, 0x09, 0x7f, 0x1b, 0x0a]);
  });

  test('Ctrl+D ends the input on an empty line, and the input goes on after it', () => {
    const { line, echoed, read } = discipline();
    line.endOfLine('');
    line.enter('7');
    assert.deepEqual([...read(128)], []);
    assert.deepEqual([...read(128)], utf8('7\n'));
    assert.equal(read(128), null);
    assert.deepEqual(echoed, ['7\n']);
  });

  test('a read takes at most one line, and what Ctrl+D handed over is one of its own', () => {
    const { line, read } = discipline();
    line.endOfLine('5');
    line.enter('77');
    line.endOfLine('');
    assert.deepEqual([...read(128)], utf8('5'));
    assert.deepEqual([...read(1, 1)], utf8('77'));
    assert.deepEqual([...read(2)], utf8('\n'));
    assert.deepEqual([...read(128)], []);
  });

  test('a paste hands over each line it ends, by CR LF, CR or LF, and leaves the rest in the field', () => {
    const { line, echoed, read } = discipline();
    assert.deepEqual(line.paste('ab', 'c\r\nd\re\nf', 'gh'), { value: 'fgh', caret: 1 });
    assert.deepEqual(echoed, ['abc\n', 'd\n', 'e\n']);
    assert.deepEqual([read(128), read(128), read(128)].map((bytes) => Buffer.from(bytes).toString()), ['abc\n', 'd\n', 'e\n']);
    assert.equal(read(128), null);
  });

  test('a reset drops every line left, one read in part too, and the next line is read from its start', () => {
    const { line, read } = discipline();
    for (const text of ['5', '', '77']) line.enter(text);
    read(128);
    read(128);
    assert.deepEqual([...read(1)], utf8('7'));
    line.endOfLine('');
    line.reset();
    assert.equal(line.canRead(), false);
    line.enter('3');
    assert.deepEqual([...read(128)], utf8('3\n'));
    assert.equal(read(128), null);
  });

  test('a long line is read in pieces of the reads\' sizes', () => {
    const { line, read } = discipline();
    line.enter(`${' '.repeat(1000)}5`);
    let total = 0;
    for (let piece; (piece = read(128)) !== null;) total += piece.length;
    assert.equal(total, 1002);
  });
});

// A terminal in cooked mode, written for the test: the field is the line
// being edited, a list of code points with a caret; what is handed over
// is queued as records, which a read never crosses.
class CookedModel {
  constructor() {
    this.field = [];
    this.caret = 0;
    this.records = [];
    this.echo = '';
  }

  insert(text) {
    const points = [...text];
    this.field.splice(this.caret, 0, ...points);
    this.caret += points.length;
  }

  backspace() {
    if (this.caret > 0) this.field.splice(--this.caret, 1);
  }

  handOver(end) {
    const line = this.field.join('');
    if (line !== '' || end !== '') {
      this.echo += [...line].map((char) => {
        const code = char.codePointAt(0);
        if (code === 0x09) return char;
        if (code < 0x20) return `^${String.fromCharCode(code + 0x40)}`;
        return code === 0x7f ? '^?' : char;
      }).join('') + end;
    }
    this.records.push(encode(line + end));
    this.field = [];
    this.caret = 0;
  }

  // A paste event: each CR, LF or CR LF within it is Enter.
  paste(text) {
    const points = [...text];
    for (let i = 0; i < points.length; ++i) {
      if (points[i] === '\r' || points[i] === '\n') {
        if (points[i] === '\r' && points[i + 1] === '\n') ++i;
        // The rest of the field, after the caret, goes with the last line.
        const after = this.field.splice(this.caret);
        this.handOver('\n');
        this.field = after;
      } else {
        this.insert(points[i]);
      }
    }
  }

  read(size) {
    if (this.records.length === 0) return null;
    const record = this.records[0];
    const taken = record.splice(0, size);
    if (record.length === 0) this.records.shift();
    return taken;
  }
}

// UTF-8 by hand, from code points.
function encode(text) {
  const bytes = [];
  for (const char of text) {
    const code = char.codePointAt(0);
    if (code < 0x80) bytes.push(code);
    else if (code < 0x800) bytes.push(0xc0 | (code >> 6), 0x80 | (code & 0x3f));
    else if (code < 0x10000) bytes.push(0xe0 | (code >> 12), 0x80 | ((code >> 6) & 0x3f), 0x80 | (code & 0x3f));
    else bytes.push(0xf0 | (code >> 18), 0x80 | ((code >> 12) & 0x3f), 0x80 | ((code >> 6) & 0x3f), 0x80 | (code & 0x3f));
  }
  return bytes;
}

// What is typed: ASCII, Czech letters (two bytes of UTF-8), three-byte
// characters and characters outside the Basic Multilingual Plane (four
// bytes, two UTF-16 units), and control characters other than the line ends.
const character = fc.oneof(
  fc.constantFrom(...'0123456789 +-$xXabc'),
  fc.constantFrom(...'řčěšžýáíéůúťďňŘŽ'),
  fc.constantFrom('€', '→', 'ह', '中'),
  fc.constantFrom('😀', '𝄞', '🇨'),
  fc.constantFrom('\x00', '\x01', '\x04', '\t', '\x1a', '\x1b', '\x7f'),
);
const text = fc.array(character, { minLength: 1, maxLength: 8 }).map((chars) => chars.join(''));
const lineEnd = fc.constantFrom('\n', '\r\n', '\r');
// A paste: whole lines and maybe a part of one, split into events at random
// points between characters.
const paste = fc.tuple(fc.array(fc.tuple(text, lineEnd), { maxLength: 4 }), fc.option(text),
  fc.array(fc.nat(), { maxLength: 3 }))
  .map(([lines, part, cuts]) => {
    const points = [...lines.map(([line, end]) => line + end).join('') + (part ?? '')];
    const at = [...new Set(cuts.map((cut) => cut % (points.length + 1)))].sort((a, b) => a - b);
    return { kind: 'paste', pieces: [0, ...at].map((start, i) => points.slice(start, [...at, points.length][i]).join(''))
      .filter((piece) => piece !== '') };
  });
const event = fc.oneof(
  { arbitrary: text.map((typed) => ({ kind: 'type', typed })), weight: 6 },
  { arbitrary: fc.constant({ kind: 'backspace' }), weight: 3 },
  { arbitrary: fc.double({ min: 0, max: 1, noNaN: true }).map((to) => ({ kind: 'caret', to })), weight: 1 },
  { arbitrary: fc.constant({ kind: 'enter' }), weight: 3 },
  { arbitrary: fc.constant({ kind: 'ctrlD' }), weight: 1 },
  { arbitrary: fc.constant({ kind: 'ctrlZ' }), weight: 1 },
  { arbitrary: paste, weight: 2 },
  { arbitrary: fc.array(fc.integer({ min: 1, max: 128 }), { minLength: 1, maxLength: 2 })
    .map((sizes) => ({ kind: 'read', sizes })), weight: 4 },
);

test('the program reads what a terminal in cooked mode gives it, and the screen shows each line as edited', () => {
  const runs = Number(process.env.LINE_DISCIPLINE_RUNS ?? 2000);
  const replay = process.env.LINE_DISCIPLINE_SEED === undefined ? {}
    : { seed: Number(process.env.LINE_DISCIPLINE_SEED), path: process.env.LINE_DISCIPLINE_PATH };
  fc.assert(fc.property(fc.array(event, { maxLength: 60 }), (events) => {
    const { line, echoed, read } = discipline();
    const model = new CookedModel();
    // The field as the browser holds it, in UTF-16, from the model's line.
    const field = () => ({ before: model.field.slice(0, model.caret).join(''), after: model.field.slice(model.caret).join('') });
    for (const step of events) {
      switch (step.kind) {
        case 'type': model.insert(step.typed); break;
        case 'backspace': model.backspace(); break;
        case 'caret': model.caret = Math.floor(step.to * model.field.length); break;
        case 'ctrlZ': model.insert('\x1a'); break;
        case 'enter': line.enter(model.field.join('')); model.handOver('\n'); break;
        case 'ctrlD': line.endOfLine(model.field.join('')); model.handOver(''); break;
        case 'paste':
          for (const piece of step.pieces) {
            if (!/[\r\n]/.test(piece)) {
              model.insert(piece);  // the browser pastes it
              continue;
            }
            const { before, after } = field();
            const { value, caret } = line.paste(before, piece, after);
            model.paste(piece);
            assert.equal(value, model.field.join(''), 'the field after a paste');
            assert.equal(caret, model.field.slice(0, model.caret).join('').length, 'the caret after a paste');
          }
          break;
        case 'read': {
          const got = read(...step.sizes);
          const expected = model.read(step.sizes.reduce((a, b) => a + b));
          assert.deepEqual(got && [...got], expected, `a read of ${step.sizes}`);
          break;
        }
      }
    }
    // What is still unread, read whole, one record a read.
    for (let expected; (expected = model.read(Infinity)) !== null;) assert.deepEqual([...read(1 << 20)], expected);
    assert.equal(read(128), null);
    assert.equal(echoed.join(''), model.echo, 'the echo');
  }), { numRuns: runs, ...replay });
});
