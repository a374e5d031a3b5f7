#!/usr/bin/env node
// Reference for corvane-scan's JSON Lines output, written directly on JavaScript's RegExp: the 29
// catalogue rows, the default rules, and the scan, allowlist and sanitize steps as the detector
// defines them. Used by the process tests to compare the real tool against it.
//
//   node reference-scan.js [--policy FILE] FILE...    one JSON line per FILE, like --format json
//   node reference-scan.js --generate DIR COUNT SEED  writes COUNT generated texts into DIR
'use strict';
const fs = require('fs');
const path = require('path');

const ROWS = [
  ['SECRET_TOKEN', 'CRITICAL', 'OPENAI_KEY', 'OpenAI API key detected', /sk-[a-zA-Z0-9_-]{20,}/g],
  ['SECRET_TOKEN', 'CRITICAL', 'ANTHROPIC_KEY', 'Anthropic API key detected', /sk-ant-[a-zA-Z0-9-]{40,}/g],
  ['SECRET_TOKEN', 'CRITICAL', 'AWS_KEY', 'AWS access key ID detected', /AKIA[0-9A-Z]{16}/g],
  ['SECRET_TOKEN', 'CRITICAL', 'AWS_SECRET', 'AWS secret access key detected',
    /(?<![A-Za-z0-9/+])[A-Za-z0-9/+=]{40}(?![A-Za-z0-9/+=])/g],
  ['SECRET_TOKEN', 'CRITICAL', 'GITHUB_TOKEN', 'GitHub personal access token detected', /ghp_[a-zA-Z0-9]{36}/g],
  ['SECRET_TOKEN', 'CRITICAL', 'GITHUB_OAUTH', 'GitHub OAuth access token detected', /gho_[a-zA-Z0-9]{36}/g],
  ['SECRET_TOKEN', 'CRITICAL', 'STRIPE_KEY', 'Stripe API key detected', /(?:sk_live_|sk_test_)[a-zA-Z0-9]{24,}/g],
  ['SECRET_TOKEN', 'CRITICAL', 'SLACK_TOKEN', 'Slack API token detected',
    /xox[baprs]-[0-9]{10,13}-[0-9]{10,13}[a-zA-Z0-9-]*/g],
  ['SECRET_TOKEN', 'HIGH', 'GOOGLE_API_KEY', 'Google API key detected', /AIza[0-9A-Za-z_-]{35}/g],
  ['SECRET_TOKEN', 'HIGH', 'JWT_TOKEN', 'JSON Web Token detected',
    /eyJ[a-zA-Z0-9_-]*\.eyJ[a-zA-Z0-9_-]*\.[a-zA-Z0-9_-]*/g],
  ['SECRET_TOKEN', 'HIGH', 'API_KEY', 'Potential API key detected',
    /(?:api[_-]?key|apikey|access[_-]?token|auth[_-]?token)['":\s]*[=:]\s*['"]?([a-zA-Z0-9_-]{20,})['"]?/gi],
  ['SECRET_TOKEN', 'HIGH', 'BEARER_TOKEN', 'Bearer token detected', /Bearer\s+[a-zA-Z0-9_-]{20,}/gi],
  ['PRIVATE_KEY', 'CRITICAL', 'RSA_PRIVATE_KEY', 'RSA private key detected',
    /-----BEGIN (?:RSA )?PRIVATE KEY-----[\s\S]*?-----END (?:RSA )?PRIVATE KEY-----/g],
  ['PRIVATE_KEY', 'CRITICAL', 'EC_PRIVATE_KEY', 'EC private key detected',
    /-----BEGIN EC PRIVATE KEY-----[\s\S]*?-----END EC PRIVATE KEY-----/g],
  ['PRIVATE_KEY', 'CRITICAL', 'SSH_PRIVATE_KEY', 'OpenSSH private key detected',
    /-----BEGIN OPENSSH PRIVATE KEY-----[\s\S]*?-----END OPENSSH PRIVATE KEY-----/g],
  ['PRIVATE_KEY', 'CRITICAL', 'PGP_PRIVATE_KEY', 'PGP private key block detected',
    /-----BEGIN PGP PRIVATE KEY BLOCK-----[\s\S]*?-----END PGP PRIVATE KEY BLOCK-----/g],
  ['PASSWORD_MARKER', 'HIGH', 'PASSWORD', 'Password value detected',
    /(?:password|passwd|pwd)['":\s]*[=:]\s*['"]?([^\s'"]{4,})['"]?/gi],
  ['PASSWORD_MARKER', 'HIGH', 'SECRET', 'Secret value detected',
    /(?:secret|private)['":\s]*[=:]\s*['"]?([^\s'"]{8,})['"]?/gi],
  ['PASSWORD_MARKER', 'CRITICAL', 'CONNECTION_STRING', 'Database connection string with credentials detected',
    /(?:postgres|mysql|mongodb|redis):\/\/[^:]+:[^@]+@[^\s]+/gi],
  ['EMAIL', 'MEDIUM', 'EMAIL', 'Email address detected', /[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\.[a-zA-Z]{2,}/g],
  ['PHONE', 'MEDIUM', 'PHONE', 'US phone number detected',
    /(?:\+1[-.\s]?)?\(?[2-9]\d{2}\)?[-.\s]?\d{3}[-.\s]?\d{4}/g],
  ['PHONE', 'MEDIUM', 'PHONE', 'International phone number detected', /\+[1-9]\d{1,14}/g],
  ['ADDRESS', 'MEDIUM', 'ADDRESS', 'Street address detected',
    /\d{1,5}\s+[a-zA-Z0-9\s,]+(?:street|st|avenue|ave|road|rd|boulevard|blvd|lane|ln|drive|dr|court|ct|way|place|pl)[\s,]+[a-zA-Z]+[\s,]+[A-Z]{2}\s+\d{5}(?:-\d{4})?/gi],
  ['ADDRESS', 'LOW', 'ZIPCODE', 'ZIP code detected', /\b\d{5}(?:-\d{4})?\b/g],
  ['ID_NUMBER', 'CRITICAL', 'SSN', 'SSN detected', /\b\d{3}[-.\s]?\d{2}[-.\s]?\d{4}\b/g],
  ['ID_NUMBER', 'CRITICAL', 'CREDIT_CARD', 'Credit card number detected',
    /\b(?:4[0-9]{12}(?:[0-9]{3})?|5[1-5][0-9]{14}|3[47][0-9]{13}|6(?:011|5[0-9]{2})[0-9]{12})\b/g],
  ['ID_NUMBER', 'HIGH', 'PASSPORT', 'Passport number pattern detected', /\b[A-Z]{1,2}[0-9]{6,9}\b/g],
  ['FINANCIAL', 'HIGH', 'BANK_ACCOUNT', 'Bank account number pattern detected', /(?:account|acct)[#:\s]*\d{8,17}/gi],
  ['FINANCIAL', 'HIGH', 'ROUTING_NUMBER', 'Bank routing number detected', /(?:routing|aba)[#:\s]*\d{9}/gi],
];

const DEFAULT_RULES = [
  ['SECRET_TOKEN', 'CRITICAL', 'BLOCK'], ['PRIVATE_KEY', 'CRITICAL', 'BLOCK'], ['PASSWORD_MARKER', 'HIGH', 'BLOCK'],
  ['EMAIL', 'LOW', 'ALLOW'], ['PHONE', 'LOW', 'ALLOW'], ['ADDRESS', 'LOW', 'ALLOW'], ['ID_NUMBER', 'HIGH', 'WARN'],
  ['FINANCIAL', 'HIGH', 'BLOCK'],
].map(([category, severity, action]) => ({ category, severity, action, enabled: true }));

const RANK = { LOW: 1, MEDIUM: 2, HIGH: 3, CRITICAL: 4 };

function iterate(re, text) {
  const out = [];
  re.lastIndex = 0;
  let m;
  while ((m = re.exec(text)) !== null) {
    out.push({ text: m[0], start: m.index, end: m.index + m[0].length });
    if (m[0].length === 0) re.lastIndex++;
  }
  return out;
}

function isAllowlisted(allowlist, text) {
  for (const entry of allowlist) {
    if (entry.matchType === 'EXACT' && text === entry.pattern) return true;
    if (entry.matchType === 'CONTAINS' && text.includes(entry.pattern)) return true;
    if (entry.matchType === 'REGEX') {
      let re;
      try { re = new RegExp(entry.pattern, 'i'); } catch (e) { continue; }
      if (re.test(text)) return true;
    }
  }
  return false;
}

// Overlapping spans merge; disjoint spans give exactly the end-to-start replacement.
function sanitize(text, detections) {
  const items = [];
  for (const d of detections) for (const m of d.matches) items.push({ m, i: items.length });
  items.sort((a, b) => a.m.start - b.m.start || b.i - a.i);
  let out = '';
  let cursor = 0;
  for (const { m } of items) {
    if (m.start > cursor) { out += text.slice(cursor, m.start); cursor = m.start; }
    out += m.redactedText;
    cursor = Math.max(cursor, m.end);
  }
  return out + text.slice(cursor);
}

function scan(text, rules, allowlist) {
  const detections = [];
  let rank = 0;
  let action = 'ALLOW';
  const consider = (severity, ruleAction) => {
    const r = RANK[severity];
    if (r !== undefined && r > rank) { rank = r; action = ruleAction; }
  };
  for (const [category, severity, prefix, description, re] of ROWS) {
    const rule = rules.find((r) => r.category === category && r.enabled);
    if (!rule) continue;
    const matches = iterate(re, text)
      .filter((m) => !isAllowlisted(allowlist, m.text))
      .map((m) => ({ ...m, redactedText: `[REDACTED_${prefix}]` }));
    if (matches.length === 0) continue;
    const sev = rule.severity || severity;
    detections.push({ category, severity: sev, action: rule.action, matches, description });
    consider(sev, rule.action);
  }
  for (const rule of rules) {
    if (!rule.enabled || !rule.pattern) continue;
    let re;
    try { re = new RegExp(rule.pattern, 'gi'); } catch (e) { continue; }
    const matches = iterate(re, text)
      .filter((m) => !isAllowlisted(allowlist, m.text))
      .map((m) => ({ ...m, redactedText: `[REDACTED_${rule.category}]` }));
    if (matches.length === 0) continue;
    const sev = rule.severity || 'HIGH';
    detections.push({ category: rule.category, severity: sev, action: rule.action, matches,
      description: `Custom pattern match for ${rule.category}` });
    consider(sev, rule.action);
  }
  const result = { hasDetections: detections.length > 0, overallAction: detections.length ? action : 'ALLOW',
    detections: detections.map((d) => ({ category: d.category, severity: d.severity, action: d.action,
      matches: d.matches.map((m) => ({ text: m.text, start: m.start, end: m.end, redactedText: m.redactedText })),
      description: d.description })) };
  if (result.hasDetections) result.sanitizedText = sanitize(text, detections);
  return result;
}

// Only well-typed policies are compared; the tool's readings of ill-typed members are its own.
function loadPolicy(file) {
  const policy = JSON.parse(fs.readFileSync(file, 'utf8'));
  const rules = Array.isArray(policy.rules) ? policy.rules.filter((r) => r && typeof r === 'object') : DEFAULT_RULES;
  const allowlist = Array.isArray(policy.allowlist)
    ? policy.allowlist.filter((e) => e && typeof e === 'object' && typeof e.pattern === 'string') : [];
  return { rules, allowlist };
}

// ---- generated texts -------------------------------------------------------------------------

function generate(dir, count, seed) {
  let state = seed >>> 0 || 1;
  const random = (n) => { state = (Math.imul(state, 1103515245) + 12345) >>> 0; return (state >>> 8) % n; };
  const pick = (list) => list[random(list.length)];
  const chars = (alphabet, n) => { let s = ''; for (let i = 0; i < n; i++) s += alphabet[random(alphabet.length)]; return s; };
  const ALNUM = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789';
  const DIGITS = '0123456789';
  const pieces = [
    () => 'sk-' + chars(ALNUM + '_-', 18 + random(10)),
    () => 'sk-ant-api03-' + chars(ALNUM + '-', 38 + random(8)),
    () => 'AKIA' + chars('ABCDEFGHIJKLMNOPQRSTUVWXYZ234567', 15 + random(3)),
    () => chars(ALNUM + '/+=', 39 + random(3)),
    () => pick(['ghp_', 'gho_', 'ghx_']) + chars(ALNUM, 35 + random(3)),
    () => pick(['sk_live_', 'sk_test_']) + chars(ALNUM, 22 + random(5)),
    () => 'xox' + pick('bapsrq') + '-' + chars(DIGITS, 9 + random(5)) + '-' + chars(DIGITS, 10 + random(4)) + chars(ALNUM, random(5)),
    () => pick(['AIza', 'AIZA']) + chars(ALNUM + '_-', 34 + random(3)),
    () => 'eyJ' + chars(ALNUM, random(12)) + '.eyJ' + chars(ALNUM, random(12)) + '.' + chars(ALNUM + '_-', random(12)),
    () => pick(['api_key', 'API-KEY', 'apikey', 'access_token', 'Auth-Token']) + pick(['=', ': ', '":"', ' = "']) + chars(ALNUM, 18 + random(6)) + pick(['"', '', "'"]),
    () => pick(['Bearer ', 'bearer\t', 'BEARER  ']) + chars(ALNUM + '_-.', 15 + random(15)),
    () => '-----BEGIN ' + pick(['', 'RSA ', 'EC ', 'OPENSSH ', 'DSA ', 'ENCRYPTED ']) + 'PRIVATE KEY-----\n' + chars(ALNUM, 20) + '\n' + (random(3) ? '-----END ' + pick(['', 'RSA ', 'EC ', 'OPENSSH ']) + 'PRIVATE KEY-----' : ''),
    () => '-----BEGIN PGP PRIVATE KEY BLOCK-----\n\n' + chars(ALNUM, 30) + '\n-----END PGP PRIVATE KEY BLOCK-----',
    () => pick(['password', 'PASSWD', 'pwd', 'secret', 'Private', 'client_secret']) + pick(['=', ': ', '":"', ' := ', ' ']) + pick(['"', "'", '']) + chars(ALNUM + '!#$', 2 + random(10)),
    () => pick(['postgres', 'postgresql', 'mysql', 'MongoDB', 'redis']) + '://' + chars(ALNUM, 4) + pick([':', '']) + chars(ALNUM, 5) + pick(['@', ' ']) + chars(ALNUM, 6) + '.internal:5432/db',
    () => chars(ALNUM + '._%+-', 1 + random(8)) + '@' + chars(ALNUM + '.-', 1 + random(8)) + '.' + chars('abcdefgh', 1 + random(3)),
    () => pick(['', '+1', '+1 ', '+1-']) + pick(['(', '']) + chars('123456789', 1) + chars(DIGITS, 2) + pick([')', '', ') ']) + pick(['-', '.', ' ', '']) + chars(DIGITS, 3) + pick(['-', '.', ' ', '']) + chars(DIGITS, 4),
    () => '+' + chars(DIGITS, 1 + random(16)),
    () => chars(DIGITS, 1 + random(5)) + ' ' + pick(['Main', 'Oak Hill', 'elm, 2nd']) + ' ' + pick(['Street', 'st', 'Ave', 'Road', 'Blvd', 'lane', 'Way', 'pl']) + pick([', ', ' ']) + pick(['Springfield', 'Dover']) + pick([', ', ' ']) + pick(['IL', 'de', 'Ny']) + ' ' + chars(DIGITS, 5) + pick(['', '-' + chars(DIGITS, 4)]),
    () => chars(DIGITS, 3 + random(15)),
    () => chars(DIGITS, 3) + pick(['-', '.', ' ', '', '\u00a0']) + chars(DIGITS, 2) + pick(['-', '.', ' ', '']) + chars(DIGITS, 4),
    () => pick(['4', '51', '55', '34', '37', '6011', '65', '56']) + chars(DIGITS, 11 + random(6)),
    () => chars('ABCDEFGHIJKLMNOPQRSTUVWXYZab', 1 + random(3)) + chars(DIGITS, 5 + random(6)),
    () => pick(['account', 'Acct', 'ACCOUNT#', 'routing', 'ABA', 'subrouting']) + pick(['', ' ', ': ', '#', ':\t']) + chars(DIGITS, 7 + random(12)),
  ];
  const fillers = [
    () => chars('abcdefghijklmnopqrstuvwxyz', 1 + random(8)),
    () => pick([' ', '  ', '\n', '\r\n', '\t', ', ', '. ', ': ', '=', '/', '+', '"', "'", '-', '_', '(', ')', '#']),
    () => pick(['caf\u00e9', '\u00fcber', '\u65e5\u672c\u8a9e', '\u4e2d\u6587', '\ud83d\ude00', '\ud83d\udd12', '\u2028', '\ufeff', '\u00a0', '\u3000', '\u017f', '\u212a']),
    () => chars(ALNUM, 1 + random(6)),
  ];
  fs.mkdirSync(dir, { recursive: true });
  const names = [];
  for (let n = 0; n < count; n++) {
    let text = '';
    const parts = 1 + random(40);
    for (let p = 0; p < parts; p++) text += random(3) === 0 ? pick(pieces)() : pick(fillers)();
    const name = path.join(dir, `generated-${String(n).padStart(3, '0')}.txt`);
    fs.writeFileSync(name, Buffer.from(text, 'utf8'));
    names.push(name);
  }
  return names;
}

function main(argv) {
  if (argv[0] === '--generate') {
    generate(argv[1], Number(argv[2]), Number(argv[3]));
    return 0;
  }
  let policy = { rules: DEFAULT_RULES, allowlist: [] };
  const files = [];
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--policy') policy = loadPolicy(argv[++i]);
    else files.push(argv[i]);
  }
  const decoder = new TextDecoder('utf-8', { ignoreBOM: true });
  let out = '';
  for (const file of files) {
    const text = decoder.decode(fs.readFileSync(file));
    out += JSON.stringify({ path: file, ...scan(text, policy.rules, policy.allowlist) }) + '\n';
  }
  process.stdout.write(out);
  return 0;
}

process.exitCode = main(process.argv.slice(2));
