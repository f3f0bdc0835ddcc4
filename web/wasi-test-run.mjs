// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// Runs a WebAssembly test or program built here: node wasi-test-run.mjs
// PROGRAM.wasm [ARG...].  A test over the fake system also gets the way its
// runs end (console/os-fake-exit-wasi.cc): run_to_exit calls the body inside
// a try block, and exit throws out of every WebAssembly frame in between;
// the stack pointer in linear memory is put back, as no frame could.
import { basename } from 'node:path';
import { run } from './wasi-node.mjs';

class FakeExit {
  constructor(status) {
    this.status = status;
  }
}

const [program, ...args] = process.argv.slice(2);
// Tests read their inputs (the fuzz corpus) by absolute path.
await run(program, [basename(program), ...args], { preopens: { '/': '/' }, imports: (instance) => ({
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
}) });
