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
//   runProgram(module, source, sink) resolves to the program's exit status;
//   it runs the program up to its first wait for a line before it returns.
//
// module: the compiled program, with asyncify's exports and fd_read the
//   import that may unwind.
// source: standard input, as the line discipline gives it.  canRead() says
//   whether a read can be answered now; readInto(buffers) fills those
//   Uint8Arrays from what is ready and returns how many bytes it put in, 0
//   at the end of input; nextRead() resolves once something is ready.
// sink: standard output and error.  write(fd, bytes, start, end) takes each
//   buffer the program writes to descriptor 1 or 2, bytes[start, end) of a
//   view of the program's memory that holds only during the call (a view a
//   write would cost more than the few bytes of a cell it carries);
//   stopped(waiting) follows the writes each time the program stops,
//   waiting true when it waits for a line and false when it has ended, or
//   trapped: then the promise rejects with what it threw.

const WASI_BADF = 8;
const WASI_NOSYS = 52;
const CHARACTER_DEVICE = 2;
const ASYNCIFY_UNWINDING = 1;
const ASYNCIFY_REWINDING = 2;
const WASM_PAGE = 65536;
const STDIN = 0;
const STDOUT = 1;
const STDERR = 2;

class Exit {
  constructor(status) {
    this.status = status;
  }
}

export async function runProgram(module, source, sink) {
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
    fd_write(fd, iovs, count, written) {
      if (fd !== STDOUT && fd !== STDERR) return WASI_BADF;
      const iovecs = memory();
      const all = memoryBytes;
      let total = 0;
      for (let i = 0; i < count; ++i) {
        const base = iovecs.getUint32(iovs + 8 * i, true);
        const length = iovecs.getUint32(iovs + 8 * i + 4, true);
        sink.write(fd, all, base, base + length);
        total += length;
      }
      iovecs.setUint32(written, total, true);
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
  instance = new WebAssembly.Instance(module, { wasi_snapshot_preview1: wasi });
  const { exports } = instance;
  // Asyncify keeps the unwound stack in a page of its own past the program's
  // memory: its first two words are where the saved stack starts and ends.
  unwindData = exports.memory.grow(1) * WASM_PAGE;
  memory().setUint32(unwindData, unwindData + 8, true);
  memory().setUint32(unwindData + 4, unwindData + WASM_PAGE, true);
  for (;;) {
    try {
      exports._start();
    } catch (error) {
      sink.stopped(false);
      if (error instanceof Exit) return error.status;
      throw error;
    }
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
