#!/usr/bin/env node
// The web build's program run under node as the native program runs on Linux: its standard
// output and standard error are this process's, its exit status this process's, and every
// argument that names a file here is that file, read into the run. The platform comparison
// (scripts/compare-platforms) runs it on the comparison's files.
//
//   node web/tarvek-node.js BUILD/src/tarvek.js ARG...
'use strict';
const fs = require('fs');
const path = require('path');
const tarvekRunModule = require('./run_module.js');

async function main() {
    const [modulePath, ...args] = process.argv.slice(2);
    const createTarvek = require(path.resolve(modulePath));
    const wasm = fs.readFileSync(modulePath.replace(/\.js$/, '.wasm'));
    const wasmModule = await WebAssembly.compile(wasm);
    const files = [];
    for (const arg of args) {
        let stat = null;
        try {
            stat = fs.statSync(arg);
        } catch {
            continue;
        }
        if (stat.isFile() && !files.some(([name]) => name === arg)) {
            files.push([arg, fs.readFileSync(arg)]);
        }
    }
    const status = await tarvekRunModule(createTarvek, wasmModule, args, files, {
        write(fd, bytes) {
            fs.writeSync(fd, bytes);
        },
    });
    process.exitCode = status;
}

main().catch((error) => {
    process.stderr.write(`tarvek-node: ${error && error.stack ? error.stack : error}\n`);
    process.exitCode = 70;
});
