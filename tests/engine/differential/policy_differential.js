#!/usr/bin/env node
// Differential test of custom rules under load: a policy of generated scanner-shaped rules
// (bench/policies.js) runs through `corvane-scan --format json` over corpus texts and texts with
// planted true items and near-misses, while busy loops keep every core of the machine occupied, and
// every rule's match list (start, end, text of every match) must equal node's RegExp with flags
// "gi" iterated by matchAll.
//
//   node policy_differential.js --scan CORVANE_SCAN [--textgen CORVANE_TEXTGEN] [--rules N]
//       [--seed S] [--planted C] [--rounds R] [--burners B] [--keep DIR]
//
// The corpus texts need --textgen; without it only the planted texts run. Four long corpus texts
// also come with true items planted about every 2000 units. --rounds (default 3) runs the scan that
// many times, each a fresh corvane-scan process whose kept detector scans every text as many times
// as the round's number (so later rounds compare a scan after the first); each is compared.
// --burners defaults to the cores this process may run on; 0 runs without load. --keep writes the
// policy and texts into DIR and keeps them. On a mismatch it prints the rule's index, pattern and
// the spans that differ, and fails.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const { policyRules, plantedTexts, randomSource } = require('../../../bench/policies.js');

// Corpus texts: the realistic ones whose node reference stays cheap. The one-line hex text makes
// node's lookahead rules quadratic, so only its start is taken.
const CORPUS = [
    ['prose_50k'], ['prose'], ['source_cpp'], ['source_js'], ['server_log'], ['tsv_numbers'], ['base64_lines'],
    ['address_book'], ['cjk_emoji'], ['mixed_secrets'], ['hex_line', 20000],
];

function parseArgs(argv) {
    const args = { scan: null, textgen: null, rules: 140, seed: 19, planted: 80, rounds: 3,
        burners: os.availableParallelism ? os.availableParallelism() : os.cpus().length, keep: null };
    for (let i = 0; i < argv.length; i++) {
        const a = argv[i];
        const value = () => {
            if (i + 1 >= argv.length) throw new Error(`${a} needs a value`);
            return argv[++i];
        };
        if (a === '--scan') args.scan = value();
        else if (a === '--textgen') args.textgen = value();
        else if (a === '--rules') args.rules = Number(value());
        else if (a === '--seed') args.seed = Number(value());
        else if (a === '--planted') args.planted = Number(value());
        else if (a === '--rounds') args.rounds = Number(value());
        else if (a === '--burners') args.burners = Number(value());
        else if (a === '--keep') args.keep = value();
        else throw new Error(`unexpected argument ${a}`);
    }
    if (!args.scan) throw new Error('usage: policy_differential.js --scan CORVANE_SCAN [--textgen CORVANE_TEXTGEN] ...');
    return args;
}

// Busy loops, one process each. Each one also watches for this process and ends when it is gone,
// so a test killed from outside leaves none behind.
function startBurners(count) {
    const code = `const parent = ${process.pid};
        for (;;) {
            for (let i = 0; i < 5e7; i++) {}
            try { process.kill(parent, 0); } catch (e) { process.exit(0); }
        }`;
    const burners = [];
    for (let i = 0; i < count; i++) burners.push(childProcess.spawn(process.execPath, ['-e', code], { stdio: 'ignore' }));
    return burners;
}

function stopBurners(burners) {
    for (const b of burners) {
        if (b.exitCode === null && b.signalCode === null) b.kill('SIGKILL');
    }
}

// Corpus texts that also come with true items planted into them: long texts where the rules find
// something, so that a rule losing its matches on a long text shows.
const PLANTED_CORPUS = ['prose', 'source_js', 'server_log', 'cjk_emoji'];

// `text` with a true item of a random rule after a space or line break about every `every` units.
function plantInto(text, entries, seed, every) {
    const q = randomSource(seed);
    const parts = [];
    let from = 0;
    for (;;) {
        let at = from + q.between(every >> 1, every + (every >> 1));
        while (at < text.length && text[at] !== ' ' && text[at] !== '\n') at++;
        if (at >= text.length) break;
        parts.push(text.slice(from, at + 1), q.pick(entries).sample(q), q.pick([' ', '\n', '"', '; ']));
        from = at + 1;
    }
    parts.push(text.slice(from));
    return parts.join('');
}

function writeTexts(dir, args, entries) {
    const files = [];
    const write = (name, text) => {
        const file = path.join(dir, `${name}.txt`);
        fs.writeFileSync(file, text, 'utf8');
        files.push(file);
    };
    if (args.textgen) {
        for (const [name, units] of CORPUS) {
            const text = childProcess.execFileSync(args.textgen, [name], { maxBuffer: 64 << 20 }).toString('utf8');
            write(name, units ? text.slice(0, units) : text);
            if (PLANTED_CORPUS.includes(name)) write(`${name}+planted`, plantInto(text, entries, args.seed, 2000));
        }
    }
    plantedTexts(entries, args.planted, args.seed).forEach((text, n) => write(`planted-${String(n).padStart(3, '0')}`, text));
    return files;
}

// node's matches of every rule on a text: [[{start, end, text}]] by rule index.
function reference(regexps, text) {
    return regexps.map((re) => {
        const out = [];
        for (const m of text.matchAll(re)) out.push({ start: m.index, end: m.index + m[0].length, text: m[0] });
        return out;
    });
}

const key = (m) => `${m.start}:${m.end}:${m.text}`;

// corvane-scan writes a detection for every custom rule that matched, in rule order, without the
// rule's index. The detections are matched to the rules by the order-keeping assignment that shares
// the most matches with node's lists; a rule whose list differs from its detection's (or that has
// no detection) is a mismatch.
function assign(nodeLists, detections) {
    const n = nodeLists.length;
    const m = detections.length;
    const sets = nodeLists.map((list) => new Set(list.map(key)));
    const score = (i, k) => detections[k].matches.reduce((s, x) => s + (sets[i].has(key(x)) ? 1 : 0), 0);
    const NONE = -1e9;
    const dp = Array.from({ length: n + 1 }, () => new Float64Array(m + 1).fill(NONE));
    for (let i = 0; i <= n; i++) dp[i][0] = 0;
    for (let i = 1; i <= n; i++) {
        for (let k = 1; k <= Math.min(i, m); k++) {
            dp[i][k] = Math.max(dp[i - 1][k], dp[i - 1][k - 1] + score(i - 1, k - 1));
        }
    }
    const ruleOf = new Array(m);
    let i = n;
    let k = m;
    while (k > 0) {
        if (i > k && dp[i][k] === dp[i - 1][k]) {
            i--;
        } else {
            ruleOf[k - 1] = i - 1;
            i--;
            k--;
        }
    }
    const assigned = new Array(n).fill(null);
    ruleOf.forEach((rule, det) => { assigned[rule] = detections[det].matches; });
    return assigned;
}

const show = (m) => `[${m.start},${m.end}) ${JSON.stringify(m.text.length > 80 ? m.text.slice(0, 77) + '...' : m.text)}`;

function compare(file, text, rules, nodeLists, result) {
    const problems = [];
    if (result.detections.some((d) => d.category !== 'CUSTOM')) problems.push(`${file}: a detection outside CUSTOM`);
    const assigned = assign(nodeLists, result.detections);
    nodeLists.forEach((expected, index) => {
        const actual = assigned[index] || [];
        const same = expected.length === actual.length
            && expected.every((m, j) => m.start === actual[j].start && m.end === actual[j].end && m.text === actual[j].text);
        if (same) return;
        const ours = new Set(actual.map(key));
        const theirs = new Set(expected.map(key));
        const missing = expected.filter((m) => !ours.has(key(m)));
        const extra = actual.filter((m) => !theirs.has(key(m)));
        const lines = [`rule ${index} ${rules[index].shape} /${rules[index].rule.pattern}/gi on ${path.basename(file)} `
            + `(${text.length} units): node ${expected.length} matches, ours ${actual.length}`];
        for (const m of missing.slice(0, 8)) lines.push(`    missing ${show(m)}`);
        if (missing.length > 8) lines.push(`    ... ${missing.length - 8} more missing`);
        for (const m of extra.slice(0, 8)) lines.push(`    extra   ${show(m)}`);
        if (extra.length > 8) lines.push(`    ... ${extra.length - 8} more extra`);
        if (missing.length === 0 && extra.length === 0) lines.push('    same matches in another order');
        problems.push({ index, file: path.basename(file), text: lines.join('\n') });
    });
    return problems;
}

function runScan(scan, policyFile, files, repeat) {
    return new Promise((resolve, reject) => {
        const child = childProcess.spawn(scan, ['--policy', policyFile, '--format', 'json', '--repeat', String(repeat), ...files],
            { stdio: ['ignore', 'pipe', 'pipe'] });
        const out = [];
        const err = [];
        child.stdout.on('data', (d) => out.push(d));
        child.stderr.on('data', (d) => err.push(d));
        child.on('error', reject);
        child.on('close', (code, signal) => {
            // exit 0 or 1: nothing or something detected
            if (signal || (code !== 0 && code !== 1)) {
                reject(new Error(`corvane-scan ended with ${signal || code}: ${Buffer.concat(err).toString()}`));
                return;
            }
            resolve(Buffer.concat(out).toString('utf8'));
        });
    });
}

async function main() {
    const args = parseArgs(process.argv.slice(2));
    const dir = args.keep || fs.mkdtempSync(path.join(os.tmpdir(), 'policy-differential-'));
    fs.mkdirSync(dir, { recursive: true });
    const began = Date.now();
    let burners = [];
    const cleanUp = () => {
        stopBurners(burners);
        if (!args.keep) fs.rmSync(dir, { recursive: true, force: true });
    };
    for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
        process.on(signal, () => {
            cleanUp();
            process.exit(2);
        });
    }
    try {
        const rules = policyRules(args.rules, args.seed);
        const policyFile = path.join(dir, 'policy.json');
        fs.writeFileSync(policyFile, JSON.stringify({ rules: rules.map((e) => e.rule), allowlist: [] }));
        const files = writeTexts(dir, args, rules);
        const decoder = new TextDecoder('utf-8', { ignoreBOM: true });
        const texts = files.map((f) => decoder.decode(fs.readFileSync(f)));
        const regexps = rules.map((e) => new RegExp(e.rule.pattern, 'gi'));

        burners = startBurners(args.burners);
        const problems = [];
        let expected = 0;
        for (let round = 0; round < args.rounds; round++) {
            // The scan runs while node computes the reference (the first round) beside it.
            const scanned = runScan(args.scan, policyFile, files, round + 1);
            if (round === 0) texts.forEach((text, n) => { texts[n] = { text, lists: reference(regexps, text) }; });
            const lines = (await scanned).split('\n').filter(Boolean).map((l) => JSON.parse(l));
            if (lines.length !== files.length) throw new Error(`corvane-scan gave ${lines.length} results for ${files.length} texts`);
            lines.forEach((result, n) => {
                if (result.path !== files[n]) throw new Error(`result ${n} is for ${result.path}, not ${files[n]}`);
                for (const p of compare(files[n], texts[n].text, rules, texts[n].lists, result)) {
                    problems.push(typeof p === 'string' ? { index: -1, file: '', text: p, round } : { ...p, round });
                }
            });
            if (round === 0) expected = texts.reduce((s, t) => s + t.lists.reduce((a, l) => a + l.length, 0), 0);
        }
        stopBurners(burners);

        const seconds = ((Date.now() - began) / 1000).toFixed(1);
        console.log(`${rules.length} rules, ${files.length} texts, ${args.rounds} rounds beside ${args.burners} busy loops, `
            + `${expected} matches expected per round, ${seconds} s`);
        if (problems.length === 0) {
            console.log('every rule matched as node does');
            return 0;
        }
        // Each rule and text once, with the rounds it failed in; the spans are those of the first.
        const byPair = new Map();
        for (const p of problems) {
            const pair = `${p.index} ${p.file}`;
            if (!byPair.has(pair)) byPair.set(pair, { ...p, rounds: [] });
            byPair.get(pair).rounds.push(p.round);
        }
        for (const p of byPair.values()) console.log(`rounds ${p.rounds.join(',')}: ${p.text}`);
        const byRule = new Map();
        for (const p of byPair.values()) {
            if (!byRule.has(p.index)) byRule.set(p.index, []);
            byRule.get(p.index).push(`${p.file}(${p.rounds.join(',')})`);
        }
        console.log(`\n${problems.length} mismatches in ${args.rounds} rounds, ${byRule.size} rules; by rule, text(rounds):`);
        for (const [index, where] of [...byRule].sort((a, b) => a[0] - b[0])) {
            const shape = index >= 0 ? rules[index].shape : '-';
            console.log(`  rule ${index} ${shape}: ${where.join(' ')}`);
        }
        return 1;
    } finally {
        cleanUp();
    }
}

main().then((code) => { process.exitCode = code; }, (e) => {
    console.error(`policy_differential: ${e.stack || e}`);
    process.exitCode = 2;
});
