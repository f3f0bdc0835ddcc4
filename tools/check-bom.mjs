#!/usr/bin/env node
// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// Checks a release's bill of materials: valid CycloneDX 1.6 by the CycloneDX
// project's own validator and schema, naming every file of the release but
// itself, SHA256SUMS and the signatures, each with its true SHA-256, and
// every library inside an artifact with a package URL and a licence.
//
//   node tools/check-bom.mjs DIST
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { Validation } from '@cyclonedx/cyclonedx-library';

const dist = process.argv[2];
const fail = (message) => {
  console.error(`check-bom: ${message}`);
  process.exit(1);
};
const [bomName, ...more] = readdirSync(dist).filter((name) => name.endsWith('.cdx.json'));
if (!bomName || more.length > 0) fail(`${dist} holds no single .cdx.json`);
const text = readFileSync(join(dist, bomName), 'utf8');

const errors = await new Validation.JsonValidator('1.6').validate(text);
if (errors !== null) fail(`${bomName} is not valid CycloneDX 1.6: ${JSON.stringify(errors, null, 2)}`);
console.log(`check-bom: ${bomName} is valid CycloneDX 1.6 (@cyclonedx/cyclonedx-library's JSON validator)`);

const bom = JSON.parse(text);
const listed = new Map(bom.components.map((component) => [component.name, component]));
const unlisted = ['SHA256SUMS', bomName];
for (const name of readdirSync(dist).sort()) {
  if (unlisted.includes(name) || name.endsWith('.asc')) continue;
  const component = listed.get(name);
  if (!component) fail(`${name} is not in ${bomName}`);
  const sha256 = createHash('sha256').update(readFileSync(join(dist, name))).digest('hex');
  const said = component.hashes?.find((hash) => hash.alg === 'SHA-256')?.content;
  if (said !== sha256) fail(`${bomName} gives ${name} the SHA-256 ${said}, not ${sha256}`);
  listed.delete(name);
}
if (listed.size > 0) fail(`${bomName} lists what the release does not hold: ${[...listed.keys()]}`);
for (const artifact of bom.components) {
  for (const inside of artifact.components ?? []) {
    if (inside.type === 'library' && (!inside.purl || !inside.licenses?.length)) {
      fail(`${inside.name} in ${artifact.name} has no package URL or no licence`);
    }
  }
}
console.log(`check-bom: every file of ${dist} is in it with its true SHA-256`);
