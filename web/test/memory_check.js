#!/usr/bin/env node
// A manual check, too slow for the test command: a large file through the page in headless
// Chromium, chosen, run and saved, with the memory of the whole browser (all its processes,
// sampled) and the longest task on the page's main thread, as figures.
//
//   node web/test/memory_check.js PAGE.html FILE [SAVE_BUTTON_ID]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [pagePath, filePath, saveButton = 'save-cp437'] = process.argv.slice(2);

function chromium() {
    if (process.env.TARVEK_CHROMIUM) {
        return process.env.TARVEK_CHROMIUM;
    }
    for (const dir of (process.env.PATH || '').split(path.delimiter)) {
        for (const name of ['chromium', 'chromium-browser']) {
            if (fs.existsSync(path.join(dir, name))) {
                return path.join(dir, name);
            }
        }
    }
    throw new Error('no chromium on PATH; set TARVEK_CHROMIUM');
}

// The memory of a process and all its descendants, in bytes (Linux): the sum of their
// proportional set sizes, which counts a page shared among them once.
function treeBytes(root) {
    const children = new Map();
    const rss = new Map();
    for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
        try {
            const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
            const parent = Number(/PPid:\s+(\d+)/.exec(status)[1]);
            const resident = /Pss:\s+(\d+) kB/.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
            rss.set(Number(pid), resident ? Number(resident[1]) * 1024 : 0);
            children.set(parent, (children.get(parent) || []).concat([Number(pid)]));
        } catch {
            // The process ended.
        }
    }
    let total = 0;
    const todo = [root];
    while (todo.length) {
        const pid = todo.pop();
        total += rss.get(pid) || 0;
        todo.push(...(children.get(pid) || []));
    }
    return total;
}

async function main() {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tarvek-memory-'));
    const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync',
        `--user-data-dir=${path.join(work, 'profile')}`];
    if (process.getuid && process.getuid() === 0) {
        args.push('--no-sandbox');
    }
    const browser = await puppeteer.launch({executablePath: chromium(), headless: true, args, pipe: true});
    const root = browser.process().pid;
    let peak = 0;
    const sampler = setInterval(() => {
        peak = Math.max(peak, treeBytes(root));
    }, 100);
    try {
        const page = await browser.newPage();
        await page.evaluateOnNewDocument(() => {
            window.longestTask = 0;
            new PerformanceObserver((list) => list.getEntries().forEach((entry) => {
                window.longestTask = Math.max(window.longestTask, entry.duration);
            })).observe({entryTypes: ['longtask']});
        });
        await page.goto('file://' + path.resolve(pagePath));
        const idle = treeBytes(root);
        const downloads = path.join(work, 'downloads');
        fs.mkdirSync(downloads);
        const session = await page.createCDPSession();
        await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
        const started = Date.now();
        await (await page.$('#file')).uploadFile(path.resolve(filePath));
        await page.waitForFunction(() => /^(done|failed|stopped)$/.test(document.getElementById('result').dataset.state),
            {timeout: 0, polling: 500});
        const ran = (Date.now() - started) / 1000;
        const runPeak = peak;
        const runTask = await page.evaluate(() => window.longestTask);
        peak = 0;
        const saving = Date.now();
        await page.click('#' + saveButton);
        let saved = null;
        for (;;) {
            const names = fs.readdirSync(downloads);
            if (names.length && !names.some((name) => name.endsWith('.crdownload'))) {
                saved = path.join(downloads, names[0]);
                break;
            }
            await new Promise((resolve) => setTimeout(resolve, 200));
        }
        const savedSeconds = (Date.now() - saving) / 1000;
        const mb = (bytes) => (bytes / 1e6).toFixed(0) + ' MB';
        console.log(`${path.basename(filePath)}: ${mb(fs.statSync(filePath).size)}, status ` +
            JSON.stringify(await page.evaluate(() => document.getElementById('status').textContent)));
        console.log(`browser at rest ${mb(idle)}; run ${ran.toFixed(1)} s, peak ${mb(runPeak)}, longest task ` +
            `${runTask.toFixed(0)} ms; ${saveButton} ${savedSeconds.toFixed(1)} s, ${mb(fs.statSync(saved).size)} saved, ` +
            `peak ${mb(peak)}, longest task ${(await page.evaluate(() => window.longestTask)).toFixed(0)} ms`);
    } finally {
        clearInterval(sampler);
        await browser.close();
        fs.rmSync(work, {recursive: true, force: true});
    }
}

main().catch((error) => {
    console.log(`memory_check: ${error && error.stack ? error.stack : error}`);
    process.exitCode = 2;
});
