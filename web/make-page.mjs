// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// Writes the page as one file that loads nothing: the template with the
// terminal's styles and script, the page's script, the program in base64 and
// the notices put in, and a Content-Security-Policy that lets only those two
// scripts run, by their hashes.
//
//   node make-page.mjs TEMPLATE PAGE.js XTERM_PACKAGE PROGRAM.wasm OUT.html NOTICES...
//
// XTERM_PACKAGE is the folder of npm's @xterm/xterm; NOTICES the program's
// licence and notices, to which the terminal's licence is added.
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [template, page, xterm, program, output, ...notices] = process.argv.slice(2);
const read = (file) => readFileSync(file, 'utf8');
const { version: xtermVersion, license: xtermLicence } = JSON.parse(read(join(xterm, 'package.json')));

// A script is raw text up to the first "</script"; "<!--" could change where
// that is.  The source map is not shipped, so its comment goes.
function script(file) {
  const text = read(file).replace(/\n\/\/# sourceMappingURL=\S*\s*$/, '\n');
  if (/<\/script|<!--/i.test(text)) throw new Error(`${file} cannot be put inline in a <script>`);
  return text;
}
const html = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
const hash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;

const scripts = { XTERM_JS: script(join(xterm, 'lib/xterm.js')), PAGE_JS: script(page) };
// Styles may be inline: the terminal writes its own <style> as it draws.
// Icons only as data: URLs, and nothing else from anywhere.
const policy = ["default-src 'none'",
  `script-src ${hash(scripts.XTERM_JS)} ${hash(scripts.PAGE_JS)} 'wasm-unsafe-eval'`,
  "style-src 'unsafe-inline'", 'img-src data:', "base-uri 'none'", "form-action 'none'"].join('; ');
const parts = {
  ...scripts,
  POLICY: policy,
  XTERM_CSS: read(join(xterm, 'css/xterm.css')),
  PROGRAM: readFileSync(program).toString('base64').replace(/.{1,76}/g, '$&\n').trimEnd(),
  NOTICES: html(`${notices.map(read).join('\n\n')}
The terminal of this page
=========================

xterm.js ${xtermVersion} (npm's @xterm/xterm), under the ${xtermLicence} licence:

${read(join(xterm, 'LICENSE'))}`),
};
const seen = new Set();
const result = read(template).replace(/@([A-Z_]+)@/g, (_, name) => {
  if (!(name in parts)) throw new Error(`${template}: no part named ${name}`);
  seen.add(name);
  return parts[name];
});
for (const name of Object.keys(parts)) {
  if (!seen.has(name)) throw new Error(`${template}: no place for ${name}`);
}
writeFileSync(output, result);
