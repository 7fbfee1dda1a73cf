#!/usr/bin/env node
// Builds tarvek.html, one file that holds everything the page needs: the page's script, the
// worker's (the compiled module's loader, run_module.js and worker.js), the module itself as
// base64, the style and the manual (mandoc's HTML, its sections the page's headings). The
// Content-Security-Policy allows exactly the script and
// the style inside (by their SHA-256), WebAssembly, and workers from the page's own blobs;
// nothing may be fetched, sent or loaded from anywhere.
//
//   node web/assemble.js OUT.html MODULE.js MODULE.wasm MANUAL.html VERSION
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

const [out, modulePath, wasmPath, manualPath, version] = process.argv.slice(2);
const here = (name) => fs.readFileSync(path.join(__dirname, name), 'utf8');

// A JavaScript string literal that is safe inside a script element.
const literal = (text) => JSON.stringify(text).replace(/<\//g, '<\\/').replace(/<!--/g, '<\\!--');

const workerSource = [fs.readFileSync(modulePath, 'utf8'), here('cp437.js'), here('run_module.js'),
    here('worker.js')]
    .join('\n');
const script = [
    `var TARVEK_VERSION = ${literal(version)};`,
    `var TARVEK_WASM_BASE64 = ${literal(fs.readFileSync(wasmPath).toString('base64'))};`,
    `var TARVEK_WORKER_SOURCE = ${literal(workerSource)};`,
    here('cp437.js'),
    here('page.js'),
].join('\n');
const style = here('page.css');
for (const [name, text] of [['script', script], ['style', style]]) {
    if (/<\/(script|style)|<!--/i.test(text)) {
        throw new Error(`the page's ${name} holds a text that would end its element`);
    }
}

const hash = (text) => `'sha256-${crypto.createHash('sha256').update(text, 'utf8').digest('base64')}'`;
const policy = [
    "default-src 'none'",
    `script-src ${hash(script)} 'wasm-unsafe-eval'`,
    `style-src ${hash(style)}`,
    'worker-src blob:',
    "connect-src 'none'",
    "img-src 'none'",
    "form-action 'none'",
    "base-uri 'none'",
].join('; ');

// The manual inside the page: its sections and subsections under the page's own headings,
// its anchors apart from the page's, without the head and foot lines of a printed page.
function manualHtml(html) {
    if (/<(script|style|iframe|object|img)|\s(style|on\w+)=|javascript:/i.test(html)) {
        throw new Error('the manual holds markup the page does not take');
    }
    return html
        .replace(/<table class="(head|foot)">[\s\S]*?<\/table>/g, '')
        .replace(/<(\/?)h2\b/g, '<$1h4').replace(/<(\/?)h1\b/g, '<$1h3')
        .replace(/ id="/g, ' id="manual-').replace(/ href="#/g, ' href="#manual-')
        // An example wider than a phone scrolls, so the keyboard must reach it.
        .replace(/<pre>/g, '<pre tabindex="0">');
}
const page = here('page.html')
    .replace('@POLICY@', () => policy)
    .replace('@STYLE@', () => style)
    .replace('@MANUAL@', () => manualHtml(fs.readFileSync(manualPath, 'utf8')))
    .replace(/@VERSION@/g, () => version)
    .replace('@SCRIPT@', () => script);
fs.writeFileSync(out, page);
