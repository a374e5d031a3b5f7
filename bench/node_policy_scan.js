#!/usr/bin/env node
// Times node's RegExp over texts with a policy's custom rules: every enabled rule with a pattern
// compiled once with flags "gi" and iterated with matchAll, the way the detector reads a CUSTOM
// rule. The compiled expressions are kept for all texts and runs, like corvane-scan's detector.
//
//   node node_policy_scan.js --policy POLICY.json [--repeat N] [--budget-ms MS] [--per-rule] FILE...
//
// FILE is UTF-8. For every FILE it runs all rules N times, stopping early once MS milliseconds have
// been spent on that file (at least one run), and prints
//   path <TAB> units <TAB> median_us <TAB> max_us <TAB> runs <TAB> matches <TAB> cpu_median_us
// With --per-rule it then prints "rule <TAB> INDEX <TAB> us <TAB> matches" for every rule that
// matched or took at least a millisecond (INDEX counts the policy's rules from 0; the time is the
// rule's fastest over the runs). A pattern node rejects is named once on stderr and left out.
'use strict';

const fs = require('fs');

function parseArgs(argv) {
    const args = { policy: null, repeat: 11, budgetMs: 10000, perRule: false, files: [] };
    for (let i = 0; i < argv.length; i++) {
        const a = argv[i];
        if (a === '--policy') args.policy = argv[++i];
        else if (a === '--repeat') args.repeat = Number(argv[++i]);
        else if (a === '--budget-ms') args.budgetMs = Number(argv[++i]);
        else if (a === '--per-rule') args.perRule = true;
        else args.files.push(a);
    }
    if (!args.policy || args.files.length === 0) {
        throw new Error('usage: node_policy_scan.js --policy POLICY.json [--repeat N] [--budget-ms MS] [--per-rule] FILE...');
    }
    return args;
}

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    const mid = sorted.length >> 1;
    return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// The policy's custom patterns as [{index, re}], in rule order.
function compilePolicy(file) {
    const policy = JSON.parse(fs.readFileSync(file, 'utf8'));
    const rules = Array.isArray(policy.rules) ? policy.rules : [];
    const patterns = [];
    rules.forEach((rule, index) => {
        if (!rule || !rule.enabled || typeof rule.pattern !== 'string' || rule.pattern === '') return;
        try {
            patterns.push({ index, re: new RegExp(rule.pattern, 'gi') });
        } catch (e) {
            process.stderr.write(`node_policy_scan: rule ${index} does not compile: ${e.message}\n`);
        }
    });
    return patterns;
}

function main() {
    const args = parseArgs(process.argv.slice(2));
    const patterns = compilePolicy(args.policy);
    const decoder = new TextDecoder('utf-8', { ignoreBOM: true });
    let out = '';
    for (const file of args.files) {
        const text = decoder.decode(fs.readFileSync(file));
        const times = [];
        const cpuTimes = [];
        let matches = 0;
        const perRule = patterns.map(() => ({ us: Infinity, count: 0 }));
        const started = process.hrtime.bigint();
        while (times.length < args.repeat) {
            const cpuBegin = process.cpuUsage();
            const begin = process.hrtime.bigint();
            matches = 0;
            patterns.forEach(({ re }, i) => {
                const ruleBegin = process.hrtime.bigint();
                let count = 0;
                for (const m of text.matchAll(re)) count += m.length > 0 ? 1 : 0;
                matches += count;
                const us = Number(process.hrtime.bigint() - ruleBegin) / 1000;
                perRule[i] = { us: Math.min(perRule[i].us, us), count };
            });
            const end = process.hrtime.bigint();
            times.push(Number(end - begin) / 1000);
            const cpu = process.cpuUsage(cpuBegin);
            cpuTimes.push(cpu.user + cpu.system);
            if (Number(end - started) / 1e6 > args.budgetMs) break;
        }
        out += [file, text.length, median(times).toFixed(1), Math.max(...times).toFixed(1), times.length, matches,
            median(cpuTimes).toFixed(1)].join('\t') + '\n';
        if (args.perRule) {
            perRule.forEach(({ us, count }, i) => {
                if (count > 0 || us >= 1000) out += ['rule', patterns[i].index, us.toFixed(1), count].join('\t') + '\n';
            });
        }
    }
    process.stdout.write(out);
}

main();
