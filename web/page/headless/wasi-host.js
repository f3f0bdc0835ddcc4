// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The page's WASI host: it runs star-matrix.wasm, made able to wait by
// Binaryen's asyncify, with its standard input, output and error a
// terminal, a character device, as a console is.  No DOM here: it knows
// nothing of a screen or a field, only a source of lines and a sink.
//
// A read with no line ready cannot block the page, so the program's stack
// is unwound out of fd_read, the host waits for a line, and the stack is
// rewound into the same call, which then returns it.  That needs only
// WebAssembly itself, in every browser and in Node.js.
//
//   runProgram(modules, source, sink) resolves to the program's exit status;
//   it runs the program up to its first wait for a line before it returns.
//
// modules: { program, writeForward, writeQueue }, compiled: the program,
//   with asyncify's exports and fd_read the import that may unwind, and the
//   two modules of the terminal's output (write-forward.wat,
//   write-queue.wat), through which the program's writes go.
// source: standard input, as the line discipline gives it.  canRead() says
//   whether a read can be answered now; readInto(buffers) fills those
//   Uint8Arrays from what is ready and returns how many bytes it put in, 0
//   at the end of input; nextRead() resolves once something is ready.
// sink: standard output and error.  write(screen, output) takes what the
//   program wrote since the last call, each stop or more often: screen the
//   bytes written to descriptors 1 and 2 in order, output those written to
//   1 alone, each a view of the program's memory that holds only during
//   the call; stopped(waiting) follows the writes each time the program
//   stops, waiting true when it waits for a line and false when it has
//   ended, or trapped: then the promise rejects with what it threw.

const WASI_BADF = 8;
const WASI_NOSYS = 52;
const CHARACTER_DEVICE = 2;
const ASYNCIFY_UNWINDING = 1;
const ASYNCIFY_REWINDING = 2;
const WASM_PAGE = 65536;
const STDIN = 0;
const STDOUT = 1;
const STDERR = 2;
// The screen's queue and the output's, each half a page: more than all a
// run of the largest matrix writes at once.
const QUEUE_ROOM = WASM_PAGE / 2;
const NOTHING = new Uint8Array(0);

class Exit {
  constructor(status) {
    this.status = status;
  }
}

export async function runProgram({ program, writeForward, writeQueue }, source, sink) {
  let instance;
  // Views of the program's memory, made again only when it grows, which
  // detaches the buffer they view and so leaves them empty.
  let view = null;
  let memoryBytes = new Uint8Array(0);
  const memory = () => {
    if (memoryBytes.byteLength === 0) {
      const { buffer } = instance.exports.memory;
      [view, memoryBytes] = [new DataView(buffer), new Uint8Array(buffer)];
    }
    return view;
  };
  const bytes = () => {
    memory();
    return memoryBytes;
  };
  const argv = [new TextEncoder().encode('star-matrix\0')];
  let unwindData = 0;
  // The buffers of an iovec array.
  const buffers = (iovs, count) => {
    const [iovecs, all] = [memory(), bytes()];
    const list = [];
    for (let i = 0; i < count; ++i) {
      const base = iovecs.getUint32(iovs + 8 * i, true);
      list.push(all.subarray(base, base + iovecs.getUint32(iovs + 8 * i + 4, true)));
    }
    return list;
  };

  const wasi = {
    args_sizes_get(count, size) {
      memory().setUint32(count, argv.length, true);
      memory().setUint32(size, argv.reduce((total, arg) => total + arg.length, 0), true);
      return 0;
    },
    args_get(pointers, buffer) {
      for (const [i, arg] of argv.entries()) {
        memory().setUint32(pointers + 4 * i, buffer, true);
        bytes().set(arg, buffer);
        buffer += arg.length;
      }
      return 0;
    },
    fd_fdstat_get(fd, stat) {
      if (fd > STDERR) return WASI_BADF;
      bytes().fill(0, stat, stat + 24);
      memory().setUint8(stat, CHARACTER_DEVICE);
      return 0;
    },
    fd_read(fd, iovs, count, read) {
      if (fd !== STDIN) return WASI_BADF;
      const { exports } = instance;
      if (exports.asyncify_get_state() === ASYNCIFY_REWINDING) exports.asyncify_stop_rewind();
      if (!source.canRead()) {
        exports.asyncify_start_unwind(unwindData);
        return 0;
      }
      memory().setUint32(read, source.readInto(buffers(iovs, count)), true);
      return 0;
    },
    poll_oneoff() {
      return WASI_NOSYS;  // reads never say EAGAIN here, so nothing waits in poll
    },
    proc_exit(status) {
      throw new Exit(status);
    },
  };

  // Made at once, so that the program runs to its first wait within this
  // call.
  const forward = new WebAssembly.Instance(writeForward);
  instance = new WebAssembly.Instance(program,
    { wasi_snapshot_preview1: { ...wasi, fd_write: forward.exports.fd_write } });
  const { exports } = instance;
  // Asyncify keeps the unwound stack in a page of its own past the program's
  // memory: its first two words are where the saved stack starts and ends.
  // The write queue has the page after it.
  unwindData = exports.memory.grow(2) * WASM_PAGE;
  memory().setUint32(unwindData, unwindData + 8, true);
  memory().setUint32(unwindData + 4, unwindData + WASM_PAGE, true);
  const queue = new WebAssembly.Instance(writeQueue, { host: { memory: exports.memory, spill } }).exports;
  queue.place(unwindData + WASM_PAGE, QUEUE_ROOM);
  forward.exports.table.set(0, queue.fd_write);
  // What is queued goes to the sink as the program stops, and before a
  // write that does not fit, which follows it there.
  function take() {
    if (queue.screenLength() === 0) return;
    const all = bytes();
    sink.write(all.subarray(queue.screen(), queue.screen() + queue.screenLength()),
      all.subarray(queue.output(), queue.output() + queue.outputLength()));
    queue.empty();
  }
  function spill(fd, base, length) {
    take();
    const written = bytes().subarray(base, base + length);
    sink.write(written, fd === STDOUT ? written : NOTHING);
  }
  for (;;) {
    try {
      exports._start();
    } catch (error) {
      take();
      sink.stopped(false);
      if (error instanceof Exit) return error.status;
      throw error;
    }
    take();
    if (exports.asyncify_get_state() !== ASYNCIFY_UNWINDING) {
      sink.stopped(false);
      return 0;
    }
    exports.asyncify_stop_unwind();
    sink.stopped(true);
    await source.nextRead();
    exports.asyncify_start_rewind(unwindData);
  }
}
