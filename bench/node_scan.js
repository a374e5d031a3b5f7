#!/usr/bin/env node
// Times node's RegExp over one text with the catalogue rows: every row iterated with matchAll
// (global flag, "i" where the row is case-insensitive), the way a script would scan a clipboard.
//
//   node node_scan.js --rows ROWS.json [--hex] [--repeat N] [--budget-ms MS] [--per-row] FILE
//
// ROWS.json comes from `corvane-textgen --rows`. FILE is UTF-8, or with --hex UTF-16 code units as
// four hex digits each (texts with lone surrogates). Runs the whole set N times, stopping early once
// MS milliseconds have been spent (at least one run), and prints
//   median_us <TAB> max_us <TAB> runs <TAB> matches <TAB> cpu_median_us
// (wall-clock times, then the median of the process's CPU time, which a busy machine inflates less)
// With --per-row it then prints "row <TAB> N <TAB> us <TAB> matches" for each row, the time being the
// row's fastest over the runs (the least disturbed by other work on the machine).
'use strict';

const fs = require('fs');

function parseArgs(argv) {
    const args = { rows: null, hex: false, repeat: 11, budgetMs: 10000, perRow: false, file: null };
    for (let i = 0; i < argv.length; i++) {
        const a = argv[i];
        if (a === '--rows') args.rows = argv[++i];
        else if (a === '--hex') args.hex = true;
        else if (a === '--repeat') args.repeat = Number(argv[++i]);
        else if (a === '--budget-ms') args.budgetMs = Number(argv[++i]);
        else if (a === '--per-row') args.perRow = true;
        else if (!args.file) args.file = a;
        else throw new Error(`unexpected argument ${a}`);
    }
    if (!args.rows || !args.file) throw new Error('usage: node_scan.js --rows ROWS.json [--hex] [--repeat N] FILE');
    return args;
}

function readText(file, hex) {
    if (!hex) return fs.readFileSync(file, 'utf8');
    const digits = fs.readFileSync(file, 'latin1').trim();
    const units = new Array(digits.length / 4);
    for (let i = 0; i < units.length; i++) units[i] = parseInt(digits.substr(i * 4, 4), 16);
    const parts = [];
    for (let i = 0; i < units.length; i += 8192) parts.push(String.fromCharCode.apply(null, units.slice(i, i + 8192)));
    return parts.join('');
}

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    const mid = sorted.length >> 1;
    return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

function main() {
    const args = parseArgs(process.argv.slice(2));
    const rows = JSON.parse(fs.readFileSync(args.rows, 'utf8'));
    const patterns = rows.map((r) => new RegExp(r.source, r.flags));
    const text = readText(args.file, args.hex);

    const times = [];
    const cpuTimes = [];
    let matches = 0;
    const perRow = patterns.map(() => ({ us: Infinity, count: 0 }));
    const started = process.hrtime.bigint();
    while (times.length < args.repeat) {
        const cpuBegin = process.cpuUsage();
        const begin = process.hrtime.bigint();
        matches = 0;
        patterns.forEach((re, i) => {
            const rowBegin = process.hrtime.bigint();
            let count = 0;
            for (const m of text.matchAll(re)) count += m.length > 0 ? 1 : 0;
            matches += count;
            const us = Number(process.hrtime.bigint() - rowBegin) / 1000;
            perRow[i] = { us: Math.min(perRow[i].us, us), count };
        });
        const end = process.hrtime.bigint();
        times.push(Number(end - begin) / 1000);
        const cpu = process.cpuUsage(cpuBegin);
        cpuTimes.push(cpu.user + cpu.system);
        if (Number(end - started) / 1e6 > args.budgetMs) break;
    }
    console.log([median(times).toFixed(1), Math.max(...times).toFixed(1), times.length, matches,
        median(cpuTimes).toFixed(1)].join('\t'));
    if (args.perRow) {
        perRow.forEach((r, i) => console.log(['row', i + 1, r.us.toFixed(1), r.count].join('\t')));
    }
}

main();
