// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// Runs a WebAssembly test or program built here, as wasmtime runs one, with
// the module's path as argv[0]:
//
//   node wasi-test-run.mjs [--stdout-takes-nothing] PROGRAM.wasm [ARG...]
//
// A test over the fake system also gets the way its runs end
// (console/fake_exit-wasi.cc): run_to_exit calls the body inside a try
// block, and exit throws out of every WebAssembly frame in between; the stack
// pointer in linear memory is put back, as no frame could.
// --stdout-takes-nothing makes every write to standard output succeed
// without taking a byte, as a broken host might.
import { run } from '../web/npm/wasi-node.mjs';

class FakeExit {
  constructor(status) {
    this.status = status;
  }
}

const options = process.argv.slice(2);
const stdoutTakesNothing = options[0] === '--stdout-takes-nothing';
const [program, ...args] = stdoutTakesNothing ? options.slice(1) : options;
const STDOUT = 1;
// Tests read their inputs (the fuzz corpus) by absolute path.
await run(program, [program, ...args], { preopens: { '/': '/' }, imports: (instance, wasi) => ({
  star_matrix_fake: {
    run_to_exit(body, context) {
      const { __indirect_function_table: table, __stack_pointer: stack } = instance().exports;
      const saved = stack.value;
      try {
        table.get(body)(context);
        return 0;
      } catch (exit) {
        if (!(exit instanceof FakeExit)) throw exit;
        stack.value = saved;
        return exit.status;
      }
    },
    exit(status) {
      throw new FakeExit(status);
    },
  },
  ...(stdoutTakesNothing && { wasi_snapshot_preview1: {
    ...wasi,
    fd_write(fd, iovs, count, written) {
      if (fd !== STDOUT) return wasi.fd_write(fd, iovs, count, written);
      new DataView(instance().exports.memory.buffer).setUint32(written, 0, true);
      return 0;
    },
  } }),
}) });
