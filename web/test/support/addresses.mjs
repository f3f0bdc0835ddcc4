// SPDX-FileCopyrightText: 2026 the star-matrix developers
// SPDX-License-Identifier: MIT

// Where the browser tests open the page: from the disk, and from the test
// server (server.mjs), each a name and the address for a server.
import { fileUrl } from './tabs.mjs';

export const ADDRESSES = [['the disk', () => fileUrl], ['a server', (server) => server.served]];
