#!/usr/bin/env node
// Generates workspace policies made of ordinary CUSTOM rules, shaped the way secret and PII
// scanners write theirs: vendor-prefix tokens, keyword assignments with bounded gaps, lookaheads
// that want a letter and digits on the line, long alternations of prefixes, word-bounded classes,
// counted repeats, hex and base64 runs, URLs with credentials, negative lookbehinds. The vendor
// names and prefixes are made up here; only the shapes follow practice.
//
//   node policies.js [--rules N] [--seed S] [--out FILE]
//       a policy of N rules (default 140) as corvane-scan reads it: {"rules": [...], "allowlist": []}
//   node policies.js --texts DIR [--rules N] [--count C] [--seed S]
//       writes C texts (default 60) into DIR (planted-NNN.txt, UTF-8) holding true items of the
//       policy's rules, near-misses of them and Unicode that the "gi" dialect treats specially
//
// Everything is a function of the seed: rule i is the same in every policy of the same seed, so a
// policy of 30 rules is the first 30 of the one of 140. Every pattern compiles as a JavaScript
// RegExp with flags "gi", and every rule's true item matches it.
//
// As a module: policyRules(count, seed) gives [{rule, sample, nearMiss}] (sample and nearMiss take
// a random source), plantedTexts(entries, count, seed) the planted texts as strings.
'use strict';

const fs = require('fs');
const path = require('path');

// mulberry32: small, fast and the same on every node.
function randomSource(seed) {
    let state = seed >>> 0;
    const next = () => {
        state = (state + 0x6d2b79f5) >>> 0;
        let t = state;
        t = Math.imul(t ^ (t >>> 15), t | 1);
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
    const int = (n) => Math.floor(next() * n);
    const between = (lo, hi) => lo + int(hi - lo + 1);
    const pick = (list) => list[int(list.length)];
    const chars = (alphabet, n) => {
        let s = '';
        for (let i = 0; i < n; i++) s += alphabet[int(alphabet.length)];
        return s;
    };
    return { next, int, between, pick, chars };
}

const LOWER = 'abcdefghijklmnopqrstuvwxyz';
const UPPER = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ';
const DIGITS = '0123456789';
const ALNUM = LOWER + DIGITS;
const MIXED = LOWER + UPPER + DIGITS;
const HEX = '0123456789abcdef';
const BASE64 = MIXED + '+/';

// Made-up vendor names: two or three syllables.
const ONSETS = ['b', 'd', 'f', 'g', 'k', 'l', 'm', 'n', 'p', 'r', 's', 't', 'v', 'z', 'br', 'kl', 'tr', 'st', 'qu', 'sh'];
const VOWELS = ['a', 'e', 'i', 'o', 'u', 'y'];
const CODAS = ['', '', 'n', 'r', 'x', 'l', 'm', 's'];

function vendorName(r) {
    let name = '';
    const syllables = r.between(2, 3);
    for (let i = 0; i < syllables; i++) name += r.pick(ONSETS) + r.pick(VOWELS) + r.pick(CODAS);
    return name;
}

// A prefix no earlier rule used: `length` units of `alphabet` (more once those run short).
function freshPrefix(r, used, alphabet, length) {
    for (let tries = 0; ; tries++) {
        const p = r.chars(alphabet, length + Math.floor(tries / 64));
        if (!used.has(p.toLowerCase()) && /[a-z]/i.test(p)) {
            used.add(p.toLowerCase());
            return p;
        }
    }
}

const escapeRegExp = (s) => s.replace(/[.*+?^${}()|[\]\\/-]/g, '\\$&');

// A value of `n` units that ends on a letter or digit (so a following \b holds).
function alnumValue(r, alphabet, n) {
    if (n <= 0) return '';
    return r.chars(alphabet, n - 1) + r.chars(ALNUM, 1);
}

// Each shape makes one rule from a random source and the prefixes used so far: the pattern, a true
// item (sample) and a near-miss (one unit short, a wrong separator, a missing boundary, ...).
const SHAPES = [
    function dashToken(r, used) {
        const a = freshPrefix(r, used, LOWER, 4);
        const b = freshPrefix(r, used, LOWER, 4);
        return {
            pattern: `\\b(?:${a}|${b})-[0-9a-z-]{10,48}\\b`,
            sample: (q) => q.pick([a, b]) + '-' + alnumValue(q, ALNUM + '-', q.between(10, 48)),
            nearMiss: (q) => q.pick([a, b]) + '_' + alnumValue(q, ALNUM, q.between(10, 20)),
        };
    },
    function upperKeyId(r, used) {
        const p = freshPrefix(r, used, UPPER, 4);
        const n = r.pick([16, 16, 20]);
        return {
            pattern: `${p}[0-9A-Z]{${n}}`,
            sample: (q) => p + q.chars(UPPER + DIGITS, n),
            nearMiss: (q) => p + q.chars(UPPER + DIGITS, n - 1) + q.pick([' ', '-', '.']),
        };
    },
    function underscoreFixed(r, used) {
        const p = freshPrefix(r, used, LOWER, 3);
        const n = r.pick([32, 36, 40]);
        return {
            pattern: `\\b${p}_[a-z0-9]{${n}}\\b`,
            sample: (q) => p + '_' + q.chars(MIXED, n),
            nearMiss: (q) => p + '_' + q.chars(MIXED, n + 1),
        };
    },
    function keywordAssignment(r) {
        const v = vendorName(r);
        const lo = r.pick([16, 20, 24]);
        const hi = r.pick([40, 64]);
        return {
            pattern: `(?:${v}|api|secret|token)[_-]?key\\s*[:=]\\s*['"]?([a-z0-9_\\-]{${lo},${hi}})['"]?`,
            sample: (q) =>
                q.pick([v, 'api', 'secret', v.toUpperCase()]) + q.pick(['_', '-', '']) + 'key' + q.pick(['', ' ', '\t'])
                + q.pick([':', '=']) + q.pick(['', ' ', '  ']) + q.pick(['"', "'", '']) + q.chars(MIXED + '_-', q.between(lo, hi))
                + q.pick(['"', "'", '']),
            nearMiss: (q) => v + '_key = ' + q.chars(MIXED, lo - 1) + ' ',
        };
    },
    function boundedGapGeneric(r) {
        const v = vendorName(r);
        const n = r.pick([32, 40, 64]);
        return {
            pattern: `${v}(?:[0-9a-z\\-_\\t .]{0,20})(?:[\\s'"]){0,3}(?:=|>|:=|:)(?:['"\\s=\\x60]){0,5}([a-z0-9]{${n}})(?:['"\\n\\r\\s\\x60;]|$)`,
            sample: (q) =>
                v + q.pick(['', '_api_key', '.token', ' secret', '-SECRET']) + q.pick(['', ' ', '"']) + q.pick(['=', ':', ':=', '>'])
                + q.pick(['', ' ', ' "', "'", '`']) + q.chars(MIXED, n) + q.pick(['"', "'", '\n', '\r\n', ' ', ';', '`']),
            nearMiss: (q) => v + '_token: ' + q.chars(MIXED, n) + q.pick(['x', '-', '.']),
        };
    },
    function lookaheadLetterDigits(r) {
        const len = r.pick([10, 10, 12, 14]);
        const d = r.pick([3, 4, 4]);
        return {
            pattern: `(?=[^\\n]*[a-z])(?=[^\\n]*\\d{${d}})\\b[a-z0-9]{${len}}\\b`,
            sample: (q) => q.chars(DIGITS, d) + q.chars(LOWER, 1) + q.chars(ALNUM, len - d - 1),
            nearMiss: (q) => q.chars(LOWER, len + 1),
        };
    },
    function keywordLookahead(r) {
        const v = vendorName(r);
        const len = r.pick([16, 20, 24]);
        return {
            pattern: `\\b${v}[_-](?=[a-z0-9]*\\d)(?=[a-z0-9]*[a-z])[a-z0-9]{${len}}\\b`,
            sample: (q) => v + q.pick(['_', '-']) + q.chars(DIGITS, 2) + q.chars(LOWER, 2) + q.chars(MIXED, len - 4),
            nearMiss: (q) => v + '_' + q.chars(LOWER, len),
        };
    },
    function prefixAlternation(r, used) {
        const count = r.between(6, 18);
        const prefixes = [];
        for (let i = 0; i < count; i++) prefixes.push(freshPrefix(r, used, LOWER, r.between(3, 6)));
        const lo = r.pick([20, 24, 30]);
        const hi = lo + r.pick([8, 16, 24]);
        return {
            pattern: `\\b(?:${prefixes.join('|')})_(?:live|test)?[a-z0-9]{${lo},${hi}}\\b`,
            sample: (q) => q.pick(prefixes) + '_' + q.pick(['', 'live', 'test', 'LIVE']) + q.chars(MIXED, q.between(lo, hi)),
            nearMiss: (q) => q.pick(prefixes).slice(1) + '_' + q.chars(MIXED, lo) + ' ' + q.pick(prefixes) + '_' + q.chars(MIXED, lo - 1),
        };
    },
    function hexKeyword(r) {
        const v = vendorName(r);
        const n = r.pick([32, 40, 64]);
        return {
            pattern: `${v}.{0,20}\\b([a-f0-9]{${n}})\\b`,
            sample: (q) => v + q.pick(['_secret=', ' hash: ', '.token = "', '-sig ']) + q.chars(HEX, n) + q.pick(['', '"', ' ', '\n']),
            nearMiss: (q) => v + ' id ' + q.chars(HEX, n - 1) + 'g',
        };
    },
    function hexRun(r) {
        const n = r.pick([32, 40]);
        return {
            pattern: `(?<![0-9a-f])[0-9a-f]{${n}}(?![0-9a-f])`,
            sample: (q) => q.pick([' ', '=', '"']) + q.chars(HEX, n) + q.pick([' ', '"', '\n']),
            nearMiss: (q) => ' ' + q.chars(HEX, n - 1) + 'z ',
        };
    },
    function base64Secret(r) {
        const v = vendorName(r);
        return {
            pattern: `\\b${v}[_-]?(?:secret|signing)[_-]?key\\s*[:=]\\s*['"]?([a-z0-9+/]{40}|[a-z0-9+/]{86}==)`,
            sample: (q) => v + q.pick(['_', '-', '']) + q.pick(['secret', 'SIGNING']) + q.pick(['_', '']) + 'key'
                + q.pick([' = ', ':', '="']) + (q.int(2) ? q.chars(BASE64, 40) : q.chars(BASE64, 86) + '=='),
            nearMiss: (q) => v + '_secret_key = ' + q.chars(BASE64, 39) + '!',
        };
    },
    function urlCredentials(r) {
        const scheme = r.pick(['https?', '(?:s?ftp|ftps)', vendorName(r) + '(?:\\+srv)?']);
        const plain = scheme.replace(/\(\?:s\?ftp\|ftps\)/, 'ftp').replace(/s\?$/, 's').replace(/\(\?:\\\+srv\)\?/, '+srv');
        return {
            pattern: `\\b${scheme}:\\/\\/[^\\s:@\\/]{3,32}:[^\\s:@\\/]{3,64}@[a-z0-9.-]{3,64}\\b`,
            sample: (q) => plain + '://' + q.chars(MIXED, q.between(3, 12)) + ':' + q.chars(MIXED + '!$%', q.between(3, 20)) + '@'
                + q.chars(LOWER, 6) + '.' + q.pick(['internal', 'example.com', 'local']) + q.pick(['', ':5432/db', '/path']),
            nearMiss: (q) => plain + '://' + q.chars(MIXED, 6) + '@' + q.chars(LOWER, 6) + '.example.com',
        };
    },
    function lookbehindToken(r, used) {
        const p = freshPrefix(r, used, LOWER, r.between(3, 5));
        const n = r.pick([20, 24, 30]);
        return {
            pattern: `(?<![a-z0-9])${p}[a-z0-9]{${n}}(?![a-z0-9])`,
            sample: (q) => q.pick([' ', '"', '=', '(']) + p + q.chars(MIXED, n) + q.pick([' ', '"', ')', '.']),
            nearMiss: (q) => q.pick(['x', '0']) + p + q.chars(MIXED, n) + ' ' + p + q.chars(MIXED, n + 1),
        };
    },
    function lookbehindId(r, used) {
        const p = freshPrefix(r, used, UPPER, 3);
        return {
            pattern: `(?<!\\w)${p}-\\d{6,8}-[a-z]{4}\\b`,
            sample: (q) => q.pick([' ', '#', '(']) + p + '-' + q.chars(DIGITS, q.between(6, 8)) + '-' + q.chars(LOWER, 4),
            nearMiss: (q) => '_' + p + '-' + q.chars(DIGITS, 7) + '-' + q.chars(LOWER, 4),
        };
    },
    function vendorEmail(r) {
        const v = vendorName(r);
        return {
            pattern: `\\b[a-z0-9._%+-]{1,64}@(?:${v}|mail\\.${v})\\.(?:com|io|net)\\b`,
            sample: (q) => q.chars(ALNUM + '._', q.between(1, 10)) + q.chars(ALNUM, 1) + '@' + q.pick([v, 'mail.' + v]) + '.' + q.pick(['com', 'io', 'NET']),
            nearMiss: (q) => q.chars(ALNUM, 6) + '@' + v + '.org',
        };
    },
    function phoneNumber(r) {
        const cc = r.pick(['1', '44', '49', '33']);
        return {
            pattern: `(?:\\+${cc}[-. ]?)?\\(?\\b\\d{3}\\)?[-. ]\\d{3}[-. ]\\d{4}\\b`,
            sample: (q) => q.pick(['', '+' + cc + ' ']) + q.chars(DIGITS, 3) + q.pick(['-', '.', ' ']) + q.chars(DIGITS, 3)
                + q.pick(['-', '.', ' ']) + q.chars(DIGITS, 4),
            nearMiss: (q) => q.chars(DIGITS, 3) + '/' + q.chars(DIGITS, 3) + '/' + q.chars(DIGITS, 4),
        };
    },
    function ibanLike(r) {
        const country = r.chars(UPPER, 2);
        return {
            pattern: `\\b${country}\\d{2}(?: ?[a-z0-9]{4}){3,7}\\b`,
            sample: (q) => {
                let s = country + q.chars(DIGITS, 2);
                const groups = q.between(3, 7);
                for (let i = 0; i < groups; i++) s += q.pick(['', ' ']) + q.chars(UPPER + DIGITS, 4);
                return s;
            },
            nearMiss: (q) => country + q.chars(DIGITS, 2) + ' ' + q.chars(DIGITS, 4) + ' ' + q.chars(DIGITS, 3) + '.',
        };
    },
    function ipv4Keyword(r) {
        const v = vendorName(r);
        const octet = '(?:25[0-5]|2[0-4]\\d|1?\\d?\\d)';
        return {
            pattern: `${v}[_ -]?(?:host|addr|ip)\\s*[:=]\\s*\\b(?:${octet}\\.){3}${octet}\\b`,
            sample: (q) => v + q.pick(['_', ' ', '-', '']) + q.pick(['host', 'addr', 'IP']) + q.pick(['=', ': ', ' = '])
                + [q.int(256), q.int(256), q.int(256), q.int(256)].join('.'),
            nearMiss: (q) => v + '_host = ' + [q.int(256), q.int(256), 256 + q.int(700)].join('.') + '.1x',
        };
    },
    function employeeId(r, used) {
        const p = freshPrefix(r, used, UPPER, r.between(2, 4));
        const n = r.pick([5, 6, 7]);
        return {
            pattern: `\\b${p}-\\d{${n}}\\b`,
            sample: (q) => p + '-' + q.chars(DIGITS, n),
            nearMiss: (q) => p + '-' + q.chars(DIGITS, n + 1),
        };
    },
    function dateOfBirth(r) {
        const v = vendorName(r);
        return {
            pattern: `\\b(?:dob|born|birth ?date|${v}[_ ]dob)\\s*[:=]?\\s*\\d{1,2}[\\/.-]\\d{1,2}[\\/.-](?:\\d{4}|\\d{2})\\b`,
            sample: (q) => q.pick(['dob', 'DOB', 'born', 'birth date', 'birthdate', v + '_dob']) + q.pick([':', ' ', ' = ', ''])
                + q.between(1, 28) + q.pick(['/', '.', '-']) + q.between(1, 12) + q.pick(['/', '.', '-']) + q.between(1950, 2010),
            nearMiss: (q) => 'dob ' + q.between(1, 28) + '_' + q.between(1, 12) + '_' + q.between(1950, 2010),
        };
    },
    function cardNumber(r) {
        const lead = r.pick(['4\\d{3}', '5[1-5]\\d{2}', '6011', '2[2-7]\\d{2}']);
        const leadSample = { '4\\d{3}': '4', '5[1-5]\\d{2}': '53', '6011': '6011', '2[2-7]\\d{2}': '24' }[lead];
        return {
            pattern: `\\b${lead}(?:[ -]?\\d{4}){3}\\b`,
            sample: (q) => {
                const sep = q.pick(['', ' ', '-']);
                const first = leadSample + q.chars(DIGITS, 4 - leadSample.length);
                return [first, q.chars(DIGITS, 4), q.chars(DIGITS, 4), q.chars(DIGITS, 4)].join(sep);
            },
            nearMiss: (q) => leadSample + q.chars(DIGITS, 4 - leadSample.length) + ' ' + q.chars(DIGITS, 4) + ' ' + q.chars(DIGITS, 4) + ' ' + q.chars(DIGITS, 3),
        };
    },
    function uuidKeyword(r) {
        const v = vendorName(r);
        return {
            pattern: `${v}.{0,16}\\b[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\b`,
            sample: (q) => v + q.pick(['_client_id=', ' tenant: ', '.secret ']) + [q.chars(HEX, 8), q.chars(HEX, 4), q.chars(HEX, 4), q.chars(HEX, 4), q.chars(HEX, 12)].join('-'),
            nearMiss: (q) => v + ' id ' + [q.chars(HEX, 8), q.chars(HEX, 4), q.chars(HEX, 4), q.chars(HEX, 12)].join('-'),
        };
    },
    function foreignPassword(r) {
        const all = ['passwort', 'kennwort', 'contraseña', 'mot de passe', 'пароль', 'wachtwoord', 'hasło', 'lösenord',
            'salasana', 'jelszó', 'heslo', 'parola', 'senha', 'adgangskode'];
        const words = all.filter(() => r.int(2) === 0).concat([vendorName(r) + '[_-]?pass']);
        const lo = r.pick([6, 8]);
        const hi = r.pick([32, 64]);
        const plain = words.map((w) => w.replace('[_-]?', '_'));
        return {
            pattern: `(?:${words.join('|')})\\s*[:=]\\s*\\S{${lo},${hi}}`,
            sample: (q) => q.pick(plain) + q.pick([':', ' = ', ': ']) + q.chars(MIXED + '!#%', q.between(lo, hi)),
            nearMiss: (q) => q.pick(plain) + ': ' + q.chars(MIXED, lo - 1) + ' ',
        };
    },
    function privateKeyHeader(r) {
        const words = r.between(1, 3);
        return {
            pattern: `-----BEGIN (?:[A-Z0-9]+ ){0,${words}}PRIVATE KEY(?: BLOCK)?-----`,
            sample: (q) => '-----BEGIN ' + q.pick(['', 'RSA ', 'EC ', 'OPENSSH ', 'ENCRYPTED ', 'PGP ']) + 'PRIVATE KEY' + q.pick(['', ' BLOCK']) + '-----',
            nearMiss: (q) => '-----BEGIN ' + q.pick(['PUBLIC KEY-----', 'CERTIFICATE-----', 'PRIVATE KEY----', 'RSA  PRIVATE KEY-----']),
        };
    },
    function webToken(r) {
        const m = r.pick([8, 10, 12, 16]);
        return {
            pattern: `\\b(ey[a-z0-9_-]{${m},})\\.(ey[a-z0-9_-]{${m},})\\.([a-z0-9_-]{8,})\\b`,
            sample: (q) => 'eyJ' + q.chars(MIXED + '_-', q.between(m, 30)) + '.eyJ' + q.chars(MIXED, q.between(m, 60)) + '.' + q.chars(MIXED + '_-', q.between(8, 40)) + q.chars(ALNUM, 1),
            nearMiss: (q) => 'eyJ' + q.chars(MIXED, 12) + '.' + q.chars(MIXED, 12) + '.' + q.chars(MIXED, 12),
        };
    },
    function webhookUrl(r) {
        const v = vendorName(r);
        return {
            pattern: `https:\\/\\/hooks\\.${v}\\.(?:com|io)\\/services\\/[a-z0-9]{9}\\/[a-z0-9]{9,11}\\/[a-z0-9]{24}`,
            sample: (q) => `https://hooks.${v}.${q.pick(['com', 'io'])}/services/` + q.chars(MIXED, 9) + '/' + q.chars(MIXED, q.between(9, 11)) + '/' + q.chars(MIXED, 24),
            nearMiss: (q) => `https://hooks.${v}.com/services/` + q.chars(MIXED, 9) + '/' + q.chars(MIXED, 8) + '/' + q.chars(MIXED, 24),
        };
    },
    function bearerToken(r) {
        const v = vendorName(r);
        return {
            pattern: `\\b(?:bearer|${v})\\s+[a-z0-9\\-._~+\\/]{20,}=*`,
            sample: (q) => q.pick(['Bearer', 'bearer', v]) + q.pick([' ', '  ', '\t']) + q.chars(MIXED + '-._~+/', q.between(20, 60)) + q.pick(['', '=', '==']),
            nearMiss: (q) => 'Bearer ' + q.chars(MIXED, 19) + ' ',
        };
    },
    function longStructured(r, used) {
        const p = freshPrefix(r, used, LOWER, 3);
        return {
            pattern: `\\b${p}_(?:pat|oat|sat)_[a-z0-9]{22}_[a-z0-9]{59}\\b`,
            sample: (q) => p + '_' + q.pick(['pat', 'oat', 'SAT']) + '_' + q.chars(MIXED, 22) + '_' + q.chars(MIXED, 59),
            nearMiss: (q) => p + '_pat_' + q.chars(MIXED, 22) + '_' + q.chars(MIXED, 58),
        };
    },
    function segmentedKey(r, used) {
        const p = freshPrefix(r, used, UPPER, 2);
        return {
            pattern: `\\b${p}(?:-[A-Z0-9]{5}){4,5}\\b`,
            sample: (q) => p + Array.from({ length: q.between(4, 5) }, () => '-' + q.chars(UPPER + DIGITS, 5)).join(''),
            nearMiss: (q) => p + Array.from({ length: 3 }, () => '-' + q.chars(UPPER + DIGITS, 5)).join('') + '-' + q.chars(UPPER, 4),
        };
    },
];

// Rule i of seed S: the shapes come round-robin through a per-round shuffle, so every window of
// len(SHAPES) rules holds each shape about once.
function policyRules(count, seed = 19) {
    const r = randomSource(seed);
    const used = new Set();
    const patterns = new Set();
    const entries = [];
    const severities = ['LOW', 'MEDIUM', 'HIGH', 'CRITICAL'];
    const actions = ['WARN', 'BLOCK', 'SANITIZE'];
    let round = [];
    while (entries.length < count) {
        if (round.length === 0) {
            round = SHAPES.map((_, i) => i);
            for (let i = round.length - 1; i > 0; i--) {
                const j = r.int(i + 1);
                [round[i], round[j]] = [round[j], round[i]];
            }
        }
        const shape = SHAPES[round.shift()];
        // No pattern twice (a shape with few variants runs out and gives way to the next shape),
        // so that every rule's detections can be told from the others'.
        let made = shape(r, used);
        for (let tries = 0; patterns.has(made.pattern) && tries < 20; tries++) made = shape(r, used);
        if (patterns.has(made.pattern)) continue;
        patterns.add(made.pattern);
        new RegExp(made.pattern, 'gi'); // throws on a shape written wrong
        entries.push({
            shape: shape.name,
            rule: {
                category: 'CUSTOM',
                severity: r.pick(severities),
                action: r.pick(actions),
                pattern: made.pattern,
                enabled: true,
            },
            sample: made.sample,
            nearMiss: made.nearMiss,
        });
    }
    return entries;
}

// Units that the "gi" dialect without "u" treats specially: Unicode spaces for \s, case folding
// that must not reach ASCII (long s, Kelvin sign), non-BMP pairs, line separators for ".".
const TRICKY = ['\u00a0', '\u2028', '\u2029', '\ufeff', '\u3000', '\u017f', '\u212a', '\u0130', '\u0131', '\u00df',
    '\ud83d\udd11', 'caf\u00e9', '\u65e5\u672c', '\r', '\r\n', '\t', '\u0085', '\u200b'];
const WORDS = ['the', 'config', 'deploy', 'token', 'key', 'secret', 'value', 'host', 'user', 'id', 'export', 'const',
    'return', 'password', 'api', 'url', 'https', 'error', 'warning', 'staging', 'build', 'release'];

function plantedTexts(entries, count, seed = 7) {
    const q = randomSource(seed);
    const texts = [];
    for (let n = 0; n < count; n++) {
        const parts = [];
        const items = q.between(8, 60);
        for (let i = 0; i < items; i++) {
            const roll = q.int(10);
            if (roll < 3) {
                parts.push(q.pick(entries).sample(q));
            } else if (roll < 5) {
                parts.push(q.pick(entries).nearMiss(q));
            } else if (roll < 6) {
                parts.push(q.pick(TRICKY));
            } else if (roll < 7) {
                // a true item glued to its neighbours or to a tricky unit
                parts.push(q.pick([q.pick(TRICKY), q.chars(MIXED, 2), '_', '-']) + q.pick(entries).sample(q)
                           + q.pick([q.pick(TRICKY), q.chars(MIXED, 2), '_', '']));
            } else {
                const words = q.between(1, 12);
                for (let w = 0; w < words; w++) parts.push(q.pick(WORDS) + q.pick([' ', ' ', '\n', ', ', '=', ': ', '"']));
            }
            parts.push(q.pick([' ', ' ', '\n', '\n\n', '\t', '; ', '"', '']));
        }
        // some texts end right after a true item, for the patterns that end on `$`
        if (q.int(3) === 0) parts.push(q.pick(entries).sample(q));
        texts.push(parts.join(''));
    }
    return texts;
}

function parseArgs(argv) {
    const args = { rules: 140, seed: 19, out: null, texts: null, count: 60 };
    for (let i = 0; i < argv.length; i++) {
        const a = argv[i];
        const value = () => {
            if (i + 1 >= argv.length) throw new Error(`${a} needs a value`);
            return argv[++i];
        };
        if (a === '--rules') args.rules = Number(value());
        else if (a === '--seed') args.seed = Number(value());
        else if (a === '--out') args.out = value();
        else if (a === '--texts') args.texts = value();
        else if (a === '--count') args.count = Number(value());
        else throw new Error(`unexpected argument ${a}\nusage: policies.js [--rules N] [--seed S] [--out FILE] | --texts DIR [--rules N] [--count C] [--seed S]`);
    }
    if (!Number.isInteger(args.rules) || args.rules < 1) throw new Error('--rules needs a whole number of at least 1');
    return args;
}

function main(argv) {
    const args = parseArgs(argv);
    const entries = policyRules(args.rules, args.seed);
    if (args.texts) {
        fs.mkdirSync(args.texts, { recursive: true });
        plantedTexts(entries, args.count, args.seed).forEach((text, n) => {
            fs.writeFileSync(path.join(args.texts, `planted-${String(n).padStart(3, '0')}.txt`), text, 'utf8');
        });
        return 0;
    }
    const json = JSON.stringify({ rules: entries.map((e) => e.rule), allowlist: [] }, null, 1) + '\n';
    if (args.out) fs.writeFileSync(args.out, json);
    else process.stdout.write(json);
    return 0;
}

module.exports = { policyRules, plantedTexts, randomSource };

if (require.main === module) process.exitCode = main(process.argv.slice(2));
