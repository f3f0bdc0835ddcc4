// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The screen's sink: the screen gets what the host hands over as written,
// and the reading of the printed matrix gets standard output alone, across
// stops, told once a stop; both whole characters only.
//
//   node --test screen-sink_test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ScreenSink } from '../../page/headless/screen-sink.js';

// Runs stops, each a list of the host's writes to the sink, [screen,
// output] texts put in a memory with a place before and after that is not
// theirs; gives what the screen got, the output printed() saw at each stop
// and how often waiting() was told.
function run(stops) {
  const screen = [];
  const printed = [];
  let waits = 0;
  const sink = new ScreenSink({ write: (text) => screen.push(text) }, {
    printed: (output) => printed.push(output),
    waiting: () => ++waits,
  });
  const memory = new Uint8Array(1 << 16);
  const place = (text, at) => {
    const bytes = Buffer.from(text, 'utf8');
    memory.set(bytes, at);
    return memory.subarray(at, at + bytes.length);
  };
  for (const writes of stops) {
    for (const [forScreen, forOutput] of writes) {
      memory.fill(0x58);
      sink.write(place(forScreen, 100), place(forOutput, 32768));
    }
    sink.stopped(true);
  }
  return { screen, printed, waits };
}

test('the screen gets each write, and printed() all the output so far once a stop', () => {
  const cells = Array.from({ length: 2000 }, (_, i) => (i % 50 === 49 ? '  1\r\n' : '  0')).join('');
  assert.deepEqual(run([[[`Tisk matice\r\n${cells}`, `Tisk matice\r\n${cells}`]]]),
    { screen: [`Tisk matice\r\n${cells}`], printed: [`Tisk matice\r\n${cells}`], waits: 1 });
  assert.deepEqual(run([[['aE1', 'a'], ['bE2', 'b']], [['c', 'c']], [['F', '']]]),
    { screen: ['aE1', 'bE2', 'c', 'F'], printed: ['ab', 'abc', 'abc'], waits: 3 });
});

test('a character split between writes is shown whole, once', () => {
  const got = { screen: [], printed: [] };
  const sink = new ScreenSink({ write: (text) => got.screen.push(text) },
    { printed: (output) => got.printed.push(output), waiting() {} });
  const bytes = Buffer.from('ř€');
  for (const [start, end] of [[0, 1], [1, 3], [3, 5]]) {
    sink.write(bytes.subarray(start, end), bytes.subarray(start, end));
    sink.stopped(true);
  }
  assert.deepEqual(got, { screen: ['', 'ř', '€'], printed: ['', 'ř', 'ř€'] });
});

test('nothing written, nothing told', () => {
  assert.deepEqual(run([[], []]), { screen: [], printed: [], waits: 0 });
});
