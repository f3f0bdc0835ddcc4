#!/usr/bin/env node
// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The star-matrix command: the WebAssembly program beside this file, run
// with the process's standard descriptors.
import { run } from './wasi-node.mjs';

await run(new URL('./star-matrix.wasm', import.meta.url), ['star-matrix', ...process.argv.slice(2)]);
