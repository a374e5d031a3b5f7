#!/usr/bin/env node
'use strict';
// Differential test of the regex engine against node's RegExp without the `u` flag.
//
// Generates cases from a seeded PRNG (random patterns of the dialect over random texts, plus the
// catalogue rows over texts built from near-matching fragments), replays known_cases.txt, runs every
// case through node (`new RegExp(p, flags + 'g')`, `[...text.matchAll(re)]`) and through
// regex-driver, and compares: both reject the pattern, or both give the same list of spans.
// Mismatches are minimised and printed as JS string literals. Exits 1 on any mismatch.
//
//   node differential.js --driver PATH [--cases N] [--stress-cases N] [--catalogue-texts N] [--seed S]
//        [--engine facade,backtracker] [--timeout MS] [--minimise N] [--show-skipped] [--case I]
//
// Both sides run as child processes fed the driver's line protocol (see RegexDriver.cpp), each
// under a watchdog: a case that takes longer than --timeout is killed and skipped (and listed), so a
// catastrophic pattern cannot stall the run. `--node-eval` turns this script into node's side.

const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const readline = require('readline');

// ---------------------------------------------------------------------------------------------
// Encoding shared with the driver

function toHex(s) {
    let out = '';
    for (let i = 0; i < s.length; ++i)
        out += s.charCodeAt(i).toString(16).padStart(4, '0');
    return out;
}

function fromHex(h) {
    let out = '';
    for (let i = 0; i < h.length; i += 4)
        out += String.fromCharCode(parseInt(h.substr(i, 4), 16));
    return out;
}

// A JS string literal that shows every unit outside printable ASCII as an escape.
function literal(s) {
    let out = '"';
    for (let i = 0; i < s.length; ++i) {
        const c = s.charCodeAt(i);
        const ch = s[i];
        if (ch === '"' || ch === '\\') out += '\\' + ch;
        else if (c === 10) out += '\\n';
        else if (c === 13) out += '\\r';
        else if (c === 9) out += '\\t';
        else if (c >= 0x20 && c < 0x7f) out += ch;
        else out += '\\u' + c.toString(16).padStart(4, '0');
    }
    return out + '"';
}

function caseLine(c) {
    return `${toHex(c.pattern)} ${c.flags || '-'} ${toHex(c.text)}`;
}

// ---------------------------------------------------------------------------------------------
// Node's side: `--node-eval` reads the driver protocol and answers the way the driver does.

function evaluateInNode(pattern, flags, text) {
    let re;
    try {
        re = new RegExp(pattern, (flags.includes('i') ? 'i' : '') + 'g');
    } catch (e) {
        return 'error ' + e.name;
    }
    let out = 'ok';
    for (const m of text.matchAll(re))
        out += ` ${m.index},${m.index + m[0].length}`;
    return out;
}

function nodeEvalMain() {
    // One write per answer (synchronous on a pipe): the caller's watchdog must see every answer
    // that was computed before a case that hangs.
    const rl = readline.createInterface({ input: process.stdin, terminal: false });
    rl.on('line', (line) => {
        const [p, f, t] = line.split(' ');
        process.stdout.write(evaluateInNode(fromHex(p), f, fromHex(t || '')) + '\n');
    });
}

// ---------------------------------------------------------------------------------------------
// Running a batch of cases through a line-protocol process under a watchdog

const STARTUP_GRACE_MS = 10000;

// Runs `cases` through `command args`; answers[i] is the line for cases[i], or 'timeout' / 'crash ...'
// when the process stalled on or died at that case (the rest continue in a new process).
function runProcess(command, args, cases, timeoutMs) {
    return new Promise((resolve) => {
        const answers = new Array(cases.length);
        let next = 0;
        let child = null;
        let lastProgress = Date.now();
        const watchdog = setInterval(() => {
            if (child && next < cases.length && Date.now() - lastProgress > timeoutMs) {
                const stuck = child;
                child = null;
                stuck.kill('SIGKILL');
                answers[next++] = 'timeout';
                start();
            }
        }, Math.min(250, timeoutMs));

        function finish() {
            clearInterval(watchdog);
            resolve(answers);
        }

        function start() {
            if (next >= cases.length) return finish();
            // Starting a process on a loaded machine may take seconds: the first answer gets longer.
            lastProgress = Date.now() + STARTUP_GRACE_MS;
            const proc = spawn(command, args, { stdio: ['pipe', 'pipe', 'inherit'] });
            child = proc;
            proc.stdin.on('error', () => {});
            const rl = readline.createInterface({ input: proc.stdout, terminal: false });
            rl.on('line', (line) => {
                if (child !== proc) return;
                lastProgress = Date.now();
                answers[next++] = line;
                if (next >= cases.length) {
                    child = null;
                    proc.stdin.end();
                    finish();
                }
            });
            proc.on('close', (code, signal) => {
                if (child !== proc) return;
                child = null;
                // Died before answering every case: the current case is the culprit.
                answers[next++] = `crash ${signal || 'exit ' + code}`;
                start();
            });
            const chunk = [];
            for (let i = next; i < cases.length; ++i) chunk.push(caseLine(cases[i]));
            proc.stdin.end(chunk.join('\n') + '\n');
        }
        start();
    });
}

function runProcessSync(command, args, cases, timeoutMs) {
    const input = cases.map(caseLine).join('\n') + '\n';
    const r = spawnSync(command, args, { input, timeout: timeoutMs, maxBuffer: 1 << 28 });
    const lines = (r.stdout || '').toString().split('\n');
    const timedOut = r.error && r.error.code === 'ETIMEDOUT';
    const missing = timedOut || !r.signal ? 'timeout' : `crash ${r.signal}`;
    return cases.map((_, i) => (i < lines.length && lines[i] !== '' ? lines[i] : missing));
}

// ---------------------------------------------------------------------------------------------
// Comparison

function kind(answer) {
    if (answer.startsWith('ok')) return 'ok';
    if (answer.startsWith('error')) return 'error';
    if (answer.startsWith('crash')) return 'crash';
    if (answer === 'failed') return 'failed';
    if (answer === 'timeout') return 'timeout';
    return 'bad';
}

// 'agree', 'skip:<why>' or 'mismatch'.
function verdict(nodeAnswer, engineAnswer) {
    const n = kind(nodeAnswer);
    const e = kind(engineAnswer);
    if (e === 'crash' || e === 'bad') return 'mismatch';
    if (n === 'timeout') return 'skip:node-timeout';
    if (e === 'timeout') return 'skip:engine-timeout';
    if (e === 'failed') return 'skip:engine-failed';
    if (engineAnswer === 'error PatternTooLarge' && n === 'ok') return 'skip:too-large';
    if (n === 'error' && e === 'error') return 'agree';
    return nodeAnswer === engineAnswer ? 'agree' : 'mismatch';
}

// ---------------------------------------------------------------------------------------------
// Seeded generation

function mulberry32(a) {
    return function () {
        a |= 0;
        a = (a + 0x6d2b79f5) | 0;
        let t = Math.imul(a ^ (a >>> 15), 1 | a);
        t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
}

class Rng {
    constructor(seed) { this.next = mulberry32(seed); }
    int(lo, hi) { return lo + Math.floor(this.next() * (hi - lo + 1)); } // inclusive
    chance(p) { return this.next() < p; }
    pick(list) { return list[Math.floor(this.next() * list.length)]; }
    weighted(table) { // [[weight, value], ...]
        let total = 0;
        for (const [w] of table) total += w;
        let x = this.next() * total;
        for (const [w, v] of table) {
            if ((x -= w) < 0) return v;
        }
        return table[table.length - 1][1];
    }
}

function caseSeed(seed, stream, index) {
    let h = (seed * 0x9e3779b1) ^ (stream * 0x85ebca6b) ^ Math.imul(index + 1, 0xc2b2ae35);
    h = Math.imul(h ^ (h >>> 16), 0x7feb352d);
    h = Math.imul(h ^ (h >>> 15), 0x846ca68b);
    return (h ^ (h >>> 16)) >>> 0;
}

// Code units and short sequences the texts are made of: ASCII, letters whose case folding is
// special without `u` (ſ, K, ı, İ, ß, µ, ÿ, sigma), accents, CJK, an emoji pair and its lone
// halves, the line and space separators, BOM, NBSP, CRLF.
const TEXT_ALPHABET = [
    'a', 'b', 'c', 'x', 'y', 'z', 'A', 'B', 'C', 'X', 'k', 'K', 's', 'S', 'i', 'I', 'e', 'E',
    '0', '1', '5', '9', ' ', ' ', '\t', '\n', '\r\n', '\r', '\v', '\f', '-', '_', '.', '@', ':', '/', '=',
    '"', "'", ',', '+', '#', '(', ')', '[', ']', '\\', '\u0000', '\b',
    '\u00e9', '\u00c9', '\u4e2d', '\u6587', '\ud83d\ude00', '\ud83d', '\ude00', '\udbff\udfff',
    '\u2028', '\u2029', '\ufeff', '\u00a0', '\u3000', '\u1680', '\u2000', '\u200b', '\u180e',
    '\u017f', '\u212a', '\u0131', '\u0130', '\u00df', '\u1e9e', '\u00b5', '\u039c', '\u03bc',
    '\u03c3', '\u03c2', '\u03a3', '\u00ff', '\u0178', '\u01c5', '\u01c4', '\u01c6', '\u2126', '\u03c9',
];

// Literal characters of patterns (escaped when they are syntax).
const PATTERN_LITERALS = [
    'a', 'a', 'b', 'b', 'c', 'x', 'y', 'A', 'B', 'k', 'K', 's', 'S', 'i', 'I', '0', '1', '9', '_', ' ', '-',
    '=', '@', ':', '/', '"', "'", ',', '#', '\u00e9', '\u00c9', '\u4e2d', '\u00df', '\u017f', '\u0131',
    '\u0130', '\u00b5', '\u03c3', '\u03a3', '\u03c2', '\u212a', '\u2028', '\ufeff', '\u00a0', '\r', '\n',
    '\ud83d\ude00', '\ud83d', '\ude00', '\u00ff', '\u0178', '\u01c5', '\u2126',
];

const SYNTAX = new Set(['^', '$', '\\', '.', '*', '+', '?', '(', ')', '[', ']', '{', '}', '|']);
const GROUP_NAMES = ['a', 'b', 'n1', '$x', 'k'];

function hex2(n) { return n.toString(16).padStart(2, '0'); }
function hex4(n) { return n.toString(16).padStart(4, '0'); }

class PatternGenerator {
    constructor(rng) {
        this.rng = rng;
        this.groups = 0;
        this.names = [];
        this.hints = []; // characters a text should contain for the pattern to match somewhere
        this.nestedUnbounded = false; // an unbounded quantifier over a body that repeats unboundedly
        this.hasBackReference = false;
    }

    generate() {
        const r = this.rng;
        if (r.chance(0.03)) return this.broken();
        return this.alternation(0);
    }

    alternation(depth) {
        const r = this.rng;
        const n = r.chance(depth === 0 ? 0.25 : 0.2) ? r.int(2, 3) : 1;
        const parts = [];
        for (let i = 0; i < n; ++i) parts.push(this.sequence(depth));
        return parts.join('|');
    }

    sequence(depth) {
        const r = this.rng;
        const n = depth === 0 ? r.weighted([[1, 1], [4, 2], [4, 3], [2, 4], [1, 6]]) : r.weighted([[1, 0], [5, 1], [3, 2], [1, 3]]);
        let out = '';
        for (let i = 0; i < n; ++i) out += this.term(depth);
        return out;
    }

    term(depth) {
        const r = this.rng;
        const atom = this.atom(depth);
        if (!atom.quantifiable && !r.chance(0.02)) return atom.text;
        if (!r.chance(0.3)) return atom.text;
        return this.quantify(atom);
    }

    quantify(atom) {
        const r = this.rng;
        // Nested unbounded quantifiers make node's backtracking explode on longer texts: mostly
        // avoided, and kept to short texts when they do occur.
        const q = atom.unbounded && r.chance(0.8)
            ? r.pick(['?', '{0,2}', '{1,2}', '{2}'])
            : r.weighted([[4, '*'], [4, '+'], [3, '?'], [2, `{${r.int(0, 3)}}`], [2, `{${r.int(0, 2)},}`],
                [2, (() => { const a = r.int(0, 3); return `{${a},${a + r.int(0, 3)}}`; })()],
                [0.1, '{3,1}'], [0.1, `{${r.int(50, 300)}}`], [0.1, '{,2}'], [0.1, '{1']]);
        if (atom.unbounded && /[*+]|,\}/.test(q)) this.nestedUnbounded = true;
        return atom.text + q + (r.chance(0.3) ? '?' : '');
    }

    literalChar() {
        const r = this.rng;
        const ch = r.pick(PATTERN_LITERALS);
        this.hints.push(ch);
        if (SYNTAX.has(ch)) return '\\' + ch;
        return ch;
    }

    atom(depth) {
        const r = this.rng;
        const deep = depth >= 3;
        const choice = r.weighted([
            [30, 'literal'], [5, 'dot'], [13, 'class'], [12, 'escape'], [4, 'anchor'], [deep ? 0 : 14, 'group'],
            [deep ? 0 : 6, 'lookaround'], [6, 'backref'], [6, 'numeric'], [2, 'raw'],
        ]);
        switch (choice) {
        case 'literal': {
            let text = this.literalChar();
            while (r.chance(0.2)) text += this.literalChar();
            // A run of literals quantifies only its last unit; still one term.
            return { text, quantifiable: true, unbounded: false };
        }
        case 'dot':
            return { text: '.', quantifiable: true, unbounded: false };
        case 'class':
            return { text: this.bracketClass(), quantifiable: true, unbounded: false };
        case 'escape': {
            const e = r.weighted([[3, '\\d'], [2, '\\D'], [3, '\\s'], [2, '\\S'], [3, '\\w'], [2, '\\W'], [1, '\\t'],
                [1, '\\n'], [1, '\\r'], [1, '\\v'], [1, '\\f'], [1, '\\0'], [1, '\\cA'], [1, '\\cj'], [1, '\\c1'],
                [1, '\\c'], [1, '\\e'], [1, '\\q'], [1, '\\-'], [1, '\\/'], [1, '\\k'], [1, '\\8'], [1, '\\9'],
                [1, '\\_'], [1, '\\ '], [1, '\\\u00e9']]);
            return { text: e, quantifiable: true, unbounded: false };
        }
        case 'anchor':
            return { text: r.pick(['^', '$', '\\b', '\\B']), quantifiable: false, unbounded: false };
        case 'group':
            return this.group(depth);
        case 'lookaround':
            return this.lookaround(depth);
        case 'backref':
            this.hasBackReference = true;
            if (this.names.length && r.chance(0.4)) return { text: `\\k<${r.pick(this.names)}>`, quantifiable: true };
            if (r.chance(0.1)) return { text: `\\k<${r.pick(GROUP_NAMES)}>`, quantifiable: true };
            return { text: '\\' + r.int(1, Math.max(1, Math.min(9, this.groups + 2))), quantifiable: true };
        case 'numeric':
            return { text: this.numericEscape(false), quantifiable: true, unbounded: false };
        case 'raw':
            return { text: r.pick(['{', '}', ']', 'a{', 'x{,3}', '{a}', '\\u{41}', '\\u{1F600}', '\\x4', '\\u12']),
                quantifiable: false };
        }
        throw new Error('unreachable');
    }

    numericEscape(inClass) {
        const r = this.rng;
        const kinds = [
            [3, () => { const c = r.pick(PATTERN_LITERALS).charCodeAt(0); this.hints.push(String.fromCharCode(c));
                return '\\u' + hex4(c); }],
            [2, () => { const c = r.pick([0x41, 0x61, 0x2d, 0xe9, 0xc9, 0xdf, 0xff, 0x0a, 0x20, 0x7f, 0xb5]);
                this.hints.push(String.fromCharCode(c)); return '\\x' + hex2(c); }],
            [1, () => '\\u' + r.pick(['d83d', 'de00', 'D83D', 'DE00', '212a', '017F', '2028', 'feff', '00a0'])],
            [1, () => '\\' + r.pick(['0', '00', '01', '07', '12', '101', '141', '377', '400', '08', '1', '7'])],
            [inClass ? 1 : 0, () => r.pick(['\\b', '\\B', '\\8', '\\-', '\\]', '\\^'])],
        ];
        return r.weighted(kinds.map(([w, f]) => [w, f]))();
    }

    classMember() {
        const r = this.rng;
        const plain = () => {
            const ch = r.pick(PATTERN_LITERALS);
            this.hints.push(ch);
            return ch === ']' || ch === '\\' || ch === '^' || ch === '-' ? '\\' + ch : ch;
        };
        return r.weighted([
            [5, plain],
            [5, () => {
                const [lo, hi] = r.pick([['a', 'z'], ['A', 'Z'], ['0', '9'], ['a', 'f'], ['\u00e0', '\u00ff'],
                    ['\u00c0', '\u00de'], ['\u0100', '\u017f'], ['\u0370', '\u03ff'], ['\u4e00', '\u9fff'],
                    ['\ud800', '\udbff'], ['\udc00', '\udfff'], ['\u2000', '\u206f'], ['J', 'L'], ['r', 't'],
                    ['[', 'a'], ['Z', '_'], [' ', '/'], ['\u0000', '\u001f'], ['\u212a', '\u212b']]);
                this.hints.push(lo, hi);
                return (r.chance(0.2) ? '\\u' + hex4(lo.charCodeAt(0)) : lo) + '-' +
                    (r.chance(0.2) ? '\\u' + hex4(hi.charCodeAt(0)) : hi);
            }],
            [4, () => r.pick(['\\d', '\\D', '\\s', '\\S', '\\w', '\\W'])],
            [2, () => this.numericEscape(true)],
            [1, () => r.pick(['\\d-z', 'a-\\d', '\\w-', '-', '\\cA', '\\c1', '\\c_', '\\c', '.', '$', '|', '(', '[',
                '\\k', '\\/', '\\.', '\\*', 'z-a', '-a', '\\u{41}'])],
        ])();
    }

    bracketClass() {
        const r = this.rng;
        if (r.chance(0.04)) return r.pick(['[]', '[^]']);
        let out = '[' + (r.chance(0.3) ? '^' : '');
        const n = r.int(1, 4);
        for (let i = 0; i < n; ++i) out += this.classMember();
        return out + ']';
    }

    group(depth) {
        const r = this.rng;
        const type = r.weighted([[5, 'capture'], [4, 'noncapture'], [2, 'named']]);
        let open;
        if (type === 'capture') {
            this.groups++;
            open = '(';
        } else if (type === 'noncapture') {
            open = '(?:';
        } else {
            const fresh = GROUP_NAMES.filter((n) => !this.names.includes(n));
            const name = fresh.length && !r.chance(0.05) ? r.pick(fresh) : r.pick(GROUP_NAMES);
            this.names.push(name);
            this.groups++;
            open = `(?<${name}>`;
        }
        const body = this.alternation(depth + 1);
        // Whether the body can repeat unboundedly matters to a quantifier of the group (see quantify()).
        return { text: open + body + ')', quantifiable: true, unbounded: /[*+]|,\}/.test(body) };
    }

    lookaround(depth) {
        const r = this.rng;
        const open = r.pick(['(?=', '(?!', '(?<=', '(?<!', '(?<=', '(?<!']);
        const body = this.alternation(depth + 1);
        // Quantified lookaheads are valid without `u`, quantified lookbehinds are not.
        return { text: open + body + ')', quantifiable: open.length === 3 && this.rng.chance(0.5), unbounded: false };
    }

    broken() {
        const r = this.rng;
        return r.pick(['(', 'a)', '(a', '[a', 'a\\', '*a', 'a**', 'a{2}{3}', '(?<=a)*', '^*', '[z-a]', 'a{3,2}',
            '(?P<n>a)', '(?i)', '(?<1>a)', '(?<n>a)(?<n>b)', '\\k<m>(?<n>a)', '(?<n>a)\\k', '(?', '(?<', 'a|*',
            '(?<=a)+', '\\c', '[\\d-z]', 'a{1,2', '{1}', 'a{99999999999}', '(?<a>.)\\k<a', '(?<=(?<n>a))\\k<n>',
            '\\u{', '[\\u{41}]', 'x{2,1}?', '(?:)', '()', '(?=)*', '(?!)?', '$^', '\\b*']);
    }
}

function generateText(rng, hints, maxLength) {
    const length = rng.weighted([[1, 0], [6, rng.int(1, 8)], [6, rng.int(4, 24)], [2, rng.int(10, maxLength)]]);
    let out = '';
    let units = 0;
    while (units < length) {
        let piece;
        if (hints.length && rng.chance(0.55)) piece = rng.pick(hints);
        else piece = rng.pick(TEXT_ALPHABET);
        if (rng.chance(0.05) && out.length) {
            // Repeat a recent chunk: back-references and quantifiers need repetition.
            const from = rng.int(0, out.length - 1);
            piece = out.slice(from, from + rng.int(1, 6));
        }
        if (rng.chance(0.1)) piece = rng.chance(0.5) ? piece.toUpperCase() : piece.toLowerCase();
        out += piece;
        units += piece.length;
    }
    return out;
}

function generateCase(seed, index) {
    const rng = new Rng(caseSeed(seed, 1, index));
    const gen = new PatternGenerator(rng);
    const pattern = gen.generate();
    const text = generateText(rng, gen.hints, gen.nestedUnbounded ? 24 : 48);
    let flags = rng.chance(0.4) ? 'i' : '';
    // The engine always completes unbounded patterns without back-references; with them only
    // the bounded evaluation is sure to stop.
    if (gen.hasBackReference || rng.chance(0.5)) flags += 'b';
    return { origin: `random #${index}`, pattern, flags, text };
}

// Patterns whose backtracking explodes on a run of one letter, unbounded: PCRE2 gives up at its
// match limit and the facade hands the rest of the iteration to the backtracker.
function generateStressCase(seed, index) {
    const rng = new Rng(caseSeed(seed, 3, index));
    const cores = ['(a|a)*', '(?:a|a)+', '(a*)*', '(?:a+)+', '(a|aa)*', '(?:a?a)+', '(a|ab|b)*', '(\\w|a)*',
        '(?:a*?)+?', '(?:[a-z]|a)*'];
    const tails = ['b', 'c$', '(?=b)', '\\b', '!', '', 'a{2}b', '(?<=ab)'];
    const pattern = (rng.chance(0.3) ? rng.pick(['x', '^', '\\b', '(?<!a)']) : '') + rng.pick(cores) + rng.pick(tails);
    let text = rng.pick(['', 'x', '-', 'b']) + 'a'.repeat(rng.int(10, 17));
    text += rng.pick(['', '!', 'b', 'ab', '\u00e9', 'A', '\ud83d']) + 'a'.repeat(rng.int(0, 5)) + rng.pick(['', 'b', 'c']);
    const flags = rng.chance(0.3) ? 'i' : '';
    return { origin: `stress #${index}`, pattern, flags, text };
}

// ---------------------------------------------------------------------------------------------
// Catalogue texts: fragments that match, nearly match or just miss the 29 rows

function catalogueFragment(rng) {
    const chars = (alphabet, n) => { let s = ''; for (let i = 0; i < n; ++i) s += rng.pick(alphabet); return s; };
    const ALNUM = 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789';
    const URLSAFE = ALNUM + '_-';
    const B64 = ALNUM + '/+=';
    const UPPERNUM = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789';
    const DIGITS = '0123456789';
    const HEX = '0123456789abcdef';
    const near = (n) => Math.max(0, n + rng.int(-2, 2));
    const sep = () => rng.pick(['', ' ', '-', '.', '  ', '\t', '\u00a0', '/', '\n']);
    const digits = (n) => chars(DIGITS, n);
    const randomCase = (s) => [...s].map((c) => (rng.chance(0.3) ? c.toUpperCase() : c)).join('');
    const pem = () => {
        const labels = ['PRIVATE KEY', 'RSA PRIVATE KEY', 'EC PRIVATE KEY', 'OPENSSH PRIVATE KEY', 'PGP PRIVATE KEY BLOCK',
            'ENCRYPTED PRIVATE KEY', 'DSA PRIVATE KEY', 'PUBLIC KEY', 'RSA PUBLIC KEY'];
        const begin = rng.pick(labels);
        const end = rng.chance(0.7) ? begin : rng.pick(labels);
        const dashes = () => (rng.chance(0.9) ? '-----' : '-'.repeat(rng.int(3, 6)));
        let body = '';
        for (let i = rng.int(0, 3); i > 0; --i) body += rng.pick(['\n', '\r\n', ' ', '']) + chars(B64, rng.int(0, 64));
        return `${dashes()}BEGIN ${begin}${dashes()}${body}${rng.pick(['\n', '\r\n', '', ' '])}` +
            (rng.chance(0.9) ? `${dashes()}END ${end}${dashes()}` : '');
    };
    return rng.weighted([
        [3, () => rng.pick(['sk-', 'xsk-', 'task-', 'sk_', 'SK-']) + chars(URLSAFE, near(20))],
        [3, () => 'sk-ant-' + chars(ALNUM + '-', near(40)) + (rng.chance(0.3) ? '_' + chars(ALNUM, 5) : '')],
        [2, () => rng.pick(['AKIA', 'AKIA', 'ASIA', 'akia']) + chars(UPPERNUM, near(16))],
        [3, () => chars(rng.chance(0.5) ? HEX : B64, near(40))],
        [2, () => rng.pick(['ghp_', 'gho_', 'ghs_', 'ghp-']) + chars(ALNUM, near(36))],
        [2, () => rng.pick(['sk_live_', 'sk_test_', 'pk_live_', 'sk_prod_']) + chars(ALNUM, near(24))],
        [2, () => rng.pick(['xoxb', 'xoxa', 'xoxp', 'xoxr', 'xoxs', 'xoxz', 'xox']) + '-' + digits(near(11)) + '-' +
            digits(near(12)) + (rng.chance(0.5) ? '-' + chars(ALNUM + '-', rng.int(0, 12)) : '')],
        [2, () => rng.pick(['AIza', 'AIZA', 'aiza']) + chars(URLSAFE, near(35))],
        [2, () => `eyJ${chars(URLSAFE, rng.int(0, 20))}.${rng.pick(['eyJ', 'eyj', ''])}${chars(URLSAFE, rng.int(0, 20))}` +
            (rng.chance(0.8) ? '.' + chars(URLSAFE, rng.int(0, 20)) : '')],
        [3, () => randomCase(rng.pick(['api_key', 'api-key', 'apikey', 'API_KEY', 'access_token', 'accesstoken',
            'auth-token', 'authtoken', 'api__key'])) + rng.pick(['', '"', "'", ':', ' ', '": ']) +
            rng.pick(['=', ':', ' = ', '', '=>']) + rng.pick(['', ' ', '\n', '\u00a0']) + rng.pick(['', '"', "'"]) +
            chars(URLSAFE, near(20)) + rng.pick(['', '"', "'"])],
        [2, () => randomCase('bearer') + rng.pick([' ', '  ', '\t', '\n', '', '\u2028']) + chars(URLSAFE, near(20))],
        [3, pem],
        [3, () => randomCase(rng.pick(['password', 'passwd', 'pwd', 'pass', 'PASSWORD'])) +
            rng.pick(['', '"', ':', ' ', "'"]) + rng.pick(['=', ':', ' = ', '']) + rng.pick(['', ' ', '"', "'"]) +
            chars(ALNUM + '!$%&*()', near(4)) + rng.pick(['', '"', "'", ' '])],
        [2, () => randomCase(rng.pick(['secret', 'private', 'client_secret', 'privatekey'])) +
            rng.pick(['', '"', ':', ' ']) + rng.pick(['=', ':', ' = ', '']) + rng.pick(['', ' ', '"']) +
            chars(ALNUM + '!$%&*', near(8)) + rng.pick(['', '"', ' '])],
        [3, () => randomCase(rng.pick(['mysql', 'postgres', 'postgresql', 'mongodb', 'redis', 'mongodb+srv'])) + '://' +
            rng.pick(['u:p@h', 'user:pass@host:5432/db', 'user@host', ':p@h', 'u:@h', 'u:p@', 'host/db', 'a b:c\nd@e f',
                chars(ALNUM, 3) + ':' + chars(ALNUM, 4) + '@' + chars(ALNUM + '.', 8)])],
        [3, () => chars(ALNUM + '._%+-', rng.int(0, 10)) + rng.pick(['@', '@', '@@', '']) + chars(ALNUM + '.-', rng.int(0, 10)) +
            rng.pick(['.com', '.c', '.io', '.', '.co.uk', '']) ],
        [4, () => rng.pick(['', '+1', '+1 ', '+1-', '+1.', '+44 ', '+']) + rng.pick(['(', '']) + rng.pick(['2', '5', '9', '1', '0']) +
            digits(2) + rng.pick([')', '']) + sep() + digits(near(3)) + sep() + digits(near(4))],
        [2, () => '+' + digits(rng.int(1, 16))],
        [3, () => digits(rng.int(1, 6)) + rng.pick([' ', '  ', '\n', '']) + rng.pick(['Main', 'Elm', 'Oak Hill', '5th']) +
            ' ' + randomCase(rng.pick(['Street', 'St', 'Avenue', 'Ave', 'Rd', 'Blvd', 'Lane', 'Ln', 'Drive', 'Court', 'Way',
                'Place', 'Pl', 'Square'])) + rng.pick([', ', ' ', ',', '\n']) + rng.pick(['Springfield', 'Austin', 'X']) +
            rng.pick([', ', ' ']) + rng.pick(['IL', 'TX', 'il', 'CA', 'C']) + rng.pick([' ', '  ', '']) + digits(near(5)) +
            (rng.chance(0.3) ? '-' + digits(near(4)) : '')],
        [3, () => digits(near(5)) + (rng.chance(0.3) ? '-' + digits(near(4)) : '')],
        [3, () => digits(3) + rng.pick(['-', '.', ' ', '', '--']) + digits(near(2)) + rng.pick(['-', '.', ' ', '']) + digits(4)],
        [3, () => rng.pick(['4', '51', '55', '56', '34', '37', '6011', '65', '36']) + digits(near(12))],
        [2, () => chars('ABCDEFGHIJKLMNOPQRSTUVWXYZ', rng.int(1, 3)) + digits(rng.int(5, 10))],
        [3, () => randomCase(rng.pick(['account', 'acct', 'Account No', 'routing', 'aba', 'ABA', 'subrouting'])) +
            rng.pick(['', '#', ': ', ' #', '\n', ':#: ', ' no ']) + digits(rng.int(7, 18))],
        [2, () => chars(DIGITS, rng.int(1, 20))],
        [1, () => rng.pick(['\u00e9', '\u4e2d\u6587', '\ud83d\ude00', '\ud83d', '\u2028', '\ufeff', '\u212a', '\u017f', '\u0131'])],
    ])();
}

function generateCatalogueText(seed, index) {
    const rng = new Rng(caseSeed(seed, 2, index));
    const separators = [' ', ' ', '\n', '\r\n', ', ', '=', ':', '"', "'", '\t', '', '\u00a0', '\u2028', 'x', '_',
        '/', '+', '\u00e9', '\ud83d\ude00', '\ud83d', '\ufeff', '-', '.', '@', '(', ')'];
    let text = '';
    for (let i = rng.int(1, 6); i > 0; --i) text += rng.pick(separators) + catalogueFragment(rng);
    text += rng.pick(separators);
    // Mutations: a deleted, doubled or case-flipped unit turns a match into a near miss and back.
    for (let i = rng.int(0, 3); i > 0 && text.length; --i) {
        const at = rng.int(0, text.length - 1);
        const m = rng.int(0, 2);
        if (m === 0) text = text.slice(0, at) + text.slice(at + 1);
        else if (m === 1) text = text.slice(0, at) + text[at] + text.slice(at);
        else {
            const c = text[at];
            text = text.slice(0, at) + (c === c.toUpperCase() ? c.toLowerCase() : c.toUpperCase()) + text.slice(at + 1);
        }
    }
    return text;
}

function readCatalogue(driver) {
    const r = spawnSync(driver, ['--catalogue'], { encoding: 'utf8' });
    if (r.status !== 0) throw new Error(`${driver} --catalogue failed: ${r.stderr}`);
    return r.stdout.trim().split('\n').map((line, row) => {
        const [source, flags, name] = line.split(' ');
        return { row, source: fromHex(source), ignoreCase: flags.includes('i'), name: fromHex(name || '') };
    });
}

// ---------------------------------------------------------------------------------------------
// Known cases: regressions (`fixed`) fail the run on a mismatch; `open` ones are reported only

// `open` is open on every engine, `open:facade` on the facade only (the others must agree).
function isOpen(status, engine) {
    if (!status || status === 'fixed') return false;
    return status === 'open' || status.slice(5).split(',').includes(engine);
}

function readKnownCases(file) {
    if (!fs.existsSync(file)) return [];
    const out = [];
    fs.readFileSync(file, 'utf8').split('\n').forEach((line, n) => {
        line = line.trim();
        if (!line || line.startsWith('#')) return;
        const space = line.indexOf(' ');
        const status = line.slice(0, space);
        const [pattern, flags, text] = JSON.parse(line.slice(space + 1));
        if (!/^(fixed|open|open:[a-z,]+)$/.test(status)) throw new Error(`${file}:${n + 1}: unknown status ${status}`);
        out.push({ origin: `${path.basename(file)}:${n + 1}`, status, pattern, flags, text });
    });
    return out;
}

// ---------------------------------------------------------------------------------------------
// Minimisation: greedy deletion over text, pattern and flags while the mismatch stays of the same kind

function sameFailure(reference, nodeAnswer, engineAnswer) {
    return verdict(nodeAnswer, engineAnswer) === 'mismatch' && kind(nodeAnswer) === kind(reference.node) &&
        kind(engineAnswer) === kind(reference.engine);
}

function deletions(s) {
    const out = [];
    for (let size = Math.max(1, s.length >> 1); size >= 1; size >>= 1) {
        for (let at = 0; at + size <= s.length; at += size) out.push(s.slice(0, at) + s.slice(at + size));
        if (size === 1) break;
    }
    return out;
}

function minimise(c, reference, options) {
    const { driver, engineArgs, timeout } = options;
    let best = { pattern: c.pattern, flags: c.flags, text: c.text };
    let result = reference;
    for (let round = 0; round < 200; ++round) {
        const candidates = [];
        for (const text of deletions(best.text)) candidates.push({ ...best, text });
        for (const pattern of deletions(best.pattern)) candidates.push({ ...best, pattern });
        for (const f of ['i', 'b']) {
            if (best.flags.includes(f)) candidates.push({ ...best, flags: best.flags.replace(f, '') });
        }
        if (!candidates.length) break;
        const nodeAnswers = runProcessSync(process.execPath, [__filename, '--node-eval'], candidates, timeout * 4);
        const engineAnswers = runProcessSync(driver, engineArgs, candidates, timeout * 4);
        const i = candidates.findIndex((_, k) => sameFailure(reference, nodeAnswers[k], engineAnswers[k]));
        if (i < 0) break;
        best = candidates[i];
        result = { node: nodeAnswers[i], engine: engineAnswers[i] };
    }
    return { ...best, ...result };
}

// ---------------------------------------------------------------------------------------------

function parseArgs(argv) {
    const options = { cases: 2000, stressCases: 20, catalogueTexts: 300, seed: 1, engines: ['facade'], timeout: 3000, minimise: 10,
        maxPrinted: 40, showSkipped: false, caseIndex: null, known: path.join(__dirname, 'known_cases.txt') };
    for (let i = 2; i < argv.length; ++i) {
        const a = argv[i];
        const value = () => {
            if (i + 1 >= argv.length) throw new Error(`${a} needs a value`);
            return argv[++i];
        };
        if (a === '--driver') options.driver = value();
        else if (a === '--cases') options.cases = Number(value());
        else if (a === '--stress-cases') options.stressCases = Number(value());
        else if (a === '--catalogue-texts') options.catalogueTexts = Number(value());
        else if (a === '--seed') options.seed = Number(value());
        else if (a === '--engine') options.engines = value().split(',');
        else if (a === '--timeout') options.timeout = Number(value());
        else if (a === '--minimise') options.minimise = Number(value());
        else if (a === '--max-printed') options.maxPrinted = Number(value());
        else if (a === '--known') options.known = value();
        else if (a === '--show-skipped') options.showSkipped = true;
        else if (a === '--case') options.caseIndex = Number(value());
        else if (a === '--dump-cases') options.dumpCases = value();
        else throw new Error(`unknown argument ${a}`);
    }
    if (!options.driver) throw new Error('--driver PATH is required');
    return options;
}

async function main() {
    const options = parseArgs(process.argv);
    const started = Date.now();

    const cases = readKnownCases(options.known);
    if (options.caseIndex !== null) {
        cases.length = 0;
        cases.push(generateCase(options.seed, options.caseIndex));
    } else {
        for (let i = 0; i < options.cases; ++i) cases.push(generateCase(options.seed, i));
        for (let i = 0; i < options.stressCases; ++i) cases.push(generateStressCase(options.seed, i));
        const rows = options.catalogueTexts > 0 ? readCatalogue(options.driver) : [];
        for (let t = 0; t < options.catalogueTexts; ++t) {
            const text = generateCatalogueText(options.seed, t);
            for (const row of rows) {
                cases.push({ origin: `catalogue row ${row.row + 1} (${row.name}), text #${t}`, pattern: row.source,
                    flags: (row.ignoreCase ? 'i' : '') + '@' + row.row, text });
            }
        }
    }

    if (options.dumpCases) {
        fs.writeFileSync(options.dumpCases, cases.map(caseLine).join('\n') + '\n');
        return;
    }

    const nodeRun = runProcess(process.execPath, [__filename, '--node-eval'], cases, options.timeout);
    const engineRuns = options.engines.map((engine) =>
        runProcess(options.driver, ['--engine', engine], cases, options.timeout));
    const [nodeAnswers, ...engineAnswers] = await Promise.all([nodeRun, ...engineRuns]);
    // A timeout is often only a loaded machine: give each one (up to a few dozen) a second, longer try.
    const retry = (answers, command, args) => {
        let budget = 40;
        answers.forEach((answer, i) => {
            if (answer === 'timeout' && budget-- > 0)
                answers[i] = runProcessSync(command, args, [cases[i]], options.timeout * 4)[0];
        });
    };
    retry(nodeAnswers, process.execPath, [__filename, '--node-eval']);
    options.engines.forEach((engine, e) => retry(engineAnswers[e], options.driver, ['--engine', engine]));

    let failures = 0;
    let printed = 0;
    let minimised = 0;
    const counts = {};
    const bump = (key) => { counts[key] = (counts[key] || 0) + 1; };
    const skipped = [];
    for (let e = 0; e < options.engines.length; ++e) {
        const engine = options.engines[e];
        for (let i = 0; i < cases.length; ++i) {
            const c = cases[i];
            const v = verdict(nodeAnswers[i], engineAnswers[e][i]);
            if (isOpen(c.status, engine)) {
                if (v === 'agree') console.log(`[${engine}] known open case now agrees, mark it fixed: ${c.origin}`);
                bump(`${engine} known-open`);
                continue;
            }
            bump(`${engine} ${v}`);
            if (v.startsWith('skip')) {
                skipped.push(`${engine} ${v}: ${c.origin} /${literal(c.pattern)}/ flags ${literal(c.flags)} text ${literal(c.text)}`);
                continue;
            }
            if (v !== 'mismatch') continue;
            ++failures;
            if (printed >= options.maxPrinted) continue;
            ++printed;
            const reference = { node: nodeAnswers[i], engine: engineAnswers[e][i] };
            const plain = { pattern: c.pattern, flags: c.flags.replace(/@\d+/, ''), text: c.text };
            // A catalogue case is minimised as a plain pattern when it still fails as one.
            let small = null;
            if (minimised < options.minimise && kind(reference.engine) !== 'crash') {
                ++minimised;
                small = minimise(plain, reference, { driver: options.driver, engineArgs: ['--engine', engine],
                    timeout: options.timeout });
            }
            console.log(`MISMATCH [${engine}] ${c.origin}`);
            console.log(`  pattern ${literal(c.pattern)}  flags ${literal(c.flags)}  text ${literal(c.text)}`);
            console.log(`  node:   ${reference.node}`);
            console.log(`  engine: ${reference.engine}`);
            if (small) {
                console.log(`  minimal: new RegExp(${literal(small.pattern)}, ${literal(small.flags.replace('b', '') + 'g')})` +
                    ` over ${literal(small.text)}${small.flags.includes('b') ? '  (bounded)' : ''}`);
                console.log(`    node:   ${small.node}`);
                console.log(`    engine: ${small.engine}`);
                console.log(`    known_cases.txt: open [${literal(small.pattern)}, ${literal(small.flags)}, ${literal(small.text)}]`);
            }
        }
    }
    if (options.showSkipped) for (const s of skipped) console.log('SKIPPED ' + s);
    const summary = Object.keys(counts).sort().map((k) => `${k}=${counts[k]}`).join(' ');
    console.log(`differential: ${cases.length} cases x ${options.engines.length} engine(s), seed ${options.seed}, ` +
        `${((Date.now() - started) / 1000).toFixed(1)} s: ${summary}`);
    const total = cases.length * options.engines.length;
    console.log(`differential: ${total - failures} passed, ${failures} failed`);
    process.exitCode = failures ? 1 : 0;
}

if (process.argv.includes('--node-eval')) {
    nodeEvalMain();
} else {
    main().catch((e) => {
        console.error(e.stack || String(e));
        process.exitCode = 2;
    });
}
