// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The page's own WASI host in Node.js, on the very modules that the page
// holds: what the program writes to standard output and its exit status are
// the native program's (tools/verify/expected-dialogue), and what it writes
// to standard error, and to the screen with both, is what node:wasi gives
// for the same file and input.  The input comes as a terminal gives it, a
// line at a time, with the program made to wait before each read, and in
// reads of every size from one byte; or all at once, as a paste.
//
//   STAR_MATRIX_PAGE_MODULES=FOLDER node --test wasi-host_test.mjs
//
// FOLDER holds the page's star-matrix.wasm, write-forward.wasm and
// write-queue.wasm.
import { execFileSync } from 'node:child_process';
import { closeSync, mkdtempSync, openSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { runProgram } from '../../page/headless/wasi-host.js';
import { PROMPT, REPORT } from '../support/expected-screen.mjs';

process.removeAllListeners('warning');
const { WASI } = await import('node:wasi');

const compiled = (name) => WebAssembly.compile(readFileSync(join(process.env.STAR_MATRIX_PAGE_MODULES, `${name}.wasm`)));
const modules = { program: await compiled('star-matrix'), writeForward: await compiled('write-forward'),
  writeQueue: await compiled('write-queue') };
// The report on standard error: its first line, the message, a blank line.
const REPORTED = new RegExp(`${REPORT.source.slice(0, -1)}\r\n.+\r\n\r\n$`);
const expected = (...size) => execFileSync(fileURLToPath(new URL('../../../tools/verify/expected-dialogue', import.meta.url)), size)
  .toString('latin1');

// Standard input as a terminal hands it over: the bytes a line at a time
// and at most `most` a read, each read made to wait first (the program's
// stack unwound and rewound), and then, once all is read, the end of input
// at every read.  Pasted, all is ready from the first read on.
// It notes what the program had written to standard output at each read.
class Typed {
  constructor(input, most, sink, pasted) {
    this.input = Buffer.from(input, 'latin1');
    this.most = most;
    this.sink = sink;
    this.pasted = pasted;
    this.offset = 0;
    this.ready = false;
    this.writtenAtReads = [];
  }

  canRead() {
    return this.ready;
  }

  nextRead() {
    return new Promise((resolve) => setImmediate(() => {
      this.ready = true;
      resolve();
    }));
  }

  readInto(buffers) {
    this.ready = this.pasted;
    this.writtenAtReads.push(this.sink.text('output'));
    const lineEnd = this.input.indexOf(0x0a, this.offset);
    const end = Math.min(lineEnd === -1 ? this.input.length : lineEnd + 1, this.offset + this.most);
    let count = 0;
    for (const buffer of buffers) {
      const taken = this.input.subarray(this.offset + count, end);
      buffer.set(taken.subarray(0, buffer.length));
      count += Math.min(taken.length, buffer.length);
    }
    this.offset += count;
    return count;
  }
}

// What the program writes, for the screen and standard output alone, and
// how it stopped.
class Written {
  constructor() {
    this.bytes = { screen: [], output: [] };
    this.writes = 0;
    this.stops = [];
  }

  write(screen, output) {
    this.bytes.screen.push(Buffer.from(screen));
    this.bytes.output.push(Buffer.from(output));
    ++this.writes;
  }

  stopped(waiting) {
    this.stops.push(waiting);
  }

  text(what) {
    return Buffer.concat(this.bytes[what]).toString('latin1');
  }
}

// A run of the page's host: { status, stdout, screen } with what the input
// saw at its reads, how often the sink was written to and the stops.
async function page(input, { most = Infinity, pasted = false } = {}) {
  const sink = new Written();
  const source = new Typed(input, most, sink, pasted);
  const status = await runProgram(modules, source, sink);
  return { status, stdout: sink.text('output'), screen: sink.text('screen'), writtenAtReads: source.writtenAtReads,
    writes: sink.writes, stops: sink.stops };
}

// The same program under node:wasi with files for its descriptors: one for
// each, and then one for both, as the screen is.
function nodeWasi(input) {
  const folder = mkdtempSync(join(tmpdir(), 'star-matrix-host-'));
  const run = (outputs) => {
    const stdin = join(folder, 'in');
    writeFileSync(stdin, Buffer.from(input, 'latin1'));
    const files = outputs.map((name) => openSync(join(folder, name), 'w'));
    const wasi = new WASI({ version: 'preview1', args: ['star-matrix'], env: {}, returnOnExit: true,
      stdin: openSync(stdin, 'r'), stdout: files[0], stderr: files.at(-1) });
    const status = wasi.start(new WebAssembly.Instance(modules.program, wasi.getImportObject()));
    files.forEach(closeSync);
    return [status, ...outputs.map((name) => readFileSync(join(folder, name), 'latin1'))];
  };
  try {
    const [status, stdout, stderr] = run(['out', 'err']);
    const [, screen] = run(['screen']);
    return { status, stdout, stderr, screen };
  } finally {
    rmSync(folder, { recursive: true });
  }
}
const asShown = ({ status, stdout, screen }) => ({ status, stdout, screen });

describe('the page\'s WASI host', () => {
  test('4, 5 and Enter: the native program\'s bytes, each prompt written before the read that answers it', async () => {
    const run = await page('4\n5\n\n');
    assert.deepEqual(asShown(run), { status: 0, stdout: expected(), screen: expected() });
    assert.deepEqual(run.writtenAtReads, [PROMPT, PROMPT.repeat(2), expected()]);
    // It waits before each read, and says so once it has ended; what it
    // wrote goes to the sink once a stop.
    assert.deepEqual(run.stops, [true, true, true, false]);
    assert.equal(run.writes, 3);
  });

  test('every odd size from 1 to 99', async () => {
    for (let size = 1; size <= 99; size += 2) {
      const run = await page(`${size}\n\n`);
      assert.deepEqual(asShown(run), { status: 0, stdout: expected(String(size)), screen: expected(String(size)) },
        `size ${size}`);
    }
  });

  // Wrong answers, ends of input, Ctrl+Z (0x1A, the program's own end of
  // input) and a line of 1 MiB, beside node:wasi on the same input.
  const cases = [
    ['wrong answers, then 5', 'abc\n0\n-1\n101\n2147483648\n 7x\n5\n\n', 0],
    ['the end of input before an answer', '', 1],
    ['the end of input inside the first line', '5', 0],
    ['the end of input after an answer', '5\n', 0],
    ['Ctrl+Z before an answer', '\x1a\n', 1],
    ['Ctrl+Z after an answer', '5\n\x1a\n', 0],
    ['a line of 1 MiB: spaces, then 5', `${' '.repeat((1 << 20) - 2)}5\n\n`, 0],
  ];
  for (const [name, input, status] of cases) {
    test(`${name}: as node:wasi gives it`, async () => {
      const run = await page(input);
      const reference = nodeWasi(input);
      assert.equal(reference.status, status, 'node:wasi\'s status');
      assert.deepEqual(asShown(run), asShown(reference));
      if (status) assert.match(reference.stderr, REPORTED);
    });
  }

  // Read with no wait, the program writes more before it stops than the
  // host keeps for it: the writes that do not fit go to the sink as they
  // come, after what was kept, and nothing is lost or out of order.
  test('a paste of wrong answers that fills the write queue, then 99', async () => {
    const input = `${'abc\n'.repeat(3000)}99\n\n`;
    const run = await page(input, { pasted: true });
    const reference = nodeWasi(input);
    assert.ok(reference.screen.length > 64 * 1024, `${reference.screen.length} bytes`);
    assert.deepEqual(asShown(run), asShown(reference));
    assert.ok(run.writes > 2, `${run.writes} writes to the sink`);
  });

  test('reads of every size from 1 byte up', async () => {
    const input = 'abc\n4\n99\n\n';
    const reference = nodeWasi(input);
    assert.equal(reference.stdout, PROMPT.repeat(2) + expected('99'));
    for (let most = 1; most <= input.length; ++most) {
      const run = await page(input, { most });
      assert.deepEqual(asShown(run), asShown(reference), `reads of ${most}`);
    }
  });
});
