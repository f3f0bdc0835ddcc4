#!/usr/bin/env node
// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// Checks a release's bill of materials: valid CycloneDX 1.7 by the CycloneDX
// project's own validator and schema, naming every file of the release but
// itself, SHA256SUMS and the signatures, each with its true SHA-256 and a
// package URL of its own, and every library inside an artifact with a
// package URL and a licence; its supplier and author the Debian packages'
// Maintainer, and the tool that wrote it; and a dependency graph in which
// the release needs each file, each file what it holds, and each .deb the
// packages of its Depends, with their ranges, as dpkg-deb reads them.
//
//   node tools/verify/bom.mjs DIST
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { Validation } from '@cyclonedx/cyclonedx-library';

const dist = process.argv[2];
const fail = (message) => {
  console.error(`verify/bom: ${message}`);
  process.exit(1);
};
const [bomName, ...more] = readdirSync(dist).filter((name) => name.endsWith('.cdx.json'));
if (!bomName || more.length > 0) fail(`${dist} holds no single .cdx.json`);
const text = readFileSync(join(dist, bomName), 'utf8');

const errors = await new Validation.JsonValidator('1.7').validate(text);
if (errors !== null) fail(`${bomName} is not valid CycloneDX 1.7: ${JSON.stringify(errors, null, 2)}`);
console.log(`verify/bom: ${bomName} is valid CycloneDX 1.7 (@cyclonedx/cyclonedx-library's JSON validator)`);

const bom = JSON.parse(text);
// The release's own files; what they need from the system is outside it.
const own = bom.components.filter((component) => !component.isExternal);
const listed = new Map(own.map((component) => [component.name, component]));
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
console.log(`verify/bom: every file of ${dist} is in it with its true SHA-256`);

// The package URLs: one for every file, none the same.
const files = own;
const seen = new Map();
for (const { name, purl } of files) {
  if (!/^pkg:[a-z]+\/[^@?#]+@[^?#]+(\?[a-z]+=[^&#]+(&[a-z]+=[^&#]+)*)?$/.test(purl ?? '')) {
    fail(`${name} has no package URL, or a malformed one: ${purl}`);
  }
  if (seen.has(purl)) fail(`${name} and ${seen.get(purl)} have the same package URL ${purl}`);
  seen.set(purl, name);
}
console.log(`verify/bom: every file has a package URL of its own (${[...seen.keys()].join(', ')})`);

// Who supplies the release, who wrote the document and with what.
const field = (deb, name) => execFileSync('dpkg-deb', ['-f', join(dist, deb), name], { encoding: 'utf8' }).trim();
const debs = readdirSync(dist).filter((name) => name.endsWith('.deb')).sort();
if (debs.length === 0) fail(`${dist} holds no Debian package`);
const [, maintainerName, maintainerEmail] = field(debs[0], 'Maintainer').match(/^(.*\S)\s*<([^>]+)>$/);
const { supplier, authors, tools, component: release } = bom.metadata;
if (supplier?.name !== maintainerName || supplier?.contact?.[0]?.email !== maintainerEmail) {
  fail(`the supplier is ${JSON.stringify(supplier)}, not the packages' Maintainer ${maintainerName} <${maintainerEmail}>`);
}
if (!authors?.some((author) => author.name === maintainerName && author.email === maintainerEmail)) {
  fail(`the authors are ${JSON.stringify(authors)}`);
}
if (!tools?.components?.some((tool) => tool.name === 'tools/make/sbom' && tool.version === release.version)) {
  fail(`the tools are ${JSON.stringify(tools)}, not tools/make/sbom ${release.version}`);
}
console.log(`verify/bom: supplied and written by ${maintainerName} <${maintainerEmail}>, with tools/make/sbom ${release.version}`);

// The graph: every reference resolves, and it agrees with the nesting.
const references = new Set([release['bom-ref']]);
const walk = (component) => {
  references.add(component['bom-ref']);
  (component.components ?? []).forEach(walk);
};
bom.components.forEach(walk);
const needs = new Map((bom.dependencies ?? []).map(({ ref, dependsOn }) => [ref, new Set(dependsOn ?? [])]));
for (const [ref, needed] of needs) {
  for (const target of [ref, ...needed]) {
    if (!references.has(target)) fail(`the dependency graph names ${target}, which is in no component`);
  }
}
const needsAll = (ref, targets, what) => {
  const missing = targets.filter((target) => !needs.get(ref)?.has(target));
  if (missing.length > 0) fail(`${ref} does not depend on ${what}: ${missing}`);
};
needsAll(release['bom-ref'], files.map((file) => file['bom-ref']), 'the release\'s files');
for (const component of bom.components) {
  needsAll(component['bom-ref'], (component.components ?? []).map((inside) => inside['bom-ref']), 'what it holds');
}

// Each .deb needs what its Depends names, in the same range.
const vers = { '>=': '>=', '<=': '<=', '=': '=', '>>': '>', '<<': '<' };
const byPurl = new Map(bom.components.map((component) => [component.purl, component]));
for (const deb of debs) {
  const arch = field(deb, 'Architecture');
  const depends = field(deb, 'Depends');
  for (const relation of depends.split(',').map((part) => part.trim())) {
    const [, name, operator, version] = relation.match(/^(\S+) \((>=|<=|=|>>|<<) ([^)]+)\)$/)
      ?? fail(`${deb} depends on ${relation}, which has no range`);
    const purl = `pkg:deb/debian/${name}?arch=${arch}`;
    const needed = byPurl.get(purl) ?? fail(`${bomName} has no component ${purl} for ${deb}`);
    if (needed.isExternal !== true || needed.versionRange !== `vers:deb/${vers[operator]}${version}`) {
      fail(`${purl} is ${JSON.stringify(needed)}, not outside the release in the range of ${deb}'s ${relation}`);
    }
    needsAll(deb, [needed['bom-ref']], `${purl} (Depends: ${depends})`);
  }
}
console.log(`verify/bom: the graph agrees with the nesting, and each of the ${debs.length} .deb needs what its Depends names`);
