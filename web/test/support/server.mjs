// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// The browser tests' web server, on 127.0.0.1 at a port of its own:
//
// - the page at /star-matrix.html, as a static server gives a file;
// - /broken.html, the page with its program cut short;
// - /frame.html?src=URL, a page that frames another;
// - the site archive's folder, unpacked, at SITE.
//
// 127.0.0.1 and localhost are two origins.  It records what else it is
// asked for in unknown, but the worker that the page alone asks for and
// does not find.  site.changed marks the site's page as changed on the
// server; while site.failing holds a status, the site's page is answered
// with it, as a server down for maintenance answers, and site.failed
// counts those answers.  stop() and start() take the server away and
// bring it back at the same port.
import { createServer } from 'node:http';
import { once } from 'node:events';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';

export const SITE = '/school/classes/7b/star-matrix/';
const HTML = { 'Content-Type': 'text/html; charset=utf-8' };

export async function startServer(pageFile, siteZip) {
  const page = readFileSync(pageFile);
  const siteFolder = mkdtempSync(join(tmpdir(), 'star-matrix-site-'));
  execFileSync('python3', ['-m', 'zipfile', '-e', siteZip, siteFolder]);
  const site = { root: join(siteFolder, basename(siteZip, '.zip')), changed: false, failing: 0, failed: 0 };
  const unknown = [];
  const refuse = (request, response) => {
    unknown.push(request.url);
    response.writeHead(404).end();
  };
  const siteFile = (name, request, response) => {
    const type = { 'index.html': HTML['Content-Type'], 'service-worker.js': 'text/javascript' }[name];
    if (!type) return refuse(request, response);
    if (name === 'index.html' && site.failing) {
      ++site.failed;
      return response.writeHead(site.failing, { 'Content-Type': 'text/plain' }).end('Down for maintenance');
    }
    let body = readFileSync(join(site.root, name));
    if (name === 'index.html' && site.changed) {
      body = body.toString().replace('<meta charset="utf-8">', '$&\n<meta name="edition" content="changed">');
    }
    return response.writeHead(200, { 'Content-Type': type }).end(body);
  };
  const server = createServer((request, response) => {
    const { pathname, searchParams } = new URL(request.url, 'http://server');
    if (pathname.startsWith(SITE)) {
      siteFile(pathname.slice(SITE.length) || 'index.html', request, response);
    } else if (pathname === '/service-worker.js') {
      response.writeHead(404).end();
    } else if (pathname === '/star-matrix.html') {
      response.writeHead(200, HTML).end(page);
    } else if (pathname === '/broken.html') {
      response.writeHead(200, HTML).end(
        page.toString().replace(/(<script type="application\/octet-stream" id="program">\n)\S+\n/, '$1'));
    } else if (pathname === '/frame.html') {
      response.writeHead(200, HTML).end(
        `<!DOCTYPE html><title>frame</title><link rel="icon" href="data:,"><iframe src="${searchParams.get('src')}" width="900" height="700"></iframe>`);
    } else {
      refuse(request, response);
    }
  });
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  const { port } = server.address();
  const origin = `http://127.0.0.1:${port}`;
  return {
    site, unknown, port,
    served: `${origin}/star-matrix.html`,
    broken: `${origin}/broken.html`,
    siteUrl: `${origin}${SITE}`,
    // The page framed by a page of another origin: the outer page's address
    // and the page's own.
    framed() {
      const inner = `http://localhost:${port}/star-matrix.html`;
      return { outer: `${origin}/frame.html?src=${encodeURIComponent(inner)}`, inner };
    },
    async stop() {
      server.closeAllConnections();
      server.close();
      await once(server, 'close');
    },
    async start() {
      server.listen(port, '127.0.0.1');
      await once(server, 'listening');
    },
    async close() {
      if (server.listening) await this.stop();
      rmSync(siteFolder, { recursive: true });
    },
  };
}
