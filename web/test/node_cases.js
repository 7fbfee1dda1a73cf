#!/usr/bin/env node
// The end-to-end cases that need only arguments and files (tests/case_export gives them as
// JSON lines) through the web build's module under node, each run as the page's tarvek.run
// runs it: standard output, standard error (or both in one, for a case that joins them, as
// 2>&1 does) and the exit status must be the expected ones.
//
//   node web/test/node_cases.js BUILD/src/tarvek.js CASES.jsonl
'use strict';
const fs = require('fs');
const path = require('path');
const tarvekRunModule = require('../run_module.js');

const bytes = (base64) => new Uint8Array(Buffer.from(base64, 'base64'));
const shown = (data) => JSON.stringify(Buffer.from(data).toString('latin1')).slice(0, 400);

async function main() {
    const [modulePath, casesPath] = process.argv.slice(2);
    const createTarvek = require(path.resolve(modulePath));
    const wasmModule = await WebAssembly.compile(fs.readFileSync(modulePath.replace(/\.js$/, '.wasm')));
    const cases = fs.readFileSync(casesPath, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line));
    let failed = 0;
    for (const c of cases) {
        const blocks = [];
        const status = await tarvekRunModule(createTarvek, wasmModule, c.args.map(bytes),
            c.files.map(([name, data]) => [Buffer.from(name, 'base64').toString('utf8'), bytes(data)]),
            {write: (fd, data) => blocks.push([fd, Buffer.from(data)])});
        const of = (fd) => Buffer.concat(blocks.filter((b) => fd === 0 || b[0] === fd).map((b) => b[1]));
        const got = c.joined ? {stdout: of(0), stderr: Buffer.alloc(0)} : {stdout: of(1), stderr: of(2)};
        const problems = [];
        for (const part of ['stdout', 'stderr']) {
            if (!got[part].equals(Buffer.from(c[part], 'base64'))) {
                problems.push(`${part} ${shown(got[part])}, expected ${shown(bytes(c[part]))}`);
            }
        }
        if (status !== c.status) {
            problems.push(`status ${status}, expected ${c.status}`);
        }
        if (problems.length) {
            ++failed;
            console.log(`FAILED ${c.name}\n  ${problems.join('\n  ')}`);
        } else {
            console.log(`ok ${c.name}`);
        }
    }
    console.log(failed ? `${failed} of ${cases.length} cases failed` : `all ${cases.length} cases passed`);
    process.exitCode = failed || cases.length === 0 ? 1 : 0;
}

main().catch((error) => {
    console.log(`node_cases: ${error && error.stack ? error.stack : error}`);
    process.exitCode = 2;
});
