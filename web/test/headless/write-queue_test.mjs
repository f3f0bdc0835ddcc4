// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The terminal's write queue, assembled from write-queue.wat: what each
// fd_write leaves in the screen's and the output's queues, what it hands to
// spill, and what it says was written, at the edges of the queues' room.
//
//   STAR_MATRIX_WRITE_QUEUE=build/wasm/web/write-queue.wasm node --test write-queue_test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

const module = new WebAssembly.Module(readFileSync(process.env.STAR_MATRIX_WRITE_QUEUE));
const room = 16;
// Where the queues lie, and where the writes' buffers and iovecs are put.
const queues = 1024;
const buffers = 4096;
const iovecs = 8192;
const written = 8188;

// A queue over a memory of its own, whose spill records its calls.
function queue() {
  const memory = new WebAssembly.Memory({ initial: 1 });
  const spilled = [];
  const bytes = new Uint8Array(memory.buffer);
  const text = (at, length) => Buffer.from(bytes.subarray(at, at + length)).toString('latin1');
  const { exports } = new WebAssembly.Instance(module, {
    host: { memory, spill: (fd, base, length) => spilled.push([fd, text(base, length)]) },
  });
  exports.place(queues, room);
  const view = new DataView(memory.buffer);
  // fd_write of these texts as one call's buffers: its result, and the
  // total it says it wrote.
  const write = (fd, ...texts) => {
    let at = buffers;
    texts.forEach((each, i) => {
      bytes.set(Buffer.from(each, 'latin1'), at);
      view.setUint32(iovecs + 8 * i, at, true);
      view.setUint32(iovecs + 8 * i + 4, each.length, true);
      at += each.length;
    });
    view.setUint32(written, 0xdead, true);
    const result = exports.fd_write(fd, iovecs, texts.length, written);
    return { result, written: view.getUint32(written, true) };
  };
  const state = () => ({
    screen: text(exports.screen(), exports.screenLength()),
    output: text(exports.output(), exports.outputLength()),
    spilled: [...spilled],
  });
  return { write, state, exports };
}

const fill = (length, byte = 'a') => byte.repeat(length);

// Each write goes into the queues, or to spill with what is queued left in
// place.
const CASES = [
  { name: 'output and error in order', writes: [[1, 'ab'], [2, 'E'], [1, 'c']],
    screen: 'abEc', output: 'abc', spilled: [] },
  { name: 'a write that fills the room exactly', writes: [[1, fill(room)]],
    screen: fill(room), output: fill(room), spilled: [] },
  { name: 'one byte more than the room', writes: [[1, fill(room - 1)], [1, 'bc']],
    screen: fill(room - 1), output: fill(room - 1), spilled: [[1, 'bc']] },
  { name: 'a write larger than the queue', writes: [[2, fill(room + 5, 'z')]],
    screen: '', output: '', spilled: [[2, fill(room + 5, 'z')]] },
  { name: 'a second buffer of one call that overflows', writes: [[1, fill(10), fill(7, 'b')]],
    screen: fill(10), output: fill(10), spilled: [[1, fill(7, 'b')]] },
  { name: 'error fills the screen alone', writes: [[2, fill(room - 2, 'e')], [1, 'xyz']],
    screen: fill(room - 2, 'e'), output: '', spilled: [[1, 'xyz']] },
  { name: 'no buffers at all', writes: [[1]], screen: '', output: '', spilled: [] },
];
for (const { name, writes, screen, output, spilled } of CASES) {
  test(name, () => {
    const { write, state } = queue();
    for (const [fd, ...texts] of writes) {
      assert.deepEqual(write(fd, ...texts), { result: 0, written: texts.reduce((sum, each) => sum + each.length, 0) });
    }
    assert.deepEqual(state(), { screen, output, spilled });
  });
}

for (const fd of [0, 3, -1]) {
  test(`descriptor ${fd} is refused with WASI's EBADF, with nothing queued or spilled`, () => {
    const { write, state } = queue();
    assert.equal(write(fd, 'abc').result, 8);
    assert.deepEqual(state(), { screen: '', output: '', spilled: [] });
  });
}

test('emptied, the queues take a full room again', () => {
  const { write, state, exports } = queue();
  write(1, fill(room));
  exports.empty();
  write(1, fill(room, 'b'));
  assert.deepEqual(state(), { screen: fill(room, 'b'), output: fill(room, 'b'), spilled: [] });
});
