// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The screen's sink: the screen gets standard output and error as written,
// in order, once a stop; the reading of the printed matrix gets standard
// output alone, across stops, whole characters only.
//
//   node --test screen-sink_test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ScreenSink } from '../../page/headless/screen-sink.js';

const [STDOUT, STDERR] = [1, 2];

// Runs stops, each a list of [fd, text] writes made from one buffer as the
// host's are, with a place before and after that is not theirs; gives what
// the screen got at each stop and the output printed() saw at each.
function run(stops) {
  const screen = [];
  const printed = [];
  let waits = 0;
  const sink = new ScreenSink({ write: (text) => screen.push(text) }, {
    printed: (output) => printed.push(output),
    waiting: () => ++waits,
  });
  const memory = new Uint8Array(1 << 16);
  for (const writes of stops) {
    for (const [fd, text] of writes) {
      const bytes = Buffer.from(text, 'utf8');
      memory.fill(0x58);
      memory.set(bytes, 100);
      sink.write(fd, memory, 100, 100 + bytes.length);
    }
    sink.stopped(true);
  }
  return { screen, printed, waits };
}

test('standard output alone goes to the screen and the output alike', () => {
  const cells = Array.from({ length: 2000 }, (_, i) => [STDOUT, i % 50 === 49 ? '  1\r\n' : '  0']);
  const text = cells.map(([, t]) => t).join('');
  assert.deepEqual(run([[[STDOUT, 'Tisk matice\r\n'], ...cells]]),
    { screen: [`Tisk matice\r\n${text}`], printed: [`Tisk matice\r\n${text}`], waits: 1 });
});

test('standard error is on the screen where it was written, and never in the output', () => {
  const cases = [
    { stops: [[[STDERR, 'E1\r\n'], [STDOUT, 'a'], [STDOUT, 'b']]], screen: ['E1\r\nab'], printed: ['ab'] },
    { stops: [[[STDOUT, 'a'], [STDERR, 'E1'], [STDOUT, 'b'], [STDERR, 'E2'], [STDOUT, 'c']]],
      screen: ['aE1bE2c'], printed: ['abc'] },
    // A stop after one with standard error holds only its own writes.
    { stops: [[[STDOUT, 'a'], [STDERR, 'E']], [[STDOUT, 'b']], [[STDOUT, 'c'], [STDERR, 'F']]],
      screen: ['aE', 'b', 'cF'], printed: ['a', 'ab', 'abc'] },
    { stops: [[[STDERR, 'only']]], screen: ['only'], printed: [''] },
  ];
  for (const { stops, screen, printed } of cases) {
    assert.deepEqual(run(stops), { screen, printed, waits: stops.length }, JSON.stringify(stops));
  }
});

test('a character split between stops is shown whole, once', () => {
  const sink = (fd) => {
    const got = { screen: [], printed: [] };
    const sink = new ScreenSink({ write: (text) => got.screen.push(text) },
      { printed: (output) => got.printed.push(output), waiting() {} });
    const bytes = Buffer.from('ř€');
    for (const [start, end] of [[0, 1], [1, 3], [3, 5]]) {
      sink.write(fd, bytes, start, end);
      sink.stopped(true);
    }
    return got;
  };
  assert.deepEqual(sink(STDOUT), { screen: ['', 'ř', '€'], printed: ['', 'ř', 'ř€'] });
  assert.deepEqual(sink(STDERR), { screen: ['', 'ř', '€'], printed: ['', '', ''] });
});

test('nothing written, nothing told', () => {
  assert.deepEqual(run([[], []]), { screen: [], printed: [], waits: 0 });
});
