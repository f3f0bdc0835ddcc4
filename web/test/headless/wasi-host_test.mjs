// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The page's own WASI host in Node.js, on the very star-matrix.wasm that the
// page holds: what it writes to standard output and its exit status are the
// native program's (tools/verify/expected-dialogue), and what it writes to
// standard error is what node:wasi gives for the same file and input.  The
// input comes as a terminal gives it, a line at a time, with the program
// made to wait before each read, and in reads of every size from one byte.
//
//   STAR_MATRIX_PAGE_WASM=star-matrix.wasm node --test wasi-host_test.mjs
import { execFileSync } from 'node:child_process';
import { closeSync, mkdtempSync, openSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { runProgram } from '../../page/headless/wasi-host.js';

process.removeAllListeners('warning');
const { WASI } = await import('node:wasi');

const module = await WebAssembly.compile(readFileSync(process.env.STAR_MATRIX_PAGE_WASM));
const PROMPT = 'Zadej rozmer matice: ';
const REPORT = /^Exception EInOutError in module star-matrix at [0-9A-F]{8}\.\r\n.+\r\n\r\n$/;
const expected = (...size) => execFileSync(fileURLToPath(new URL('../../../tools/verify/expected-dialogue', import.meta.url)), size)
  .toString('latin1');

// Standard input as a terminal hands it over: the bytes a line at a time
// and at most `most` a read, each read made to wait first (the program's
// stack unwound and rewound), and then, once all is read, the end of input
// at every read.
// It notes what the program had written to standard output at each read.
class Typed {
  constructor(input, most, sink) {
    this.input = Buffer.from(input, 'latin1');
    this.most = most;
    this.sink = sink;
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
    this.ready = false;
    this.writtenAtReads.push(this.sink.text(1));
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

// What the program writes, by descriptor, and how it stopped.
class Written {
  constructor() {
    this.bytes = { 1: [], 2: [] };
    this.stops = [];
  }

  write(fd, bytes, start, end) {
    this.bytes[fd].push(Buffer.from(bytes.subarray(start, end)));
  }

  stopped(waiting) {
    this.stops.push(waiting);
  }

  text(fd) {
    return Buffer.concat(this.bytes[fd]).toString('latin1');
  }
}

// A run of the page's host: { status, stdout, stderr } with what the input
// saw at its reads and the stops.
async function page(input, most = Infinity) {
  const sink = new Written();
  const source = new Typed(input, most, sink);
  const status = await runProgram(module, source, sink);
  return { status, stdout: sink.text(1), stderr: sink.text(2), writtenAtReads: source.writtenAtReads, stops: sink.stops };
}

// The same program under node:wasi with files for its descriptors.
function nodeWasi(input) {
  const folder = mkdtempSync(join(tmpdir(), 'star-matrix-host-'));
  try {
    const [stdin, stdout, stderr] = ['in', 'out', 'err'].map((name) => join(folder, name));
    writeFileSync(stdin, Buffer.from(input, 'latin1'));
    const fds = [openSync(stdin, 'r'), openSync(stdout, 'w'), openSync(stderr, 'w')];
    const wasi = new WASI({ version: 'preview1', args: ['star-matrix'], env: {}, returnOnExit: true,
      stdin: fds[0], stdout: fds[1], stderr: fds[2] });
    const status = wasi.start(new WebAssembly.Instance(module, wasi.getImportObject()));
    fds.forEach(closeSync);
    return { status, stdout: readFileSync(stdout, 'latin1'), stderr: readFileSync(stderr, 'latin1') };
  } finally {
    rmSync(folder, { recursive: true });
  }
}

describe('the page\'s WASI host', () => {
  test('4, 5 and Enter: the native program\'s bytes, each prompt written before the read that answers it', async () => {
    const run = await page('4\n5\n\n');
    assert.deepEqual({ status: run.status, stdout: run.stdout, stderr: run.stderr },
      { status: 0, stdout: expected(), stderr: '' });
    assert.deepEqual(run.writtenAtReads, [PROMPT, PROMPT.repeat(2), expected()]);
    // It waits before each read, and says so once it has ended.
    assert.deepEqual(run.stops, [true, true, true, false]);
  });

  test('every odd size from 1 to 99', async () => {
    for (let size = 1; size <= 99; size += 2) {
      const run = await page(`${size}\n\n`);
      assert.deepEqual([run.status, run.stdout, run.stderr], [0, expected(String(size)), ''], `size ${size}`);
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
      assert.deepEqual({ status: run.status, stdout: run.stdout, stderr: run.stderr }, reference);
      if (status) assert.match(run.stderr, REPORT);
    });
  }

  test('reads of every size from 1 byte up', async () => {
    const input = 'abc\n4\n99\n\n';
    const reference = nodeWasi(input);
    assert.equal(reference.stdout, PROMPT.repeat(2) + expected('99'));
    for (let most = 1; most <= input.length; ++most) {
      const run = await page(input, most);
      assert.deepEqual({ status: run.status, stdout: run.stdout, stderr: run.stderr }, reference, `reads of ${most}`);
    }
  });
});
