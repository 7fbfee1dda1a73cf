#!/usr/bin/env node
// Builds tarvek.html, one file that holds everything the page needs: the page's script, the
// worker's (the compiled module's loader, run_module.js and worker.js), the module itself as
// base64, the style and the manual (mandoc's HTML, its sections the page's headings). The
// Content-Security-Policy allows exactly the script and
// the style inside (by their SHA-256), WebAssembly, and workers from the page's own blobs;
// nothing may be fetched, sent or loaded from anywhere.
//
// The map's land is Natural Earth's 1:110m outline (public domain) from the pinned world-atlas
// package, drawn once here as one SVG path on an equirectangular grid of the degrees.
//
//   node web/assemble.js OUT.html MODULE.js MODULE.wasm MANUAL.html VERSION NODE_MODULES
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

const [out, modulePath, wasmPath, manualPath, version, nodeModules] = process.argv.slice(2);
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

// The land as an SVG path in the map's frame: x the longitude plus 180, y 90 less the latitude,
// in tenths of a degree.
function landPath() {
    const topojson = require(path.join(nodeModules, 'topojson-client'));
    const topology = JSON.parse(fs.readFileSync(path.join(nodeModules, 'world-atlas', 'land-110m.json'), 'utf8'));
    const land = topojson.feature(topology, topology.objects.land);
    const polygons = land.type === 'FeatureCollection' ? land.features.map((f) => f.geometry) : [land.geometry];
    const rings = [];
    for (const geometry of polygons) {
        const parts = geometry.type === 'MultiPolygon' ? geometry.coordinates : [geometry.coordinates];
        for (const polygon of parts) {
            for (const ring of polygon) {
                // A ring across the 180th meridian goes on past it, and once more a turn of the
                // globe over, so that each side shows its part.
                const unwrapped = [ring[0]];
                for (const [lon, lat] of ring.slice(1)) {
                    const before = unwrapped[unwrapped.length - 1][0];
                    unwrapped.push([lon + 360 * Math.round((before - lon) / 360), lat]);
                }
                const lons = unwrapped.map(([lon]) => lon);
                const shifts = [0];
                if (Math.min(...lons) < -180) {
                    shifts.push(360);
                }
                if (Math.max(...lons) > 180) {
                    shifts.push(-360);
                }
                for (const shift of shifts) {
                    rings.push('M' + unwrapped.map(([lon, lat]) => `${(lon + shift + 180).toFixed(1)} ${(90 - lat).toFixed(1)}`)
                        .join('L').replace(/\.0\b/g, '') + 'Z');
                }
            }
        }
    }
    return rings.join('');
}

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
    .replace('@LAND@', () => landPath())
    .replace(/@VERSION@/g, () => version)
    .replace('@SCRIPT@', () => script);
fs.writeFileSync(out, page);
