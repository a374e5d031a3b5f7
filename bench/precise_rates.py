#!/usr/bin/env python3
"""Precise Detection measured: benign texts of this machine and generated true items, off and on.

    bench/precise_rates.py [-b BUILD_DIR] [--per-source N] [--items N] [--seed S] [--exclude FILE]

Benign texts are collected when the script runs (nothing of them is kept): documentation
(/usr/share/doc, changelogs decompressed), C and C++ headers (/usr/include), the common licences,
manual pages (their source, decompressed), logs (/var/log) and configuration (/etc), up to N files
of each source, chosen with the seed, each a text the monitor would scan (UTF-8, no NUL byte, at
most 204800 UTF-16 code units). A file goes to the tuning half or the held-out half by a hash of
its path, so the halves are fixed across runs and machines; --exclude names a file of paths (one a
line) to leave out of the held-out half, e.g. the files looked at while tuning. Both halves are
scanned by corvane-scan under the default rules, without and with --precise, and the script prints
per half the share of texts that raise a notification (overall action BLOCK or SANITIZE) and that
open the review page (any detection), overall and by the row (or added kind) behind them.

True items are generated from the seed: random values of every kind the catalogue and Precise
Detection name, each in a short text of its own. An item is found when matches of its category
cover every code unit of its value. The script prints the share found, off and on, per kind, and
lists the items Precise Detection misses.
"""

import argparse
import base64
import gzip
import hashlib
import json
import os
import random
import string
import subprocess
import sys
import tempfile
from collections import Counter, defaultdict

MAX_UNITS = 204800
SOURCES = [
    ("doc", ["/usr/share/doc"]),
    ("include", ["/usr/include"]),
    ("licences", ["/usr/share/common-licenses"]),
    ("man", ["/usr/share/man"]),
    ("log", ["/var/log"]),
    ("etc", ["/etc"]),
]
NOTIFYING = ("BLOCK", "SANITIZE")


# ---------------------------------------------------------------------------------------------
# Benign texts


def candidate_files(roots):
    paths = []
    for root in roots:
        for directory, _, names in os.walk(root, onerror=lambda error: None):
            for name in names:
                path = os.path.join(directory, name)
                if os.path.isfile(path) and not os.path.islink(path) and os.access(path, os.R_OK):
                    paths.append(path)
    return sorted(paths)


def read_text(path):
    """The bytes the clipboard would hold for the file, or None when it is no text to scan."""
    try:
        with open(path, "rb") as f:
            data = f.read(4 * MAX_UNITS + 1)
        if path.endswith(".gz"):
            data = gzip.decompress(data)
    except (OSError, EOFError, gzip.BadGzipFile, ValueError):
        return None
    if not data or b"\0" in data:
        return None
    units = len(data.decode("utf-8", "replace").encode("utf-16-le")) // 2
    if units > MAX_UNITS:
        return None
    return data


def held_out(source, path):
    return hashlib.sha256(f"{source}:{path}".encode()).digest()[0] % 2 == 1


def collect_benign(per_source, seed, workdir, excluded):
    rng = random.Random(seed)
    texts = []  # (file, source, half)
    for source, roots in SOURCES:
        paths = candidate_files(roots)
        rng.shuffle(paths)
        taken = 0
        for path in paths:
            if taken >= per_source:
                break
            half = "held-out" if held_out(source, path) else "tuning"
            if half == "held-out" and path in excluded:
                continue
            data = read_text(path)
            if data is None:
                continue
            name = os.path.join(workdir, f"benign-{len(texts):05d}.txt")
            with open(name, "wb") as f:
                f.write(data)
            texts.append((name, source, half))
            taken += 1
    return texts


# ---------------------------------------------------------------------------------------------
# True items: (kind, category, text, value) with the value's place in the text found by search

ALNUM = string.ascii_letters + string.digits
UPPER_DIGITS = string.ascii_uppercase + string.digits
BASE64 = ALNUM + "+/"
PASSWORD_UNITS = ALNUM + "!#%&*()-_=+[]{};:,.?/~^$@"


def pick(rng, alphabet, n):
    return "".join(rng.choice(alphabet) for _ in range(n))


def luhn_complete(rng, prefix, length):
    digits = prefix + pick(rng, string.digits, length - len(prefix) - 1)
    for check in string.digits:
        candidate = digits + check
        total = 0
        for i, d in enumerate(reversed(candidate)):
            v = int(d)
            if i % 2 == 1:
                v = v * 2 - 9 if v * 2 > 9 else v * 2
            total += v
        if total % 10 == 0:
            return candidate
    raise AssertionError


def card_number(rng, amex=False, thirteen=True):
    if amex:
        return luhn_complete(rng, rng.choice(["34", "37"]), 15)
    shapes = [("4", 16), ("51", 16), ("55", 16), ("6011", 16), ("65", 16)] + ([("4", 13)] if thirteen else [])
    prefix, length = rng.choice(shapes)
    return luhn_complete(rng, prefix, length)


def grouped(number, separator):
    if len(number) == 15:
        return separator.join([number[:4], number[4:10], number[10:]])
    return separator.join(number[i:i + 4] for i in range(0, 16, 4))


IBAN_LENGTHS = {"DE": 22, "GB": 22, "FR": 27, "ES": 24, "IT": 27, "NL": 18, "BE": 16, "CH": 21, "AT": 20,
                "PL": 28, "SE": 24, "NO": 15, "DK": 18, "FI": 18, "IE": 22, "PT": 25}


def iban(rng, spaced):
    country = rng.choice(sorted(IBAN_LENGTHS))
    bban_length = IBAN_LENGTHS[country] - 4
    letters = 4 if country in ("GB", "NL", "IE") else 0
    bban = pick(rng, string.ascii_uppercase, letters) + pick(rng, string.digits, bban_length - letters)
    numeric = "".join(str(int(c, 36)) for c in bban + country + "00")
    check = f"{98 - int(numeric) % 97:02d}"
    compact = country + check + bban
    return " ".join(compact[i:i + 4] for i in range(0, len(compact), 4)) if spaced else compact


def jwt(rng):
    def part(obj):
        return base64.urlsafe_b64encode(json.dumps(obj).encode()).rstrip(b"=").decode()
    signature = base64.urlsafe_b64encode(bytes(rng.randrange(256) for _ in range(32))).rstrip(b"=").decode()
    return part({"alg": "HS256", "typ": "JWT"}) + "." + part({"sub": pick(rng, ALNUM, 10), "iat": rng.randrange(10**9)}) + "." + signature


def pem(rng, label):
    body = base64.b64encode(bytes(rng.randrange(256) for _ in range(rng.randrange(300, 900)))).decode()
    lines = "\n".join(body[i:i + 64] for i in range(0, len(body), 64))
    return f"-----BEGIN {label}-----\n{lines}\n-----END {label}-----"


def ssn(rng):
    area = rng.choice([a for a in range(1, 900) if a != 666])
    value = f"{area:03d}{rng.randrange(1, 100):02d}{rng.randrange(1, 10000):04d}"
    separator = rng.choice(["-", " ", ""])
    return separator.join([value[:3], value[3:5], value[5:]]) if separator else value


def us_phone(rng):
    area, exchange, line = rng.randrange(200, 1000), rng.randrange(200, 1000), rng.randrange(10000)
    return rng.choice([f"({area}) {exchange}-{line:04d}", f"{area}-{exchange}-{line:04d}",
                       f"{area}.{exchange}.{line:04d}", f"+1 {area} {exchange} {line:04d}"])


def international_phone(rng):
    country = rng.choice(["44", "49", "33", "61", "81", "34", "39"])
    rest = pick(rng, string.digits, rng.randrange(8, 11))
    if rng.random() < 0.5:
        return "+" + country + rest
    return "+" + country + " " + rest[:2] + " " + rest[2:6] + " " + rest[6:]


# (kind, category, the value's generator, the texts before it); an item's text is one of those (or a
# neutral lead-in), the value and a neutral ending.
def true_item_kinds():
    kinds = [
        ("OpenAI key", "SECRET_TOKEN", lambda r: "sk-" + rng_choice(r, ["", "proj-"]) + pick(r, ALNUM, 48)),
        ("Anthropic key", "SECRET_TOKEN", lambda r: "sk-ant-api03-" + pick(r, ALNUM + "-", 93)),
        ("AWS access key ID (AKIA)", "SECRET_TOKEN", lambda r: "AKIA" + pick(r, UPPER_DIGITS, 16)),
        ("AWS secret access key", "SECRET_TOKEN", lambda r: pick(r, BASE64, 40), ["aws_secret_access_key = ", "", "secret key: "]),
        ("GitHub classic token", "SECRET_TOKEN", lambda r: "ghp_" + pick(r, ALNUM, 36)),
        ("GitHub OAuth token", "SECRET_TOKEN", lambda r: "gho_" + pick(r, ALNUM, 36)),
        ("Stripe secret key", "SECRET_TOKEN", lambda r: rng_choice(r, ["sk_live_", "sk_test_"]) + pick(r, ALNUM, 24 + r.randrange(76))),
        ("Slack token", "SECRET_TOKEN", lambda r: "xox" + r.choice("bpars") + "-" + pick(r, string.digits, 12) + "-" + pick(r, string.digits, 12) + "-" + pick(r, ALNUM, 24)),
        ("Google API key", "SECRET_TOKEN", lambda r: "AIza" + pick(r, ALNUM + "_-", 35)),
        ("JSON Web Token", "SECRET_TOKEN", jwt),
        ("Generic API key", "SECRET_TOKEN", lambda r: pick(r, ALNUM, 32), ["api_key=", "ACCESS_TOKEN: ", "apikey = "]),
        ("Bearer token", "SECRET_TOKEN", lambda r: pick(r, ALNUM + "_-", 40), ["Authorization: Bearer "]),
        ("RSA private key", "PRIVATE_KEY", lambda r: pem(r, rng_choice(r, ["RSA PRIVATE KEY", "PRIVATE KEY"]))),
        ("EC private key", "PRIVATE_KEY", lambda r: pem(r, "EC PRIVATE KEY")),
        ("OpenSSH private key", "PRIVATE_KEY", lambda r: pem(r, "OPENSSH PRIVATE KEY")),
        ("PGP private key", "PRIVATE_KEY", lambda r: pem(r, "PGP PRIVATE KEY BLOCK")),
        ("Password assignment", "PASSWORD_MARKER", lambda r: pick(r, PASSWORD_UNITS, 8 + r.randrange(12)), ["password=", "passwd: ", "DB_PASSWORD=", "pwd = "]),
        ("Secret assignment", "PASSWORD_MARKER", lambda r: pick(r, PASSWORD_UNITS, 16 + r.randrange(24)), ["client_secret: ", "secret=", "SECRET_KEY=", "private: "]),
        ("Connection string", "PASSWORD_MARKER", lambda r: rng_choice(r, ["postgres", "mysql", "mongodb", "redis"]) + "://" + pick(r, string.ascii_lowercase, 6) + ":" + pick(r, ALNUM, 14) + "@db" + str(r.randrange(100)) + ".example.com:5432/app"),
        ("Email address", "EMAIL", lambda r: pick(r, string.ascii_lowercase, 6) + "." + pick(r, string.ascii_lowercase, 5) + "@" + pick(r, string.ascii_lowercase, 7) + rng_choice(r, [".com", ".org", ".de"])),
        ("US phone number", "PHONE", us_phone),
        ("International phone number", "PHONE", international_phone),
        ("Street address", "ADDRESS", lambda r: f"{r.randrange(1, 9999)} {rng_choice(r, ['Main', 'Oak', 'Maple', 'Cedar'])} {rng_choice(r, ['Street', 'Avenue', 'Road', 'Lane'])}, {rng_choice(r, ['Springfield', 'Portland', 'Austin'])}, {rng_choice(r, ['IL', 'OR', 'TX'])} {r.randrange(10000, 99999)}"),
        ("ZIP code", "ADDRESS", lambda r: f"{r.randrange(10000, 99999)}" + rng_choice(r, ["", f"-{r.randrange(1000, 9999)}"]), ["ZIP ", ""]),
        ("Social-security number", "ID_NUMBER", ssn, ["SSN ", ""]),
        ("Card number, unbroken", "ID_NUMBER", lambda r: card_number(r, amex=r.random() < 0.2)),
        ("Passport number", "ID_NUMBER", lambda r: pick(r, string.ascii_uppercase, r.randrange(1, 3)) + pick(r, string.digits, r.randrange(6, 10)), ["passport ", ""]),
        ("Bank account number", "FINANCIAL", lambda r: "account " + pick(r, string.digits, r.randrange(8, 18))),
        ("Routing number", "FINANCIAL", lambda r: "routing " + pick(r, string.digits, 9)),
        # What only Precise Detection finds.
        ("Card number in groups", "ID_NUMBER", lambda r: grouped(card_number(r, amex=r.random() < 0.2, thirteen=False), r.choice(" -"))),
        ("AWS access key ID (ASIA, ABIA, ACCA)", "SECRET_TOKEN", lambda r: r.choice(["ASIA", "ABIA", "ACCA"]) + pick(r, UPPER_DIGITS, 16)),
        ("GitHub app and refresh tokens", "SECRET_TOKEN", lambda r: "gh" + r.choice("usr") + "_" + pick(r, ALNUM, 36)),
        ("GitHub fine-grained token", "SECRET_TOKEN", lambda r: "github_pat_" + pick(r, ALNUM, 22) + "_" + pick(r, ALNUM, 59)),
        ("GitLab personal token", "SECRET_TOKEN", lambda r: "glpat-" + pick(r, ALNUM + "_-", 20)),
        ("Slack app token", "SECRET_TOKEN", lambda r: "xapp-1-A" + pick(r, UPPER_DIGITS, 10) + "-" + pick(r, string.digits, 13) + "-" + pick(r, string.hexdigits.lower()[:16], 64)),
        ("Slack webhook", "SECRET_TOKEN", lambda r: "https://hooks.slack.com/services/T" + pick(r, UPPER_DIGITS, 10) + "/B" + pick(r, UPPER_DIGITS, 10) + "/" + pick(r, ALNUM, 24)),
        ("Stripe restricted key", "SECRET_TOKEN", lambda r: rng_choice(r, ["rk_live_", "rk_test_"]) + pick(r, ALNUM, 24 + r.randrange(76))),
        ("npm token", "SECRET_TOKEN", lambda r: "npm_" + pick(r, ALNUM, 36)),
        ("PyPI token", "SECRET_TOKEN", lambda r: "pypi-AgEIcHlwaS5vcmc" + pick(r, ALNUM + "_-", 60 + r.randrange(100))),
        ("IBAN", "FINANCIAL", lambda r: iban(r, spaced=r.random() < 0.5)),
    ]
    return [(k[0], k[1], k[2], k[3] if len(k) > 3 else None) for k in kinds]


def rng_choice(rng, options):
    return rng.choice(options)


def collect_items(per_kind, seed, workdir):
    rng = random.Random(seed + 1)
    items = []  # (file, kind, category, text, value)
    for kind, category, make, context in true_item_kinds():
        for _ in range(per_kind):
            value = make(rng)
            before = rng.choice(context if context is not None else ["", "here it is: ", "use ", "value\t"])
            after = rng.choice(["", "\n", " thanks", ". "])
            text = before + value + after
            name = os.path.join(workdir, f"item-{len(items):05d}.txt")
            with open(name, "w", encoding="utf-8") as f:
                f.write(text)
            items.append((name, kind, category, text, value))
    return items


# ---------------------------------------------------------------------------------------------
# Scanning and counting


def scan(scanner, files, precise):
    results = {}
    for i in range(0, len(files), 300):
        batch = files[i:i + 300]
        command = [scanner, "--format", "json"] + (["--precise"] if precise else []) + ["--"] + batch
        out = subprocess.run(command, capture_output=True, text=True, check=False).stdout
        for line in out.splitlines():
            record = json.loads(line)
            results[record["path"]] = record
    return results


def utf16_offset(text, index):
    return len(text[:index].encode("utf-16-le")) // 2


def covered(record, category, text, value):
    start = utf16_offset(text, text.index(value))
    end = start + len(value.encode("utf-16-le")) // 2
    units = [False] * (end - start)
    for detection in record["detections"]:
        if detection["category"] != category:
            continue
        for match in detection["matches"]:
            for u in range(max(match["start"], start), min(match["end"], end)):
                units[u - start] = True
    return all(units)


def percent(count, total):
    return f"{100.0 * count / total:5.1f} %" if total else "    -"


def report_benign(texts, off, on):
    for half in ("tuning", "held-out"):
        files = [t for t in texts if t[2] == half]
        total = len(files)
        by_source = Counter(t[1] for t in files)
        print(f"\n== Benign texts, {half} half: {total} texts ("
              + ", ".join(f"{s} {n}" for s, n in sorted(by_source.items())) + ")")
        rows = defaultdict(lambda: [0, 0, 0, 0])  # notify off, notify on, review off, review on
        totals = [0, 0, 0, 0]
        for name, _, _ in files:
            for column, results in ((0, off), (1, on)):
                record = results[name]
                if record["overallAction"] in NOTIFYING:
                    totals[column] += 1
                if record["hasDetections"]:
                    totals[column + 2] += 1
                for description in {d["description"] for d in record["detections"] if d["action"] in NOTIFYING}:
                    rows[description][column] += 1
                for description in {d["description"] for d in record["detections"]}:
                    rows[description][column + 2] += 1
        print(f"{'':58} {'notification':>19} {'review page':>19}")
        print(f"{'':58} {'off':>9} {'on':>9} {'off':>9} {'on':>9}")
        print(f"{'all texts':58} " + " ".join(f"{percent(v, total):>9}" for v in totals))
        for description, counts in sorted(rows.items(), key=lambda kv: (-kv[1][0], -kv[1][2], kv[0])):
            print(f"  {description:56} " + " ".join(f"{percent(v, total):>9}" for v in counts))


def report_items(items, off, on):
    print(f"\n== True items: {len(items)} ({len(items) // len(true_item_kinds())} per kind)")
    print(f"{'kind':42} {'found off':>10} {'found on':>10}")
    found = defaultdict(lambda: [0, 0, 0])
    missed = []
    for name, kind, category, text, value in items:
        found[kind][2] += 1
        for column, results in ((0, off), (1, on)):
            if covered(results[name], category, text, value):
                found[kind][column] += 1
            elif column == 1:
                missed.append((kind, text))
    for kind, _, _, _ in true_item_kinds():
        off_count, on_count, total = found[kind]
        print(f"{kind:42} {percent(off_count, total):>10} {percent(on_count, total):>10}")
    all_off = sum(v[0] for v in found.values())
    all_on = sum(v[1] for v in found.values())
    print(f"{'all':42} {percent(all_off, len(items)):>10} {percent(all_on, len(items)):>10}")
    if missed:
        print("\nMissed with Precise Detection on:")
        for kind, text in missed:
            print(f"  {kind}: {text!r}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("-b", "--build", default="build", help="the build directory (default: build)")
    parser.add_argument("--per-source", type=int, default=1000, help="benign texts per source (default: 1000)")
    parser.add_argument("--items", type=int, default=60, help="true items per kind (default: 60)")
    parser.add_argument("--seed", type=int, default=20, help="the seed of every choice (default: 20)")
    parser.add_argument("--exclude", help="a file of paths to leave out of the held-out half")
    args = parser.parse_args()

    scanner = os.path.join(args.build, "bin", "corvane-scan")
    if not os.access(scanner, os.X_OK):
        sys.exit(f"precise_rates: no {scanner}; build it first")
    excluded = set()
    if args.exclude:
        with open(args.exclude, encoding="utf-8") as f:
            excluded = {line.strip() for line in f if line.strip()}

    with tempfile.TemporaryDirectory(prefix="precise-rates-") as workdir:
        texts = collect_benign(args.per_source, args.seed, workdir, excluded)
        items = collect_items(args.items, args.seed, workdir)
        files = [t[0] for t in texts] + [i[0] for i in items]
        off = scan(scanner, files, precise=False)
        on = scan(scanner, files, precise=True)
        report_benign(texts, off, on)
        report_items(items, off, on)


if __name__ == "__main__":
    main()
