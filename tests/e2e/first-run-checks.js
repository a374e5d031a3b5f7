#!/usr/bin/env node
// The JSON checks of run-first-run.sh: what the program stored in its settings file, and what the
// fake cloud service received. Each check exits 0 when it holds and 1 otherwise, printing why to
// stderr when asked with --explain (the script polls quietly, then explains the last failure).
//
// usage: first-run-checks.js [--explain] CHECK SETTINGS-FILE REQUESTS-FILE
//   fresh        the settings file is absent, or holds no completed first run
//   setup-done   first run completed, protection on, and no workspace
//   refused      the refused code stored nothing: no workspace keys, no configuration
//   connected    the workspace, its policy as the service sent it, the sync time, local-only mode off
//   requests     one connect with each code typed, both as the program must send them, nothing else
//   signed-out   none of the seven signed-in keys left; the other settings kept
'use strict';

const fs = require('fs');
const assert = require('assert');

const SIGNED_IN_KEYS = ['access_token', 'workspace_id', 'workspace_name', 'user_email', 'user_id', 'config',
    'last_sync_at'];
const ACCEPTED_CODE = 'ABC123';
const REFUSED_CODE = 'ZZZ999';
const CONNECT_PATH = '/v1/extension/connect';
const ISO_MILLISECONDS_UTC = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/;

function readSettings(file) {
    if (!fs.existsSync(file))
        return null;
    return JSON.parse(fs.readFileSync(file, 'utf8'));
}

function readRequests(file) {
    if (!fs.existsSync(file))
        return [];
    return fs.readFileSync(file, 'utf8').split('\n').filter((line) => line !== '').map((line) => JSON.parse(line));
}

function header(request, name) {
    return request.headers.filter((h) => h.name.toLowerCase() === name.toLowerCase()).map((h) => h.value);
}

function connectRequests(requests, code) {
    return requests.filter((r) => r.method === 'POST' && r.path === CONNECT_PATH && JSON.parse(r.body).code === code);
}

function assertNoWorkspace(settings) {
    for (const key of SIGNED_IN_KEYS)
        assert.ok(!(key in settings), `${key} is stored: ${JSON.stringify(settings[key])}`);
}

const checks = {
    fresh(settings) {
        assert.ok(settings === null || settings.first_run_completed !== true,
            `first_run_completed is already true in ${JSON.stringify(settings)}`);
    },

    'setup-done'(settings) {
        assert.ok(settings !== null, 'no settings file');
        assert.strictEqual(settings.first_run_completed, true, 'first_run_completed');
        assert.strictEqual(settings.protection_enabled, true, 'protection_enabled');
        assertNoWorkspace(settings);
    },

    refused(settings, requests) {
        assert.strictEqual(connectRequests(requests, REFUSED_CODE).length, 1, `one connect with ${REFUSED_CODE}`);
        assert.ok(settings !== null, 'no settings file');
        assertNoWorkspace(settings);
        assert.ok(!('local_only_mode' in settings), 'local_only_mode is stored after a refused code');
    },

    connected(settings, requests) {
        const accepted = connectRequests(requests, ACCEPTED_CODE);
        assert.strictEqual(accepted.length, 1, `one connect with ${ACCEPTED_CODE}`);
        assert.strictEqual(accepted[0].status, 200, 'the service accepted the code');
        const answer = accepted[0].answer;
        assert.ok(settings !== null, 'no settings file');
        assert.strictEqual(settings.workspace_id, 'ws_e2e', 'workspace_id');
        assert.strictEqual(settings.workspace_name, 'E2E Workspace', 'workspace_name');
        // The policy as the service sent it, rule members the program does not read included; the
        // lists the answer left out are stored empty.
        assert.deepStrictEqual(settings.config, {
            workspaceId: answer.workspace.id,
            workspaceName: answer.workspace.name,
            policyMode: answer.policy.mode,
            rules: answer.policy.rules,
            allowlist: answer.policy.allowlist,
            apps: [],
            customDomains: [],
        }, 'config');
        assert.ok(ISO_MILLISECONDS_UTC.test(settings.last_sync_at), `last_sync_at ${settings.last_sync_at}`);
        // The time of the answer: not before the service received the request (the clocks are one).
        const syncedAt = Date.parse(settings.last_sync_at);
        assert.ok(syncedAt >= accepted[0].received_at_ms - 1 && syncedAt <= Date.now(),
            `last_sync_at ${settings.last_sync_at} is not the time of the answer (request received at `
            + `${new Date(accepted[0].received_at_ms).toISOString()})`);
        assert.strictEqual(settings.local_only_mode, false, 'local_only_mode');
        for (const key of ['access_token', 'user_email', 'user_id'])
            assert.ok(!(key in settings), `${key} is stored`);
        assert.strictEqual(settings.first_run_completed, true, 'first_run_completed');
        assert.strictEqual(settings.protection_enabled, true, 'protection_enabled');
    },

    requests(settings, requests) {
        const described = requests.map((r) => `${r.method} ${r.path} ${r.body}`);
        assert.deepStrictEqual(described, [
            `POST ${CONNECT_PATH} {"code":"${REFUSED_CODE}"}`,
            `POST ${CONNECT_PATH} {"code":"${ACCEPTED_CODE}"}`,
        ], 'the requests the service received');
        for (const request of requests) {
            assert.deepStrictEqual(header(request, 'Content-Type'), ['application/json'], 'Content-Type');
            assert.deepStrictEqual(header(request, 'Authorization'), [], 'Authorization');
            assert.deepStrictEqual(header(request, 'X-Workspace-Id'), [], 'X-Workspace-Id');
        }
        assert.deepStrictEqual(requests.map((r) => r.status), [401, 200], 'the answers');
    },

    'signed-out'(settings) {
        assert.ok(settings !== null, 'no settings file');
        assertNoWorkspace(settings);
        assert.strictEqual(settings.first_run_completed, true, 'first_run_completed');
        assert.strictEqual(settings.protection_enabled, true, 'protection_enabled');
        assert.strictEqual(settings.local_only_mode, false, 'local_only_mode');
    },
};

function main(argv) {
    const explain = argv[0] === '--explain';
    const [name, settingsFile, requestsFile] = explain ? argv.slice(1) : argv;
    const check = checks[name];
    if (!check || !settingsFile || !requestsFile) {
        process.stderr.write('usage: first-run-checks.js [--explain] CHECK SETTINGS-FILE REQUESTS-FILE\n');
        return 2;
    }
    try {
        check(readSettings(settingsFile), readRequests(requestsFile));
        return 0;
    } catch (error) {
        // A file caught half-written, or a check that does not hold yet.
        if (explain)
            process.stderr.write(`  ${name}: ${error.message}\n`);
        return 1;
    }
}

process.exitCode = main(process.argv.slice(2));
