// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// ESLint's settings, a folder each by where its scripts run: what a script
// may name there is that place's globals and no more.
import js from '@eslint/js';
import globals from 'globals';

// What the page's logic with no DOM may use beyond the language itself:
// what browsers and Node.js both give (atob decodes base64 where the
// browser has no Uint8Array.fromBase64).
const headless = {
  WebAssembly: 'readonly',
  TextEncoder: 'readonly',
  TextDecoder: 'readonly',
  atob: 'readonly',
};

export default [
  { ignores: ['build/**', 'dist/**', 'node_modules/**'] },
  js.configs.recommended,
  {
    files: ['**/*.js', '**/*.mjs'],
    languageOptions: { ecmaVersion: 2024, sourceType: 'module' },
  },
  { files: ['web/page/headless/**'], languageOptions: { globals: headless } },
  { files: ['web/page/view/**', 'web/page/page.js'], languageOptions: { globals: globals.browser } },
  { files: ['web/site/**'], languageOptions: { globals: globals.serviceworker } },
  {
    files: ['web/npm/**', 'web/make/**', 'web/test/**', 'tools/**/*.mjs', 'cmake/*.mjs', 'eslint.config.mjs'],
    languageOptions: { globals: globals.node },
  },
  // The browser tests hand functions to the page, which run there.
  {
    files: ['web/test/browser/**', 'web/test/support/**'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
];
