// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// Writes the page as one file that loads nothing, in ASCII alone: the
// template with the page's script (esbuild's bundle of its modules), the
// program in base64, the notices, the web app's manifest (MANIFEST.json
// with its icons as data: URLs) and the page's English words put in, and a
// Content-Security-Policy that lets only that script and the template's
// style sheet apply, by their hashes.
//
//   node make-page.mjs TEMPLATE PROGRAM.wasm OUT.html --script BUNDLE.js
//        --modules NAME=MODULE.wasm... --notices NOTICE... --manifest MANIFEST.json
//        --icons PURPOSE=ICON.png...
//
// The script goes where the template says @SCRIPT@, the program where it
// says @PROGRAM@, and each of the host's MODULES, in base64 as the program,
// where it says @NAME@, in capitals with _ for -.  NOTICES are the
// program's licence and notices.  An icon's PURPOSE is the manifest's (any,
// maskable), or apple for iOS's home screen.  Each element of the
// template that data-words names is empty there, and gets its English
// words: the page's script changes them only for another language, as
// each change costs the prompt time.
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { WORDS } from '../page/headless/words.js';

const [template, program, output, ...rest] = process.argv.slice(2);
const groups = {};
for (let group = null, i = 0; i < rest.length; ++i) {
  if (rest[i].startsWith('--')) groups[(group = rest[i].slice(2))] = [];
  else if (group) groups[group].push(rest[i]);
  else throw new Error(`make-page.mjs: ${rest[i]} is in no group`);
}
const { script: [bundle] = [], modules = [], notices = [], manifest: [manifestFile] = [], icons = [] } = groups;
if (!bundle) throw new Error('make-page.mjs: no --script');
if (!manifestFile) throw new Error('make-page.mjs: no --manifest');
const read = (file) => readFileSync(file, 'utf8');

// A script is raw text up to the first "</script"; "<!--" could change where
// that is.
function inline(text, what) {
  if (/<\/script|<!--/i.test(text)) throw new Error(`${what} cannot be put inline in a <script>`);
  return text;
}
const code = inline(read(bundle), bundle);
// Text for the page, which is ASCII alone (see the template's head).
const html = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
  .replace(/[^\0-\x7f]/gu, (character) => `&#${character.codePointAt(0)};`);
const hash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;

// The icons, each as a data: URL with its size read from the PNG itself.
const images = icons.map((argument) => {
  const [purpose, file] = argument.split('=');
  const png = readFileSync(file);
  const [width, height] = [png.readUInt32BE(16), png.readUInt32BE(20)];
  if (png.toString('latin1', 12, 16) !== 'IHDR' || width !== height) throw new Error(`${file} is no square PNG`);
  return { purpose, src: `data:image/png;base64,${png.toString('base64')}`, sizes: `${width}x${height}`, type: 'image/png' };
});
const apple = images.find((image) => image.purpose === 'apple');
if (!apple) throw new Error('make-page.mjs: no icon for iOS (apple=ICON.png)');
// Where the app starts and what it keeps to are the page's own address and
// folder, which only the page knows: app.js puts them in.
const manifest = { ...JSON.parse(read(manifestFile)), icons: images.filter((image) => image !== apple) };

const base64 = (file) => readFileSync(file).toString('base64').replace(/.{1,76}/g, '$&\n').trimEnd();
const parts = {
  SCRIPT: code,
  PROGRAM: base64(program),
  ...Object.fromEntries(modules.map((argument) => {
    const [name, file] = argument.split('=');
    return [name.toUpperCase().replace(/-/g, '_'), base64(file)];
  })),
  NOTICES: html(notices.map(read).join('\n\n')),
  MANIFEST: inline(JSON.stringify(manifest).replace(/[^\0-\x7f]/g,
    (unit) => `\\u${unit.charCodeAt(0).toString(16).padStart(4, '0')}`), 'the manifest'),
  APPLE_TOUCH_ICON: apple.src,
};
// The template's comments, for its readers, are left out of the page, as
// each kilobyte costs its load, all but the one that gives its licence.
const uncommented = read(template)
  .replace(/<!--(?:(?!-->)[^])*-->\n?/g, (comment) => (comment.includes('SPDX-License-Identifier') ? comment : ''))
  .replace(/<style>[^]*?<\/style>/, (style) => style.replace(/\s*\/\*[^]*?\*\//g, ''));
// The English words, each into its element, which holds nothing else.
let worded = 0;
const words = uncommented.replace(/(<(\w+)[^>]*\sdata-words="(\w+)"[^>]*>)(?=<\/\2>)/g, (whole, tag, element, name) => {
  if (typeof WORDS.en[name] !== 'string') throw new Error(`${template}: no words to put in for ${name}`);
  ++worded;
  return tag + html(WORDS.en[name]);
});
if (worded !== words.match(/\sdata-words=/g)?.length) throw new Error(`${template}: words named where they cannot go`);
const seen = new Set();
const filled = words.replace(/@([A-Z_]+)@/g, (whole, name) => {
  if (name === 'POLICY') return whole;
  if (!(name in parts)) throw new Error(`${template}: no part named ${name}`);
  seen.add(name);
  return parts[name];
});
for (const name of Object.keys(parts)) {
  if (!seen.has(name)) throw new Error(`${template}: no place for ${name}`);
}
// The one script and the one style sheet, by their hashes; images and the
// manifest only as data: URLs; a worker only from the page's own site (the
// site archive's, which keeps the page for use with no network); and
// nothing else from anywhere.
const styles = [...filled.matchAll(/<style>([^]*?)<\/style>/g)].map((match) => hash(match[1]));
if (styles.length !== 1 || /\sstyle=/.test(filled)) throw new Error(`${template}: styles other than one <style>`);
const scripts = [...filled.matchAll(/<script>([^]*?)<\/script>/g)].map((match) => hash(match[1]));
if (scripts.length !== 1) throw new Error(`${template}: scripts other than one <script>`);
const policy = ["default-src 'none'", `script-src ${scripts[0]} 'wasm-unsafe-eval'`,
  `style-src ${styles[0]}`, 'img-src data:', 'manifest-src data:', "worker-src 'self'", "base-uri 'none'",
  "form-action 'none'"].join('; ');
const page = filled.replace('@POLICY@', policy);
const beyond = page.search(/[^\0-\x7f]/);
if (beyond !== -1) throw new Error(`make-page.mjs: the page is not ASCII alone: ${JSON.stringify(page.slice(beyond, beyond + 40))}`);
writeFileSync(output, page);
