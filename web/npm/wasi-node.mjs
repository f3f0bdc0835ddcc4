// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// Runs a WASI program under Node.js with the process's own standard
// descriptors and ends the process with the program's exit status.  Node.js
// writes nothing of its own: its warning that node:wasi is experimental is
// silenced before the module loads.

process.removeAllListeners('warning');
const { WASI } = await import('node:wasi');
const { readFile } = await import('node:fs/promises');

// program: a path or file URL of the .wasm; argv: its arguments, argv[0]
// first; preopens: the folders it may open files in (none: the program opens
// no file); imports(instance, wasi): more import modules, given a getter of
// the instance that they may call back into once it exists and Node.js's
// own WASI calls, which a module named wasi_snapshot_preview1 replaces.
export async function run(program, argv, { preopens = {}, imports = () => ({}) } = {}) {
  const wasi = new WASI({ version: 'preview1', args: argv, env: {}, preopens, returnOnExit: true });
  const module = await WebAssembly.compile(await readFile(program));
  let instance;
  instance = await WebAssembly.instantiate(module, {
    ...wasi.getImportObject(),
    ...imports(() => instance, wasi.wasiImport),
  });
  process.exitCode = wasi.start(instance);
}
