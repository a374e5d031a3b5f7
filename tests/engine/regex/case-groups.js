#!/usr/bin/env node
// Prints, as node's RegExp sees it with the `i` flag and without `u`, the case group of every code
// unit that matches some other unit: one line per unit, "unit: member member ..." in hex.
// Every unit not listed matches only itself. CaseFoldingTest compares these with caseGroup().
'use strict';

const hex = (n) => n.toString(16).toUpperCase().padStart(4, '0');

// A unit matches another only when one of them changes under upper-casing, the other being that
// unit or its single-unit upper case; these candidates hold every unit of every non-trivial group.
const candidates = new Set();
for (let u = 0; u < 0x10000; ++u) {
    const upper = String.fromCharCode(u).toUpperCase();
    if (upper === String.fromCharCode(u))
        continue;
    candidates.add(u);
    if (upper.length === 1)
        candidates.add(upper.charCodeAt(0));
}
const units = [...candidates].sort((a, b) => a - b);
const haystack = String.fromCharCode(...units);

const lines = [];
for (const u of units) {
    const re = new RegExp('\\u' + hex(u), 'gi');
    const members = [...haystack.matchAll(re)].map((m) => units[m.index]);
    if (members.length > 1)
        lines.push(`${hex(u)}: ${members.map(hex).join(' ')}`);
}
process.stdout.write(lines.join('\n') + '\n');
