// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// Writes the page as one file that loads nothing: the template with the
// page's scripts, the program in base64 and the notices put in, and a
// Content-Security-Policy that lets only those scripts and the template's
// style sheet apply, by their hashes.
//
//   node make-page.mjs TEMPLATE PROGRAM.wasm OUT.html SCRIPT.js... -- NOTICES...
//
// Each script goes where the template says @NAME_JS@, NAME its file's name
// in capitals with - as _ (page.js at @PAGE_JS@).  NOTICES are the program's
// licence and notices.
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { basename } from 'node:path';

const [template, program, output, ...rest] = process.argv.slice(2);
const split = rest.indexOf('--');
if (split < 0) throw new Error('make-page.mjs: no -- before the notices');
const [files, notices] = [rest.slice(0, split), rest.slice(split + 1)];
const read = (file) => readFileSync(file, 'utf8');

// A script is raw text up to the first "</script"; "<!--" could change where
// that is.
function script(file) {
  const text = read(file);
  if (/<\/script|<!--/i.test(text)) throw new Error(`${file} cannot be put inline in a <script>`);
  return text;
}
const scripts = Object.fromEntries(files.map((file) =>
  [basename(file).replace(/\.js$/, '').replace(/-/g, '_').toUpperCase() + '_JS', script(file)]));
const html = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
const hash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;

const parts = {
  ...scripts,
  PROGRAM: readFileSync(program).toString('base64').replace(/.{1,76}/g, '$&\n').trimEnd(),
  NOTICES: html(notices.map(read).join('\n\n')),
};
const seen = new Set();
const filled = read(template).replace(/@([A-Z_]+)@/g, (whole, name) => {
  if (name === 'POLICY') return whole;
  if (!(name in parts)) throw new Error(`${template}: no part named ${name}`);
  seen.add(name);
  return parts[name];
});
for (const name of Object.keys(parts)) {
  if (!seen.has(name)) throw new Error(`${template}: no place for ${name}`);
}
// The one style sheet, by its hash; images only as data: URLs (the icon),
// and nothing else from anywhere.
const styles = [...filled.matchAll(/<style>([^]*?)<\/style>/g)].map((match) => hash(match[1]));
if (styles.length !== 1 || /\sstyle=/.test(filled)) throw new Error(`${template}: styles other than one <style>`);
const policy = ["default-src 'none'", `script-src ${Object.values(scripts).map(hash).join(' ')} 'wasm-unsafe-eval'`,
  `style-src ${styles[0]}`, 'img-src data:', "base-uri 'none'", "form-action 'none'"].join('; ');
writeFileSync(output, filled.replace('@POLICY@', policy));
