// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// Writes the page as one file that loads nothing: the template with the
// line discipline's and the page's scripts, the program in base64 and the
// notices put in, and a Content-Security-Policy that lets only those scripts
// and the template's style sheet apply, by their hashes.
//
//   node make-page.mjs TEMPLATE LINE_DISCIPLINE.js PAGE.js PROGRAM.wasm OUT.html NOTICES...
//
// NOTICES are the program's licence and notices.
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';

const [template, discipline, page, program, output, ...notices] = process.argv.slice(2);
const read = (file) => readFileSync(file, 'utf8');

// A script is raw text up to the first "</script"; "<!--" could change where
// that is.
function script(file) {
  const text = read(file);
  if (/<\/script|<!--/i.test(text)) throw new Error(`${file} cannot be put inline in a <script>`);
  return text;
}
const scripts = { LINE_DISCIPLINE_JS: script(discipline), PAGE_JS: script(page) };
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
