#!/usr/bin/env node
// The page in headless Chromium, opened from a file as a user opens it: tarvek.run against the
// native program on the end-to-end cases that need only arguments and files (CASES.jsonl, from
// tests/case_export) and on a generated file of pairs, and names the file system refuses; a
// file chosen through the page, what the page shows and says of it, and its three saves, with
// more messages than the page shows; files changed, deleted or a folder; the pair form, pasted
// tokens and a refused field; a drop of two files, the manual's link, Stop and the focus;
// axe-core's rules and the contrasts in light and dark, at desktop width and 380 px; and that
// no request leaves the page, whose policy refuses any connection. With MILLION, a file of a million pairs, it also
// times that file through the page against the native program on one thread (a figure, not a
// test). Chromium is TARVEK_CHROMIUM, or chromium on PATH.
//
//   node web/test/browser_test.js PAGE.html NATIVE_PROGRAM CASES.jsonl PAIRS [MILLION]
'use strict';
const childProcess = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [pagePath, native, casesPath, pairsPath, millionPath] = process.argv.slice(2);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tarvek-browser-'));
const failures = [];
const check = (ok, what) => {
    if (!ok) {
        failures.push(what);
        console.log(`FAILED ${what}`);
    }
    return ok;
};
// Says what a part of the test showed, or that it failed.
let failuresBefore = 0;
const passed = (what) => {
    console.log(`${failures.length === failuresBefore ? 'ok' : 'FAILED'}: ${what}`);
    failuresBefore = failures.length;
};
const shown = (data) => JSON.stringify(Buffer.from(data).toString('latin1').slice(0, 300));
const sha256 = (data) => crypto.createHash('sha256').update(data).digest('hex');

function chromium() {
    if (process.env.TARVEK_CHROMIUM) {
        return process.env.TARVEK_CHROMIUM;
    }
    for (const dir of (process.env.PATH || '').split(path.delimiter)) {
        for (const name of ['chromium', 'chromium-browser']) {
            const candidate = path.join(dir, name);
            if (fs.existsSync(candidate)) {
                return candidate;
            }
        }
    }
    throw new Error('no chromium on PATH; set TARVEK_CHROMIUM');
}

// The native program on files in a directory of their own, its streams redirected to files
// (or both to one, as 2>&1 does): what a run of it on Linux writes.
function runNative(args, files, {joined = false, env = {}} = {}) {
    const dir = fs.mkdtempSync(path.join(work, 'run-'));
    for (const [name, data] of files) {
        fs.mkdirSync(path.dirname(path.join(dir, name)), {recursive: true});
        fs.writeFileSync(path.join(dir, name), data);
    }
    const out = fs.openSync(path.join(dir, '.out'), 'w');
    const err = joined ? out : fs.openSync(path.join(dir, '.err'), 'w');
    const started = process.hrtime.bigint();
    const result = childProcess.spawnSync(path.resolve(native), args, {
        cwd: dir, stdio: ['ignore', out, err], env: {...process.env, ...env},
    });
    const seconds = Number(process.hrtime.bigint() - started) / 1e9;
    fs.closeSync(out);
    if (!joined) {
        fs.closeSync(err);
    }
    const ran = {
        stdout: fs.readFileSync(path.join(dir, '.out')),
        stderr: joined ? Buffer.alloc(0) : fs.readFileSync(path.join(dir, '.err')),
        status: result.status, seconds,
    };
    fs.rmSync(dir, {recursive: true, force: true});
    return ran;
}

// tarvek.run in the page, with arguments and files as bytes; gives the bytes back, or only
// their SHA-256 with digests set.
async function runInPage(page, args, files, digests = false) {
    const result = await page.evaluate(async (args, files, digests) => {
        const bytes = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
        const text = (data) => {
            let binary = '';
            for (let i = 0; i < data.length; i += 0x8000) {
                binary += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
            }
            return btoa(binary);
        };
        const hex = async (data) => Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', data)),
            (b) => b.toString(16).padStart(2, '0')).join('');
        const map = new Map(files.map(([name, data]) => [name, bytes(data)]));
        const run = await window.tarvek.run(args.map(bytes), map);
        const give = digests ? hex : text;
        return {stdout: await give(run.stdout), stderr: await give(run.stderr),
            output: await give(run.output), status: run.status};
    }, args.map((a) => Buffer.from(a).toString('base64')),
    files.map(([name, data]) => [name, Buffer.from(data).toString('base64')]), digests);
    if (!digests) {
        for (const part of ['stdout', 'stderr', 'output']) {
            result[part] = Buffer.from(result[part], 'base64');
        }
    }
    return result;
}

// What the page shows of output bytes: each line as UTF-8 where it is valid UTF-8, as code
// page 437 (by the C library's converter, iconv, asked once for the 128 upper bytes) where not.
let cp437Upper = null;
function displayed(bytes) {
    if (!cp437Upper) {
        const upper = Buffer.from(Array.from({length: 128}, (_, i) => 0x80 + i));
        cp437Upper = Array.from(childProcess.execFileSync('iconv', ['-f', 'CP437', '-t', 'UTF-8'], {input: upper})
            .toString('utf8'));
        if (cp437Upper.length !== 128) {
            throw new Error(`iconv gives ${cp437Upper.length} characters for code page 437's upper half`);
        }
    }
    const strict = new TextDecoder('utf-8', {fatal: true});
    const lines = [];
    let start = 0;
    while (start < bytes.length) {
        const end = bytes.indexOf(10, start);
        lines.push(bytes.subarray(start, end < 0 ? bytes.length : end + 1));
        start = end < 0 ? bytes.length : end + 1;
    }
    return lines.map((line) => {
        try {
            return strict.decode(line);
        } catch {
            return Array.from(line, (byte) => (byte < 0x80 ? String.fromCharCode(byte) : cp437Upper[byte - 0x80])).join('');
        }
    }).join('');
}

// Runs the program through the page by action (a click, a file chosen, a key) and waits for
// the run to end: what the page then shows and its status line.
async function ranBy(page, action, timeout = 30000) {
    await page.evaluate(() => {
        document.getElementById('result').dataset.state = '';
    });
    await action();
    await page.waitForFunction(() => /^(done|failed|stopped)$/.test(document.getElementById('result').dataset.state),
        {timeout});
    return page.evaluate(() => ({
        status: document.getElementById('status').textContent,
        output: document.getElementById('output').textContent,
    }));
}

async function downloaded(dir, name, seconds = 10) {
    const file = path.join(dir, name);
    for (let i = 0; i < seconds * 20 && !fs.existsSync(file); ++i) {
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
    return fs.existsSync(file) ? fs.readFileSync(file) : null;
}

async function main() {
    const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync',
        `--user-data-dir=${path.join(work, 'profile')}`];
    // Chromium refuses to start as root with its sandbox; a user's run keeps it.
    if (process.getuid && process.getuid() === 0) {
        args.push('--no-sandbox');
    }
    const browser = await puppeteer.launch({executablePath: chromium(), headless: true, args,
        pipe: true});
    try {
        const page = await browser.newPage();
        const pageUrl = 'file://' + path.resolve(pagePath);
        const requests = [];
        page.on('request', (request) => requests.push(request.url()));
        page.on('pageerror', (error) => check(false, `page error: ${error.message}`));
        await page.evaluateOnNewDocument(() => {
            window.policyViolations = [];
            document.addEventListener('securitypolicyviolation',
                (event) => window.policyViolations.push(event.violatedDirective));
        });
        await page.goto(pageUrl);

        // The cases against the native program.
        const cases = fs.readFileSync(casesPath, 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l));
        let agreed = 0;
        for (const c of cases) {
            const caseArgs = c.args.map((a) => Buffer.from(a, 'base64'));
            const files = c.files.map(([n, d]) => [Buffer.from(n, 'base64').toString('utf8'), Buffer.from(d, 'base64')]);
            const expected = runNative(caseArgs, files, {joined: c.joined});
            // The native run as the case file has it: the case was set up here as it should be.
            check(expected.stdout.equals(Buffer.from(c.stdout, 'base64')) &&
                expected.stderr.equals(Buffer.from(c.stderr, 'base64')) && expected.status === c.status,
            `case ${c.name}: the native program here does not give the case's bytes`);
            const got = await runInPage(page, caseArgs, files);
            const stdout = c.joined ? got.output : got.stdout;
            const stderr = c.joined ? Buffer.alloc(0) : got.stderr;
            const ok = check(stdout.equals(expected.stdout), `case ${c.name}: stdout ${shown(stdout)}, native ${shown(expected.stdout)}`) &
                check(stderr.equals(expected.stderr), `case ${c.name}: stderr ${shown(stderr)}, native ${shown(expected.stderr)}`) &
                check(got.status === expected.status, `case ${c.name}: status ${got.status}, native ${expected.status}`);
            agreed += ok;
        }
        check(cases.length > 0, 'no cases');
        passed(`tarvek.run: ${agreed} of ${cases.length} cases as the native program`);

        // The example of the README and the manual, as it stands there.
        const example = await page.evaluate(async () => {
            const encoder = new TextEncoder();
            const result = await tarvek.run(["route.txt", "/C"], {
                "route.txt": encoder.encode(":Route\n302513N 0180655E 321255N 0153155E\n"),
            });
            return {stdout: Array.from(result.stdout), status: result.status};
        });
        const exampleNative = runNative(['route.txt', '/C'],
            [['route.txt', Buffer.from(':Route\n302513N 0180655E 321255N 0153155E\n')]]);
        check(Buffer.from(example.stdout).equals(exampleNative.stdout) && example.status === 0,
            `the documented example gives ${shown(example.stdout)}, status ${example.status}`);
        passed('tarvek.run: the example of the README and the manual page');

        // Files in folders of the run's directory, and a directory given as the file.
        const nested = [['routes/one.txt', Buffer.from('302513N 0180655E 321255N 0153155E\n')]];
        for (const runArgs of [['routes/one.txt'], ['routes']]) {
            const expected = runNative(runArgs, nested);
            const got = await runInPage(page, runArgs, nested);
            check(got.stdout.equals(expected.stdout) && got.stderr.equals(expected.stderr) &&
                got.status === expected.status, `${runArgs}: ${shown(got.stderr)}, native ${shown(expected.stderr)}`);
        }
        // A name the file system refuses: a path through a file, a name the run's devices hold,
        // none at all. The program says it cannot open the file, and every run settles.
        const onePair = Buffer.from('302513N 0180655E 321255N 0153155E\n');
        for (const [runArgs, files] of [[['a/b'], [['a', onePair], ['a/b', onePair]]],
            [['/dev/stdin'], [['/dev/stdin', onePair]]], [['/dev/streams'], [['/dev/streams', onePair]]],
            [['x'], [['', onePair]]]]) {
            const got = await Promise.race([runInPage(page, runArgs, files).catch((error) => error),
                new Promise((resolve) => setTimeout(resolve, 10000, null))]);
            check(got !== null, `${runArgs}: the run never settled`);
            check(!(got instanceof Error), `${runArgs}: ${got && got.message}`);
            if (got && !(got instanceof Error) && !runArgs[0].startsWith('/dev/')) {
                const expected = runNative(runArgs, files.filter(([name]) => name === 'a'));
                check(got.output.equals(Buffer.concat([expected.stdout, expected.stderr])) &&
                    got.status === expected.status, `${runArgs}: ${shown(got.output)}, native ${shown(expected.stderr)}`);
            }
        }
        const stopped = await page.evaluate(() => {
            const stop = new AbortController();
            const run = tarvek.run(['302513N', '0180655E', '321255N', '0153155E'], {}, {signal: stop.signal});
            stop.abort();
            return run.then(() => 'ran', (error) => error.name);
        });
        check(stopped === 'AbortError', `a stopped run: ${stopped}`);
        passed('tarvek.run: files in folders, a folder as the file, a file that cannot be made, a stop');

        // The generated file, with and without /C, and as DOS text (CR LF, a Ctrl-Z at the end).
        const pairs = fs.readFileSync(pairsPath);
        const dos = Buffer.concat([Buffer.from(pairs.toString('latin1').replace(/\n/g, '\r\n'), 'latin1'),
            Buffer.from('\x1a302513N 0180655E 321255N 0153155E\n')]);
        for (const [name, data, runArgs] of [['pairs.txt', pairs, ['pairs.txt']],
            ['pairs.txt', pairs, ['pairs.txt', '/C']], ['DOS.TXT', dos, ['DOS.TXT', '/c']]]) {
            const expected = runNative(runArgs, [[name, data]]);
            const got = await runInPage(page, runArgs, [[name, data]], true);
            check(got.stdout === sha256(expected.stdout) && got.stderr === sha256(expected.stderr) &&
                got.status === expected.status, `${runArgs.join(' ')}: not the native program's bytes`);
        }
        passed(`tarvek.run: ${pairs.length} bytes of pairs, with and without /C and as DOS text, as the native program`);

        // A file chosen through the page, with /C: what it shows and what it saves.
        const downloads = path.join(work, 'downloads');
        fs.mkdirSync(downloads);
        const session = await page.createCDPSession();
        await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
        const chosen = Buffer.concat([
            Buffer.from(':Route of caf\xc3\xa9s, UTF-8\r\n302513N 0180655E 321255N 0153155E\r\n', 'latin1'),
            Buffer.from(':caf\x82 in code page 437, at 30\xf8\n302513N 0180655E 3212\n900000N 0000000E 900000S 0000000E\n', 'latin1'),
            Buffer.from('302513N 0180655E 905959N 0153155E\n', 'latin1'),
            // Not UTF-8 (overlong forms, one beside a U+FFFD; a surrogate; past U+10FFFF), then
            // UTF-8 that holds a U+FFFD.
            Buffer.from(':\xe0\x80\x80 \xef\xbf\xbd\n:\xed\xa0\x80\n:\xf4\x90\x80\x80\n:\xc0\xaf\n:\xef\xbf\xbd alone\n:last', 'latin1')]);
        const chosenPath = path.join(work, 'routes.txt');
        fs.writeFileSync(chosenPath, chosen);
        await page.click('#comments');
        let input = await page.$('#file');
        const view = await ranBy(page, () => input.uploadFile(chosenPath));
        const joined = runNative(['routes.txt', '/C'], [['routes.txt', chosen]], {joined: true});
        const separate = runNative(['routes.txt', '/C'], [['routes.txt', chosen]]);
        const expectedView = displayed(joined.stdout).replace(/\x07/g, '');
        check(view.output === expectedView, `the page shows ${JSON.stringify(view.output)}, expected ${JSON.stringify(expectedView)}`);
        check(view.output.includes('309.8°') && view.output.includes('┌') && view.output.includes('cafés') &&
            view.output.includes('caf\u00e9 in code page 437, at 30°') && view.output.includes('Error in line 4:  Partial coordinate'),
        'the page does not show the degree sign, the box, both comments and the message');
        check(view.status.startsWith('2 results, 2 messages. ') &&
            view.status.endsWith(`Exit status ${separate.status} (an error was reported).`), `the page says ${view.status}`);
        await page.click('#save-cp437');
        const saved = await downloaded(downloads, 'routes.out');
        check(saved && saved.equals(separate.stdout), `Save gives ${saved && shown(saved)}, the native program ${shown(separate.stdout)}`);
        await page.click('#save-messages');
        const savedErr = await downloaded(downloads, 'routes.err');
        check(savedErr && savedErr.equals(separate.stderr), `Save messages gives ${savedErr && shown(savedErr)}`);
        await page.click('#save-utf8');
        const savedUtf8 = await downloaded(downloads, 'routes-utf8.txt');
        check(savedUtf8 && savedUtf8.toString('utf8') === expectedView,
            `Save as UTF-8 gives ${savedUtf8 && shown(savedUtf8)}`);
        passed('the page: a chosen file shown with its messages in place, saved in code page 437 and UTF-8');

        // More lines than the page shows: every message is in the saves, every line counted
        // (the good lines' output cut into blocks anywhere in a line).
        const badLines = Buffer.from('302513N 0180655E 321255N 0153155E\n'.repeat(10000) +
            '302513N 0180655E 3212\n'.repeat(20000));
        const badPath = path.join(work, 'bad.txt');
        fs.writeFileSync(badPath, badLines);
        await page.click('#comments');
        const badView = await ranBy(page, () => input.uploadFile(badPath));
        const badNative = runNative(['bad.txt'], [['bad.txt', badLines]]);
        const badJoined = runNative(['bad.txt'], [['bad.txt', badLines]], {joined: true});
        check(badView.output.includes('more lines, not shown here'), 'past the lines shown, the page does not say so');
        check(badView.status.startsWith('10,000 results, 20,000 messages. '), `the page says ${badView.status.slice(0, 80)}`);
        await page.click('#save-messages');
        const badErr = await downloaded(downloads, 'bad.err');
        const messages = badErr ? badErr.toString('latin1').split('\n').filter((l) => /^Error in line/.test(l)) : [];
        check(badErr && badErr.equals(badNative.stderr) && messages.length === 20000,
            `Save messages of 20,000 bad lines holds ${messages.length} messages`);
        await page.click('#save-utf8');
        const badUtf8 = await downloaded(downloads, 'bad-utf8.txt');
        check(badUtf8 && badUtf8.toString('utf8') === displayed(badJoined.stdout).replace(/\x07/g, ''),
            `Save as UTF-8 of 20,000 bad lines: ${badUtf8 && badUtf8.length} bytes`);
        passed('the page: 20,000 messages, every one in the saves');

        // A file changed or deleted after it was chosen, and a folder: the program's read error,
        // and the page goes on.
        const readError = async (what, action) => {
            const got = await ranBy(page, action);
            check(/Error reading file [^\n]*\n$/.test(got.output) && got.output.includes('┌') &&
                /Exit status 1 /.test(got.status), `${what}: the page shows ${JSON.stringify(got.output.slice(-80))}, ${got.status}`);
        };
        const changingPath = path.join(work, 'changing.txt');
        fs.writeFileSync(changingPath, chosen);
        await ranBy(page, () => input.uploadFile(changingPath));
        fs.writeFileSync(changingPath, Buffer.concat([chosen, chosen]));
        fs.utimesSync(changingPath, new Date(), new Date(Date.now() + 5000));
        await readError('a file changed after it was chosen', () => page.click('#comments'));
        fs.unlinkSync(changingPath);
        await readError('a file deleted after it was chosen', () => page.click('#comments'));
        const folder = path.join(work, 'folder');
        fs.mkdirSync(folder);
        await readError('a folder', () => input.uploadFile(folder));
        passed('the page: a file changed, a file deleted, a folder give the program\'s read error');

        // The pair form: tokens pasted into one field are the command line the program takes,
        // and the result is said in words.
        const usage = runNative(['1', '2', '3', '4', '5'], [], {joined: true});
        for (const [typed, field, text, expected] of [
            [[], '#lat1', '302513n 0180655e 321255n 0153155e', ['302513n', '0180655e', '321255n', '0153155e']],
            [[], '#lat2', '302513N 0180655E 321255N 0153155E', ['302513N', '0180655E', '321255N', '0153155E']],
            [[['#lat1', '302513N']], '#lon1', '0180655E 321255N 0153155E', ['302513N', '0180655E', '321255N', '0153155E']],
            [[['#lat1', '1'], ['#lon1', '2']], '#lat2', '3 4 5', ['1', '2', '3', '4', '5']],
            [[], '#lon1', '1 2 3 4 5', ['1', '2', '3', '4', '5']]]) {
            await page.reload();
            for (const [other, value] of typed) {
                await page.type(other, value);
            }
            await page.focus(field);
            await page.keyboard.sendCharacter(text);
            const pair = await ranBy(page, () => page.keyboard.press('Enter'));
            const pairNative = runNative(expected, [], {joined: true});
            check(pair.output === displayed(pairNative.stdout).replace(/\x07/g, ''),
                `${text} pasted into ${field} shows ${JSON.stringify(pair.output.slice(-200))}`);
            check(expected.length !== 5 || pairNative.stdout.equals(usage.stdout), 'five tokens: no usage text');
            check(expected.length !== 4 ||
                pair.status.startsWith('196.4 miles, 170.7 nautical miles, 316.1 kilometres, course 309.8 degrees. Exit status 0'),
            `the pair's result is said as ${JSON.stringify(pair.status)}`);
        }
        const region = await page.accessibility.snapshot({root: await page.$('#output')});
        check(region && region.role === 'region' && /^Output of the program/.test(region.name),
            `the transcript is ${region && region.role} ${JSON.stringify(region && region.name)} to a reader`);
        passed('the page: four or five tokens pasted into a field, as the program takes them; the result in words');

        // The results in a table with named columns, and their routes on the map, drawn from the
        // program's own points: a route along the equator stays on it; one across the 180th
        // meridian leaves the map at its edge and comes back at the other.
        const routeFile = Buffer.from('302513N 0180655E 321255N 0153155E\n000000N 0000000E 000000N 0900000E\n' +
            '000000N 1700000E 100000N 1700000W\n500000N 0000000E 500000N 0900000E\n302513N 0180655E 3212\n');
        const routePath = path.join(work, 'routes-map.txt');
        fs.writeFileSync(routePath, routeFile);
        await ranBy(page, async () => (await page.$('#file')).uploadFile(routePath));
        const drawn = await page.evaluate(() => ({
            heads: Array.from(document.querySelectorAll('#results-table th'), (th) => th.textContent),
            rows: Array.from(document.querySelectorAll('#results-table tbody tr'),
                (tr) => Array.from(tr.cells, (td) => td.textContent)),
            caption: document.getElementById('results-caption').textContent,
            routes: Array.from(document.querySelectorAll('#routes path.route:not([marker-end])'), (p) => p.getAttribute('d')),
            arrows: document.querySelectorAll('#routes path[marker-end]').length,
            starts: Array.from(document.querySelectorAll('#routes circle'), (c) => [Number(c.getAttribute('cx')), Number(c.getAttribute('cy'))]),
            mapName: document.getElementById('map').getAttribute('aria-labelledby'),
            // Land and sea at places on both sides of the 180th meridian and between.
            land: [[-175, 66], [170, 66], [10, 25], [-150, 0], [-40, 30], [175, 30]].map(([lon, lat]) =>
                document.querySelector('#map .land').isPointInFill(new DOMPoint(lon + 180, 90 - lat))),
        }));
        check(drawn.land.join() === 'true,true,true,false,false,false', `land and sea on the map: ${drawn.land}`);
        const routeNative = runNative(['routes-map.txt'], [['routes-map.txt', routeFile]]).stdout.toString('latin1')
            .split('\n').filter((line) => /\xf8$/.test(line)).map((line) => line.replace(/\xf8$/, '°').split(/ +/));
        check(drawn.heads.join() === 'From,To,Miles,Nautical miles,Kilometres,Course', `the table's columns: ${drawn.heads}`);
        check(JSON.stringify(drawn.rows) === JSON.stringify(routeNative.map((f) => [`${f[0]} ${f[1]}`, `${f[2]} ${f[3]}`, ...f.slice(4)])) &&
            drawn.caption === '4 results', `the table: ${drawn.caption} ${JSON.stringify(drawn.rows)}`);
        const pathPoints = (d) => d.split(/(?=[ML])/).map((part) => [part[0], ...part.slice(1).split(' ').map(Number)]);
        const [first, equator, across, arc] = drawn.routes.map(pathPoints);
        const near = (a, b) => Math.abs(a - b) < 0.02;
        const at = (point, lon, lat) => near(point[1], lon + 180) && near(point[2], 90 - lat);
        check(drawn.routes.length === 4 && drawn.arrows === 4 && drawn.starts.length === 4, `${drawn.routes.length} routes drawn`);
        // Along the fiftieth parallel's great circle, the route climbs past 59 degrees north.
        check(arc && Math.min(...arc.map((p) => p[2])) < 90 - 59, `the great circle from 50N 0E to 50N 90E: ${drawn.routes[3]}`);
        check(first && at(first[0], 18 + 6 / 60 + 55 / 3600, 30 + 25 / 60 + 13 / 3600) &&
            at(first[first.length - 1], 15 + 31 / 60 + 55 / 3600, 32 + 12 / 60 + 55 / 3600) &&
            near(drawn.starts[0][0], first[0][1]) && near(drawn.starts[0][1], first[0][2]),
        `the first route is not drawn between its points: ${drawn.routes[0] && drawn.routes[0].slice(0, 80)}`);
        check(equator && equator.length > 2 && equator.every((p) => near(p[2], 90)) && at(equator[equator.length - 1], 90, 0),
            `the route along the equator: ${drawn.routes[1] && drawn.routes[1].slice(0, 120)}`);
        const moves = across ? across.filter((p) => p[0] === 'M') : [];
        check(moves.length === 2 && near(moves[1][1], 0) && across.some((p) => p[0] === 'L' && near(p[1], 360)) &&
            at(across[across.length - 1], -170, 10), `the route across the 180th meridian: ${drawn.routes[2]}`);
        check(drawn.mapName === 'map-caption', 'the map has no name');
        passed('the page: the results in a table, their routes drawn on the map from the program\'s points');

        // A refused pair marks the field the program refuses, and says so.
        await page.reload();
        for (const [field, text] of [['#lat1', '302513N'], ['#lon1', '0180655E'], ['#lat2', '3212X5N'], ['#lon2', '0153155E']]) {
            await page.type(field, text);
        }
        const refusedPair = await ranBy(page, () => page.click('#compute'));
        await page.waitForFunction(() => !document.getElementById('pair-error').hidden, {timeout: 10000}).catch(() => {});
        const marks = await page.evaluate(() => ({
            invalid: ['lat1', 'lon1', 'lat2', 'lon2'].map((id) => document.getElementById(id).getAttribute('aria-invalid')),
            error: document.getElementById('pair-error').textContent,
            described: document.getElementById('lat2').getAttribute('aria-describedby'),
        }));
        check(/Error: Invalid coordinate\. Exit status 1/.test(refusedPair.status), `a refused pair is said as ${refusedPair.status}`);
        check(JSON.stringify(marks.invalid) === JSON.stringify([null, null, 'true', null]) &&
            /to latitude \(Invalid coordinate\)/.test(marks.error) && marks.described.includes('pair-error'),
        `the refused field is not marked: ${JSON.stringify(marks)}`);
        passed('the page: a refused coordinate marks its field with the program\'s message');

        // A file said in words; two files dropped, the second named as not run; a name with a
        // blank quoted on the command line; the manual's link, every time.
        const dropped = await ranBy(page, () => page.evaluate((text) => {
            const files = new DataTransfer();
            files.items.add(new File([text], 'my routes.txt'));
            files.items.add(new File([text], 'other.txt'));
            document.dispatchEvent(new DragEvent('drop', {dataTransfer: files, bubbles: true, cancelable: true}));
        }, chosen.toString('latin1')));
        const droppedWords = await page.evaluate(() => {
            const note = document.getElementById('file-note');
            return {command: document.getElementById('command').textContent,
                note: note.checkVisibility() ? note.textContent : '(hidden)'};
        });
        check(droppedWords.command === 'TARVEK "my routes.txt"', `the command line shows ${droppedWords.command}`);
        check(/other\.txt was not run/.test(droppedWords.note), `the second file dropped: ${JSON.stringify(droppedWords.note)}`);
        check(dropped.status.startsWith('2 results, 2 messages. First result, from 302513N 0180655E to 321255N 0153155E: ' +
            '196.4 miles, 170.7 nautical miles, 316.1 kilometres, course 309.8 degrees. ' +
            'First message: Error in line 4: Partial coordinate. Exit status 1'), `a file is said as ${dropped.status}`);
        const manualOpen = [];
        for (let i = 0; i < 2; ++i) {
            await page.evaluate(() => {
                document.getElementById('manual').open = false;
            });
            await page.click('#about a');
            manualOpen.push(await page.evaluate(() => document.getElementById('manual').open));
        }
        check(manualOpen.join() === 'true,true', `the manual's link opened it ${manualOpen}`);
        const headings = await page.evaluate(() => Array.from(document.querySelectorAll('#manual h3, #manual h4'),
            (h) => h.tagName + ' ' + h.textContent.replace(/\s+/g, ' ')));
        check(headings.includes('H3 IN A BROWSER') && headings.includes('H4 Code page 437'),
            `the manual's headings: ${headings.join(', ')}`);
        passed('the page: a file in words, a second file dropped, a quoted name, the manual\'s link twice, its headings');

        // Stop leaves the focus where it was.
        input = await page.$('#file');
        const slowPath = path.join(work, 'slow.txt');
        fs.writeFileSync(slowPath, '302513N 0180655E 321255N 0153155E\n'.repeat(1000000));
        await page.focus('#comments');
        const stoppedView = await ranBy(page, async () => {
            await input.uploadFile(slowPath);
            await page.focus('#stop');
            await page.keyboard.press('Enter');
        });
        const focused = await page.evaluate(() => document.activeElement.id);
        check(stoppedView.status === 'Stopped.' && focused === 'comments',
            `after Stop: ${stoppedView.status}, the focus on ${JSON.stringify(focused)}`);
        passed('the page: Stop, and the focus where it was');

        // Every reader: axe-core finds nothing, in light and dark, at desktop width and on a
        // phone; the focus ring and the placeholders have their contrast; on a phone nothing
        // but the transcript scrolls sideways.
        const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
        await page.evaluate(() => {
            document.getElementById('manual').open = true;
        });
        await ranBy(page, () => input.uploadFile(chosenPath));
        for (const scheme of ['light', 'dark']) {
            for (const width of [1280, 380]) {
                await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: scheme}]);
                await page.setViewport({width, height: 900});
                await page.focus('#lat1');
                const seen = await page.evaluate(async (axeSource) => {
                    if (!window.axe) {
                        (0, eval)(axeSource);
                    }
                    const found = await axe.run(document, {resultTypes: ['violations']});
                    const rgb = (text) => text.match(/[\d.]+/g).slice(0, 3).map(Number);
                    const luminance = (c) => {
                        const [r, g, b] = c.map((v) => {
                            v /= 255;
                            return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
                        });
                        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
                    };
                    const contrast = (a, b) => {
                        const [x, y] = [luminance(rgb(a)), luminance(rgb(b))].sort((p, q) => q - p);
                        return (x + 0.05) / (y + 0.05);
                    };
                    const page = getComputedStyle(document.body).backgroundColor;
                    const field = document.getElementById('lat1');
                    return {
                        violations: found.violations.map((v) => `${v.id} (${v.nodes.map((n) => n.target).join(' ')})`),
                        ring: contrast(getComputedStyle(field).outlineColor, page),
                        placeholder: contrast(getComputedStyle(field, '::placeholder').color,
                            getComputedStyle(field).backgroundColor),
                        wide: document.documentElement.scrollWidth - document.documentElement.clientWidth,
                        named: getComputedStyle(document.querySelector('#results-table td'), '::before').content,
                    };
                }, axeSource);
                const where = `${scheme}, ${width} px`;
                check(seen.violations.length === 0, `axe-core, ${where}: ${seen.violations.join('; ')}`);
                check(seen.ring >= 3, `the focus ring, ${where}: ${seen.ring.toFixed(2)}:1`);
                check(seen.placeholder >= 4.5, `the placeholders, ${where}: ${seen.placeholder.toFixed(2)}:1`);
                check(seen.wide <= 0, `${where}: the page scrolls ${seen.wide} px sideways`);
                check(width > 380 || seen.named === '"From: "', `${where}: a result's values are not named (${seen.named})`);
            }
        }
        await page.emulateMediaFeatures([]);
        await page.setViewport({width: 800, height: 600});
        passed('the page: no axe-core violation, contrast, no sideways scroll, light and dark, 1280 and 380 px');

        // Nothing leaves the page: the page's own file and its worker's blob are all it loads, and
        // its policy refuses a connection the test itself tries.
        const refused = await page.evaluate(() => fetch('http://127.0.0.1:9/').then(() => false, () => true));
        const violations = await page.evaluate(() => window.policyViolations);
        check(refused && violations.includes('connect-src'), `a fetch from the page was not refused by its policy (${violations})`);
        const outside = requests.filter((url) => url !== pageUrl && !url.startsWith('blob:'));
        check(outside.length === 0, `requests left the page: ${outside.join(' ')}`);
        passed(`no request left the page (${requests.length} loads of the page and its worker)`);

        if (millionPath) {
            await page.reload();
            // What the progress bar's text says while the file is read.
            await page.evaluate(() => {
                window.progressSeen = [];
                new MutationObserver(() => window.progressSeen.push(
                    document.getElementById('progress-text').textContent))
                    .observe(document.getElementById('progress-text'), {childList: true});
                window.statusSeen = [];
                new MutationObserver(() => window.statusSeen.push(document.getElementById('status').textContent))
                    .observe(document.getElementById('status'), {childList: true});
            });
            const started = Date.now();
            const big = await ranBy(page, async () => (await page.$('#file')).uploadFile(path.resolve(millionPath)), 600000);
            const seconds = (Date.now() - started) / 1000;
            const one = runNative([path.resolve(millionPath)], [], {env: {TARVEK_THREADS: '1'}});
            const all = runNative([path.resolve(millionPath)], []);
            check(/Exit status [01] /.test(big.status), 'the million pairs did not finish');
            const nativeResults = one.stdout.toString('latin1').split('\n').filter((line) =>
                / +\d+\.\d +\d+\.\d +\d+\.\d +\d+\.\d\xf8$/.test(line)).length;
            const nativeMessages = one.stderr.toString('latin1').split('\n').length - 1;
            check(big.status.startsWith(`${nativeResults.toLocaleString('en')} results, ` +
                `${nativeMessages.toLocaleString('en')} messages.`), `the million pairs are said as ${big.status.slice(0, 80)}`);
            const progressSeen = await page.evaluate(() => window.progressSeen);
            check(progressSeen.some((text) => {
                const [done, size] = text.split(' of ').map(parseFloat);
                return done < size;
            }), `no progress shown while the file was read: ${progressSeen.join(', ')}`);
            const statusSeen = await page.evaluate(() => window.statusSeen);
            check(statusSeen.some((text) => /^Running: [1-9]0% of \d+ MB read\.$/.test(text)),
                `no progress said in the live region: ${statusSeen.slice(0, 5).join(' | ')}`);
            // Past what the page keeps, each save runs the program again: downloaded where the
            // browser lets no page write a file it chooses, else written as it comes into the file
            // (here a stand-in for the browser's, which keeps what it is given).
            const base = path.basename(millionPath).replace(/\.[^.]*$/, '');
            await page.evaluate(() => {
                window.showSaveFilePicker = undefined;
            });
            await page.click('#save-cp437');
            const bigSaved = await downloaded(downloads, base + '.out', 120);
            check(bigSaved && sha256(bigSaved) === sha256(one.stdout),
                `the million pairs saved: ${bigSaved ? bigSaved.length : 'no'} bytes, not the native program's ${one.stdout.length}`);
            await page.click('#save-messages');
            const bigErr = await downloaded(downloads, base + '.err', 120);
            check(bigErr && sha256(bigErr) === sha256(one.stderr),
                `the million pairs' messages saved: ${bigErr ? bigErr.length : 'no'} bytes, not the native program's ${one.stderr.length}`);
            const streamed = async (button) => {
                await page.evaluate(() => {
                    window.chosenFile = null;
                    window.showSaveFilePicker = async ({suggestedName}) => ({
                        createWritable: async () => {
                            const parts = [];
                            return {
                                write: async (bytes) => parts.push(new Blob([bytes])),
                                close: async () => {
                                    window.chosenFile = {name: suggestedName, blob: new Blob(parts)};
                                },
                                abort: async () => {},
                            };
                        },
                    });
                });
                await page.click(button);
                await page.waitForFunction(() => window.chosenFile, {timeout: 120000});
                return page.evaluate(async () => ({name: window.chosenFile.name, size: window.chosenFile.blob.size,
                    sha256: Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', await window.chosenFile.blob.arrayBuffer())),
                        (b) => b.toString(16).padStart(2, '0')).join('')}));
            };
            const bigStreamed = await streamed('#save-cp437');
            check(bigStreamed.name === base + '.out' && bigStreamed.sha256 === sha256(one.stdout),
                `the million pairs written as they come: ${bigStreamed.name}, ${bigStreamed.size} bytes, not the native program's`);
            const bigUtf8 = await streamed('#save-utf8');
            const bigJoined = runNative([path.resolve(millionPath)], [], {joined: true, env: {TARVEK_THREADS: '1'}});
            const bigShown = Buffer.from(displayed(bigJoined.stdout).replace(/\x07/g, ''), 'utf8');
            check(bigUtf8.name === base + '-utf8.txt' && bigUtf8.sha256 === sha256(bigShown),
                `the million pairs written as UTF-8: ${bigUtf8.size} bytes, not the ${bigShown.length} the page shows`);
            passed('the page: a million pairs chosen, read with progress shown, its saves run again, downloaded and written as they come');
            console.log(`a million pairs: ${seconds.toFixed(2)} s in the page (chosen, read, shown), ` +
                `${one.seconds.toFixed(2)} s native on one thread (${(seconds / one.seconds).toFixed(1)}x), ` +
                `${all.seconds.toFixed(2)} s native on every CPU`);
        }
    } finally {
        await browser.close();
        fs.rmSync(work, {recursive: true, force: true});
    }
    if (failures.length) {
        console.log(`${failures.length} checks failed`);
        process.exitCode = 1;
    } else {
        console.log('all checks passed');
    }
}

main().catch((error) => {
    console.log(`browser_test: ${error && error.stack ? error.stack : error}`);
    process.exitCode = 2;
});
