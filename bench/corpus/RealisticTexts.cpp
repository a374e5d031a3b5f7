// Realistic texts: what users copy (prose, code, logs, tables, hashes, a text with secrets).

#include "bench/corpus/TextPieces.h"

#include <cstdio>

namespace corvane::bench::corpus {

namespace {

std::u16string prose(size_t length)
{
    Random random(0x5EED0001);
    TextBuilder text(length);
    while (!text.full())
        addParagraph(text, random);
    return text.finish();
}

std::u16string makeProse()
{
    return prose(FULL);
}

std::u16string makeProse50k()
{
    return prose(TextCorpus::SHORT_TEXT_UNITS);
}

// clang-format off
constexpr auto IDENTIFIERS = std::to_array<std::string_view>({
    "buffer", "count", "index", "result", "value", "node", "parent", "child", "offset", "length", "config",
    "handler", "request", "response", "session", "token", "cache", "entry", "stream", "options",
});
// clang-format on

// clang-format off
constexpr auto TYPES = std::to_array<std::string_view>({
    "int", "size_t", "std::string", "std::vector<int>", "double", "bool", "uint32_t", "Node*", "const Entry&",
    "std::u16string_view",
});
// clang-format on

std::string identifier(Random& random)
{
    std::string id(random.pick(IDENTIFIERS));
    if (random.percent(40)) {
        std::string second(random.pick(IDENTIFIERS));
        second[0] = static_cast<char>(second[0] - 32);
        id += second;
    }
    return id;
}

std::u16string makeSourceCpp()
{
    Random random(0x5EED0002);
    TextBuilder text(FULL);
    text.add("// Copyright 2024 The Authors. All rights reserved.\n#include <algorithm>\n#include <string>\n"
             "#include <vector>\n\nnamespace app {\n\n");
    while (!text.full()) {
        const std::string fn = identifier(random);
        text.add("// Returns the ")
            .add(random.pick(WORDS))
            .add(" ")
            .add(fn)
            .add(" of the ")
            .add(random.pick(WORDS))
            .add(" table, or -1 when it is missing.\n");
        text.add(random.pick(TYPES))
            .add(" ")
            .add(fn)
            .add("(")
            .add(random.pick(TYPES))
            .add(" ")
            .add(identifier(random))
            .add(", int ")
            .add(identifier(random))
            .add(")\n{\n");
        const uint32_t lines = random.between(3, 12);
        for (uint32_t i = 0; i < lines; ++i) {
            switch (random.below(6)) {
            case 0:
                text.add("    auto ")
                    .add(identifier(random))
                    .add(" = ")
                    .add(identifier(random))
                    .add(".find(\"")
                    .add(random.pick(WORDS))
                    .add("\");\n");
                break;
            case 1:
                text.add("    if (")
                    .add(identifier(random))
                    .add(" > ")
                    .addNumber(random.below(4096))
                    .add(")\n        return ")
                    .add(identifier(random))
                    .add(" * ")
                    .addNumber(random.between(2, 64))
                    .add(";\n");
                break;
            case 2:
                text.add("    for (size_t i = 0; i < ")
                    .add(identifier(random))
                    .add(".size(); ++i)\n        ")
                    .add(identifier(random))
                    .add("[i] += 0x")
                    .addRun(HEX, 4, random)
                    .add(";\n");
                break;
            case 3:
                text.add("    // TODO(")
                    .add(random.pick(NAMES))
                    .add("): ")
                    .add(random.pick(WORDS))
                    .add(" ")
                    .add(random.pick(WORDS))
                    .add(" before release.\n");
                break;
            case 4:
                text.add("    std::sort(")
                    .add(identifier(random))
                    .add(".begin(), ")
                    .add(identifier(random))
                    .add(".end());\n");
                break;
            default:
                text.add("    ")
                    .add(identifier(random))
                    .add(" = std::max(")
                    .add(identifier(random))
                    .add(", ")
                    .addNumber(random.below(100000))
                    .add(");\n");
                break;
            }
        }
        text.add("    return ").add(identifier(random)).add(";\n}\n\n");
    }
    return text.finish();
}

std::u16string makeSourceJs()
{
    Random random(0x5EED0003);
    TextBuilder text(FULL);
    text.add("'use strict';\n\nconst express = require('express');\nconst { promisify } = require('util');\n\n");
    while (!text.full()) {
        const std::string fn = identifier(random);
        text.add("/**\n * Loads the ")
            .add(random.pick(WORDS))
            .add(" ")
            .add(fn)
            .add(".\n * @param {string} ")
            .add(identifier(random))
            .add("\n */\nasync function ")
            .add(fn)
            .add("(")
            .add(identifier(random))
            .add(", ")
            .add(identifier(random))
            .add(" = {}) {\n");
        const uint32_t lines = random.between(3, 10);
        for (uint32_t i = 0; i < lines; ++i) {
            switch (random.below(6)) {
            case 0:
                text.add("  const ")
                    .add(identifier(random))
                    .add(" = await fetch(`${BASE_URL}/api/v")
                    .addNumber(random.between(1, 3))
                    .add("/")
                    .add(random.pick(WORDS))
                    .add("s/${id}`);\n");
                break;
            case 1:
                text.add("  if (!")
                    .add(identifier(random))
                    .add(") throw new Error('")
                    .add(random.pick(WORDS))
                    .add(" ")
                    .add(random.pick(WORDS))
                    .add(" missing');\n");
                break;
            case 2:
                text.add("  const { ")
                    .add(identifier(random))
                    .add(", ")
                    .add(identifier(random))
                    .add(" } = ")
                    .add(identifier(random))
                    .add(";\n");
                break;
            case 3:
                text.add("  ")
                    .add(identifier(random))
                    .add(".map((x) => x * ")
                    .addNumber(random.between(2, 99))
                    .add(").filter(Boolean);\n");
                break;
            case 4:
                text.add("  // ")
                    .add(random.pick(WORDS))
                    .add(" ")
                    .add(random.pick(WORDS))
                    .add(" ")
                    .add(random.pick(WORDS))
                    .add("\n");
                break;
            default:
                text.add("  return { status: ")
                    .addNumber(random.pick(std::array<uint32_t, 4> { 200, 201, 404, 500 }))
                    .add(", body: JSON.stringify(")
                    .add(identifier(random))
                    .add(") };\n");
                break;
            }
        }
        text.add("}\n\nmodule.exports.").add(fn).add(" = ").add(fn).add(";\n\n");
    }
    return text.finish();
}

void addUuid(TextBuilder& text, Random& random)
{
    text.addRun(HEX, 8, random)
        .add("-")
        .addRun(HEX, 4, random)
        .add("-4")
        .addRun(HEX, 3, random)
        .add("-a")
        .addRun(HEX, 3, random)
        .add("-")
        .addRun(HEX, 12, random);
}

void addEmail(TextBuilder& text, Random& random)
{
    std::string user(random.pick(NAMES));
    user[0] = static_cast<char>(user[0] + 32);
    text.add(user)
        .add(".")
        .add(random.pick(SURNAMES))
        .add("@")
        .add(
            random.pick(std::array<std::string_view, 4> { "example.com", "mail.example.org", "corp.test", "acme.io" }));
}

std::u16string makeServerLog()
{
    Random random(0x5EED0004);
    TextBuilder text(FULL);
    uint32_t second = 0;
    while (!text.full()) {
        second += random.between(0, 3);
        char stamp[64];
        std::snprintf(stamp, sizeof stamp, "2024-03-%02u %02u:%02u:%02u.%03u", 14 + second / 86400 % 10,
                      second / 3600 % 24, second / 60 % 60, second % 60, random.below(1000));
        text.add(stamp).add(" ");
        const uint32_t kind = random.below(10);
        text.add(kind == 0      ? "ERROR"
                     : kind < 3 ? "WARN "
                                : "INFO ")
            .add(" [worker-")
            .addNumber(random.below(8))
            .add("] ");
        text.addNumber(random.between(10, 223))
            .add(".")
            .addNumber(random.below(256))
            .add(".")
            .addNumber(random.below(256))
            .add(".")
            .addNumber(random.between(1, 254))
            .add(" ");
        if (random.percent(60))
            addEmail(text, random);
        else
            text.add("-");
        text.add(" \"")
            .add(random.pick(std::array<std::string_view, 4> { "GET", "POST", "PUT", "DELETE" }))
            .add(" /api/v2/")
            .add(random.pick(WORDS))
            .add("s/");
        addUuid(text, random);
        text.add(" HTTP/1.1\" ")
            .addNumber(random.pick(std::array<uint32_t, 6> { 200, 200, 201, 304, 404, 500 }))
            .add(" ")
            .addNumber(random.below(65536))
            .add(" ")
            .addNumber(random.between(1, 2500))
            .add("ms request_id=");
        addUuid(text, random);
        if (kind == 0)
            text.add(" error=\"connection reset by peer after ").addNumber(random.below(30000)).add(" bytes\"");
        text.add("\n");
    }
    return text.finish();
}

std::u16string makeTsvNumbers()
{
    Random random(0x5EED0005);
    TextBuilder text(FULL);
    addTsvRows(text, random);
    return text.finish();
}

std::u16string makeHexLine()
{
    Random random(0x5EED0006);
    TextBuilder text(FULL);
    text.addRun(HEX, FULL, random);
    return text.finish();
}

std::u16string makeBase64Lines()
{
    Random random(0x5EED0007);
    TextBuilder text(FULL);
    text.add("Content-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n\n");
    while (!text.full())
        text.addRun(BASE64, 76, random).add("\n");
    return text.finish();
}

std::u16string makeAddressBook()
{
    Random random(0x5EED0008);
    TextBuilder text(FULL);
    while (!text.full()) {
        text.add(random.pick(NAMES)).add(" ").add(random.pick(SURNAMES)).add("\n");
        text.addNumber(random.between(1, 19999))
            .add(" ")
            .add(random.pick(STREETS))
            .add(" ")
            .add(random.pick(SUFFIXES))
            .add("\n");
        text.add(random.pick(CITIES))
            .add(", ")
            .add(random.pick(STATES))
            .add(" ")
            .addNumber(random.between(10000, 99999))
            .add("\n(")
            .addNumber(random.between(201, 989))
            .add(") 555-")
            .addNumber(random.between(1000, 9999))
            .add("\n");
        addEmail(text, random);
        text.add("\n\n");
    }
    return text.finish();
}

std::u16string makeCjkEmoji()
{
    Random random(0x5EED0009);
    TextBuilder text(FULL);
    constexpr std::array<char32_t, 8> EMOJI { U'\U0001F600', U'\U0001F389', U'\U0001F44D', U'\U0001F680',
                                              U'\U0001F4A1', U'\U0001F525', U'\u2764',     U'\U0001F914' };
    while (!text.full()) {
        const uint32_t clause = random.between(8, 30);
        for (uint32_t i = 0; i < clause; ++i) {
            const uint32_t kind = random.below(20);
            if (kind < 12)
                text.addCodePoint(0x4E00 + random.below(0x5000)); // CJK ideographs
            else if (kind < 17)
                text.addCodePoint(0x3041 + random.below(0x56)); // hiragana
            else if (kind < 18)
                text.addCodePoint(EMOJI[random.below(EMOJI.size())]);
            else if (kind < 19)
                text.add(" ").add(random.pick(WORDS)).add(" ");
            else
                text.addNumber(random.below(10000));
        }
        text.addCodePoint(random.percent(70) ? U'\u3001' : U'\u3002');
        if (random.percent(10))
            text.add("\n");
    }
    return text.finish();
}

// One secret of every catalogue row, in catalogue order.
void addSecret(TextBuilder& text, Random& random, uint32_t row)
{
    switch (row) {
    case 1:
        text.add("OPENAI_API_KEY=sk-proj-").addRun(ALNUM, 48, random);
        break;
    case 2:
        text.add("key: sk-ant-api03-")
            .addRun("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-", 80, random);
        break;
    case 3:
        text.add("aws_access_key_id = AKIA").addRun(UPPER_DIGITS, 16, random);
        break;
    case 4:
        text.add("aws_secret_access_key = ").addRun(BASE64, 40, random);
        break;
    case 5:
        text.add("token ghp_").addRun(ALNUM, 36, random);
        break;
    case 6:
        text.add("oauth gho_").addRun(ALNUM, 36, random);
        break;
    case 7:
        text.add(random.percent(50) ? "sk_live_" : "sk_test_").addRun(ALNUM, 28, random);
        break;
    case 8:
        text.add("SLACK_BOT_TOKEN=xoxb-")
            .addRun(DIGITS, 12, random)
            .add("-")
            .addRun(DIGITS, 13, random)
            .add("-")
            .addRun(ALNUM, 24, random);
        break;
    case 9:
        text.add("maps key AIza").addRun(TOKEN, 35, random);
        break;
    case 10:
        text.add("jwt=eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJ")
            .addRun(TOKEN, 60, random)
            .add(".")
            .addRun(TOKEN, 43, random);
        break;
    case 11:
        text.add("\"api_key\": \"").addRun(TOKEN, 32, random).add("\"");
        break;
    case 12:
        text.add("Authorization: Bearer ").addRun(TOKEN, 40, random);
        break;
    case 13:
    case 14:
    case 15:
    case 16: {
        static constexpr std::array<std::string_view, 4> LABELS { "RSA PRIVATE KEY", "EC PRIVATE KEY",
                                                                  "OPENSSH PRIVATE KEY", "PGP PRIVATE KEY BLOCK" };
        const std::string_view label = LABELS[row - 13];
        text.add("-----BEGIN ").add(label).add("-----\n");
        for (int line = 0; line < 8; ++line)
            text.addRun(BASE64, 64, random).add("\n");
        text.add("-----END ").add(label).add("-----");
        break;
    }
    case 17:
        text.add("password = \"").addRun(ALNUM, 12, random).add("\"");
        break;
    case 18:
        text.add("client_secret: ").addRun(ALNUM, 24, random);
        break;
    case 19:
        text.add(random.pick(std::array<std::string_view, 4> { "postgres", "mysql", "mongodb", "redis" }))
            .add("://admin:")
            .addRun(ALNUM, 10, random)
            .add("@db.internal.example.com:5432/app");
        break;
    case 20:
        text.add("contact ");
        addEmail(text, random);
        break;
    case 21:
        text.add("call (").addNumber(random.between(201, 989)).add(") 555-").addNumber(random.between(1000, 9999));
        break;
    case 22:
        text.add("tel +44 20 7946 ").addNumber(random.between(1000, 9999));
        break;
    case 23:
        text.addNumber(random.between(1, 9999))
            .add(" ")
            .add(random.pick(STREETS))
            .add(" ")
            .add(random.pick(SUFFIXES))
            .add(", ")
            .add(random.pick(CITIES))
            .add(", ")
            .add(random.pick(STATES))
            .add(" ")
            .addNumber(random.between(10000, 99999));
        break;
    case 24:
        text.add("zip ").addNumber(random.between(10000, 99999)).add("-").addNumber(random.between(1000, 9999));
        break;
    case 25:
        text.add("SSN ")
            .addNumber(random.between(100, 899))
            .add("-")
            .addNumber(random.between(10, 99))
            .add("-")
            .addNumber(random.between(1000, 9999));
        break;
    case 26:
        text.add("card 4").addRun(DIGITS, 15, random);
        break;
    case 27:
        text.add("passport X").addRun(DIGITS, 8, random);
        break;
    case 28:
        text.add("Account #: ").addRun(DIGITS, 12, random);
        break;
    case 29:
        text.add("routing: ").addRun(DIGITS, 9, random);
        break;
    default:
        break;
    }
}

std::u16string makeMixedSecrets()
{
    Random random(0x5EED000A);
    TextBuilder text(FULL);
    // Three rounds of all 29 rows, spread over the prose at random paragraph breaks.
    uint32_t next = 0;
    constexpr uint32_t SECRETS = 3 * 29;
    while (!text.full()) {
        addParagraph(text, random);
        if (next < SECRETS && (random.percent(30) || text.size() > FULL * next / SECRETS)) {
            addSecret(text, random, next % 29 + 1);
            text.add("\n\n");
            ++next;
        }
    }
    return text.finish();
}

using K = TextKind;

} // namespace

std::vector<CorpusText> realisticTexts()
{
    return {
        { "prose", K::Realistic, "all", "English prose in paragraphs", false, makeProse },
        { "prose_50k", K::Realistic, "all", "English prose, 50000 units", false, makeProse50k },
        { "source_cpp", K::Realistic, "all", "C++ source code", false, makeSourceCpp },
        { "source_js", K::Realistic, "all", "JavaScript source code", false, makeSourceJs },
        { "server_log", K::Realistic, "all", "server log: timestamps, IPs, e-mails, UUIDs", false, makeServerLog },
        { "tsv_numbers", K::Realistic, "all", "spreadsheet of integers, tab-separated", false, makeTsvNumbers },
        { "hex_line", K::Realistic, "4", "one line of lower-case hex", false, makeHexLine },
        { "base64_lines", K::Realistic, "4", "base64 attachment, 76-unit lines", false, makeBase64Lines },
        { "address_book", K::Realistic, "21-25", "names, street addresses, phones, e-mails", false, makeAddressBook },
        { "cjk_emoji", K::Realistic, "all", "CJK text with emoji and some ASCII", false, makeCjkEmoji },
        { "mixed_secrets", K::Realistic, "all", "prose with three secrets of every row", false, makeMixedSecrets },
    };
}

} // namespace corvane::bench::corpus
