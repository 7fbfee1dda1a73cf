// The page: window.tarvek.run, the script interface the page itself uses, and the form around
// it. Each run takes a worker of its own, which the run's end or a stop ends.
(function () {
    'use strict';

    var compiled = null;
    // The compiled module, made once from the bytes inside the page and shared by every run.
    function compiledModule() {
        if (!compiled) {
            var text = atob(TARVEK_WASM_BASE64);
            var bytes = new Uint8Array(text.length);
            for (var i = 0; i < text.length; ++i) {
                bytes[i] = text.charCodeAt(i);
            }
            compiled = WebAssembly.compile(bytes);
        }
        return compiled;
    }

    var workerUrl = null;
    function workerScript() {
        if (!workerUrl) {
            var source = new Blob([TARVEK_WORKER_SOURCE], {type: 'text/javascript'});
            workerUrl = URL.createObjectURL(source);
        }
        return workerUrl;
    }

    function fileEntries(files) {
        if (!files) {
            return [];
        }
        var entries = files instanceof Map ? Array.from(files.entries()) : Object.entries(files);
        return entries.map(function (entry) {
            var data = entry[1];
            if (!(data instanceof Uint8Array || data instanceof Blob)) {
                throw new TypeError('tarvek.run: the file ' + entry[0] +
                    ' is neither a Uint8Array nor a Blob');
            }
            return [String(entry[0]), data];
        });
    }

    // tarvek.run(args, files, options): runs the program with the arguments args (strings, or
    // Uint8Arrays of bytes) in a directory that holds files (name to Uint8Array or Blob, a
    // plain object or a Map). Gives a promise of {stdout, stderr, output, status}: the bytes a
    // run on Linux writes to a file or pipe on each stream, both streams in the order that
    // 2>&1 gives (output), and the exit status. options.onWrite(fd, bytes) hears each block as
    // the program writes it (fd 1 or 2), options.onRead(done, size) how far it has read a file,
    // options.signal (an AbortSignal) stops the run; options.keep = false keeps no bytes (the
    // output then comes only as it is written), and options.blobs = true adds blobs: {stdout,
    // stderr, output}, the same bytes as Blobs, which the browser may keep on disk (with
    // options.keepBytes, only while the output is at most that many bytes; blobs is null past
    // it). The result's counts: {lines, results, messages, firstMessage (its bytes)} are the
    // run's lines, result lines and messages. The page's own: options.lines hands onWrite the
    // blocks only up to that many lines, and options.save ('stdout', 'stderr', or 'utf8': both
    // streams as the page shows them) keeps only that save, as the Blob saved, and hands onWrite
    // nothing; with options.stream, it hands onWrite that save's bytes (as fd 1) and keeps none.
    function run(args, files, options) {
        options = options || {};
        var blocks = [];
        var argv = Array.from(args || [], function (arg) {
            return arg instanceof Uint8Array ? arg : String(arg);
        });
        var entries;
        try {
            entries = fileEntries(files);
        } catch (error) {
            return Promise.reject(error);
        }
        return compiledModule().then(function (module) {
            var job = {module: module, args: argv, files: entries, blobs: Boolean(options.blobs),
                keepBytes: options.keepBytes, lines: options.lines, save: options.save,
                stream: Boolean(options.stream)};
            return inWorker(job, options, function (message, resolve) {
                if (message.type === 'exit') {
                    var of = function (fd) {
                        return tarvekJoin(blocks.filter(function (block) {
                            return fd === 0 || block.fd === fd;
                        }).map(function (block) {
                            return block.bytes;
                        }));
                    };
                    var result = {stdout: of(1), stderr: of(2), output: of(0), status: message.status,
                        counts: message.counts};
                    if (options.blobs) {
                        result.blobs = message.blobs;
                    }
                    if (options.save) {
                        result.saved = message.saved;
                    }
                    resolve(result);
                } else if (message.type === 'write') {
                    // Each block: its stream and where it lies in the batch's bytes.
                    for (var i = 0; i < message.blocks.length; i += 3) {
                        var block = {fd: message.blocks[i], bytes: message.bytes.subarray(
                            message.blocks[i + 1], message.blocks[i + 2])};
                        if (options.keep !== false) {
                            blocks.push(block);
                        }
                        if (options.onWrite) {
                            options.onWrite(block.fd, block.bytes);
                        }
                    }
                } else if (message.type === 'read') {
                    if (options.onRead) {
                        options.onRead(message.done, message.size);
                    }
                }
            });
        });
    }

    // Runs one job in a worker of its own: hear(message, resolve) takes each message of the
    // worker but an error; the promise settles once, when the job ends, fails or is stopped,
    // and the worker ends with it.
    function inWorker(job, options, hear) {
        return new Promise(function (resolve, reject) {
            var worker = new Worker(workerScript());
            var done = false;
            function end() {
                done = true;
                worker.terminate();
            }
            if (options.signal) {
                if (options.signal.aborted) {
                    end();
                    reject(new DOMException('The run was stopped', 'AbortError'));
                    return;
                }
                options.signal.addEventListener('abort', function () {
                    if (!done) {
                        end();
                        reject(new DOMException('The run was stopped', 'AbortError'));
                    }
                });
            }
            worker.onmessage = function (event) {
                if (done) {
                    return;
                }
                if (event.data.type === 'error') {
                    end();
                    reject(new Error('tarvek.run: ' + event.data.message));
                    return;
                }
                hear(event.data, function (value) {
                    end();
                    resolve(value);
                });
            };
            worker.onmessageerror = function () {
                if (!done) {
                    end();
                    reject(new Error('tarvek.run: a message of the worker could not be read'));
                }
            };
            worker.onerror = function (event) {
                event.preventDefault();
                if (!done) {
                    end();
                    reject(new Error('tarvek.run: ' + (event.message || 'the worker failed')));
                }
            };
            worker.postMessage(job);
        });
    }

    // The output's bytes (a Blob) as the page shows them, in UTF-8, converted in a worker.
    function utf8Text(blob) {
        return inWorker({convert: true, blob: blob}, {}, function (message, resolve) {
            if (message.type === 'converted') {
                resolve(message.blob);
            }
        });
    }

    window.tarvek = Object.freeze({run: run, version: TARVEK_VERSION});

    // The form.
    var byId = function (id) {
        return document.getElementById(id);
    };
    var fields = ['lat1', 'lon1', 'lat2', 'lon2'].map(byId);
    // What the form calls each field in its messages.
    var fieldNames = ['from latitude', 'from longitude', 'to latitude', 'to longitude'];
    // A pair every field's text is tried with, alone, to find which field the program refuses.
    var samplePair = ['302513N', '0180655E', '321255N', '0153155E'];
    var result = byId('result');
    var output = byId('output');
    var status = byId('status');
    var command = byId('command');
    var pairError = byId('pair-error');
    var fileInput = byId('file');
    var fileNote = byId('file-note');
    var comments = byId('comments');
    var progressBox = byId('progress-box');
    var progress = byId('progress');
    var progressText = byId('progress-text');
    var saveBox = byId('save');
    var resultsBox = byId('results');
    var resultsBody = byId('results-table').tBodies[0];
    var resultsCaption = byId('results-caption');
    var routes = byId('routes');
    var mapCaption = byId('map-caption');
    // The most results the table lists and the map draws.
    var tableRowsMax = 100;
    var mapRoutesMax = 20;
    // The most lines the page shows; the saved files hold all of them.
    var shownLinesMax = 5000;
    // The most output a run keeps for its saves, both streams and each; a larger one is run
    // again for a save, straight into the file saved, as the same input gives the same bytes.
    var keptBytesMax = 1 << 24;
    var current = null; // the run on screen: {stop, blobs: its saved streams, name, ...}
    var chosen = null;  // the file chosen last

    function megabytes(bytes) {
        return (bytes / 1e6).toFixed(bytes < 1e7 ? 1 : 0) + ' MB';
    }
    function counted(count, one, many) {
        return count.toLocaleString('en') + ' ' + (count === 1 ? one : many);
    }

    // The command line as a DOS user types it: a word with a blank or a quote goes in quotes.
    function commandWord(arg) {
        return arg === '' || /[\s"]/.test(arg) ? '"' + arg.replace(/"/g, '\\"') + '"' : arg;
    }

    // A result line as the program prints it: the four texts, three distances and the course.
    var resultLine = /^([^:\s]\S*) (\S+) +(\S+) (\S+) +(\d+\.\d) +(\d+\.\d) +(\d+\.\d) +(\d+\.\d)°$/;
    function parseResult(line) {
        var match = resultLine.exec(line);
        return match && {from: [match[1], match[2]], to: [match[3], match[4]], miles: match[5],
            nauticalMiles: match[6], kilometres: match[7], course: match[8]};
    }
    // A result in words, as the live region says it.
    function resultWords(r) {
        return r.miles + ' miles, ' + r.nauticalMiles + ' nautical miles, ' + r.kilometres +
            ' kilometres, course ' + r.course + ' degrees';
    }
    // A message without the bell and the doubled blanks a terminal shows.
    function messageWords(line) {
        return line.replace(/\x07/g, '').replace(/\s+/g, ' ').trim();
    }

    // The page's state for tests and styles: running, done, failed or stopped.
    function setState(state) {
        result.dataset.state = state;
    }

    // Where the focus goes when what holds it goes away: back where it was before the run.
    function keepFocus(job, leaving) {
        if (leaving.contains(document.activeElement)) {
            var back = job.focusBefore;
            (back && back !== document.body && back.isConnected && !back.closest('[hidden]') ? back : fileInput).focus();
        }
    }

    function start(args, files, name, mode) {
        if (current) {
            current.stop.abort();
        }
        var job = {stop: new AbortController(), blobs: null, name: name, mode: mode, args: args,
            focusBefore: document.activeElement, results: [], messages: 0, firstMessage: null,
            resultCount: 0, files: null};
        current = job;
        var decoder = new TarvekLineDecoder();
        var lines = 0;
        var more = 0;
        var readStep = -1;
        output.textContent = '';
        saveBox.hidden = true;
        resultsBox.hidden = true;
        setState('running');
        status.textContent = 'Running…';
        command.textContent = 'TARVEK ' + args.map(commandWord).join(' ');
        progressBox.hidden = !files.length;
        progress.value = 0;
        progressText.textContent = '';
        var pending = '';
        var painting = false;
        // Shows the text of whole lines, up to the most the page shows; past them only counts.
        function show(text) {
            // The terminal rings the bell; it shows nothing.
            text = text.replace(/\x07/g, '');
            var parts = text.split('\n');
            var i = 0;
            for (; i < parts.length - 1 && lines < shownLinesMax; ++i) {
                pending += parts[i] + '\n';
                ++lines;
                var parsed = parseResult(parts[i]);
                if (parsed) {
                    job.results.push(parsed);
                }
            }
            if (lines < shownLinesMax) {
                pending += parts[parts.length - 1];
            }
            if (!painting) {
                painting = true;
                requestAnimationFrame(paint);
            }
        }
        function paint() {
            painting = false;
            if (job === current && pending) {
                output.append(pending);
                pending = '';
            }
        }
        // The worker hands over no more lines than the page shows; it counts the rest.
        function written(fd, bytes) {
            if (lines < shownLinesMax) {
                show(decoder.push(bytes));
            }
        }
        var runFiles = {};
        files.forEach(function (file) {
            runFiles[file.name] = file;
        });
        job.files = runFiles;
        run(args, runFiles, {
            signal: job.stop.signal,
            keep: false,
            blobs: true,
            keepBytes: keptBytesMax,
            lines: shownLinesMax,
            onWrite: written,
            onRead: function (done, size) {
                progress.value = size ? done / size : 1;
                progressText.textContent = megabytes(done) + ' of ' + megabytes(size);
                // The live region hears of each tenth read.
                var step = size ? Math.floor(10 * done / size) : 10;
                if (step !== readStep && step < 10) {
                    readStep = step;
                    status.textContent = 'Running: ' + (step * 10) + '% of ' + megabytes(size) + ' read.';
                }
            },
        }).then(function (ran) {
            if (lines < shownLinesMax) {
                show(decoder.end());
            }
            paint();
            if (job !== current) {
                return;
            }
            job.blobs = ran.blobs;
            job.resultCount = ran.counts.results;
            job.messages = ran.counts.messages;
            job.firstMessage = ran.counts.firstMessage && messageWords(tarvekLineText(ran.counts.firstMessage));
            more = ran.counts.lines - lines;
            if (more) {
                output.append('\n… ' + more.toLocaleString('en') + ' more lines, not shown here: ' +
                    'the saves below hold every line.\n');
            }
            keepFocus(job, progressBox);
            progressBox.hidden = true;
            status.textContent = summary(job, ran.status);
            showResults(job);
            setState('done');
            saveBox.hidden = false;
            if (job.mode === 'pair') {
                markFields(job, ran.status);
            }
        }, function (error) {
            if (job !== current) {
                return;
            }
            keepFocus(job, progressBox);
            progressBox.hidden = true;
            var stopped = error.name === 'AbortError';
            status.textContent = stopped ? 'Stopped.' : String(error.message);
            setState(stopped ? 'stopped' : 'failed');
        });
    }

    // What the run gave, in words: the results, the first message, the exit status.
    function summary(job, exitStatus) {
        var words = [];
        if (job.mode === 'pair' && job.results.length === 1) {
            words.push(resultWords(job.results[0]) + '.');
        } else if (job.mode !== 'pair') {
            words.push(counted(job.resultCount, 'result', 'results') + ', ' +
                counted(job.messages, 'message', 'messages') + '.');
            if (job.results.length) {
                var first = job.results[0];
                words.push('First result, from ' + first.from.join(' ') + ' to ' + first.to.join(' ') +
                    ': ' + resultWords(first) + '.');
            }
        }
        if (job.firstMessage) {
            words.push((job.mode === 'pair' ? '' : 'First message: ') + job.firstMessage + '.');
        }
        words.push('Exit status ' + exitStatus + (exitStatus === 0 ? ' (no errors).' : ' (an error was reported).'));
        return words.join(' ');
    }

    // After a refused pair, each field the program refuses alone (tried with the others of a
    // pair it takes) is marked, with the program's own message.
    function markFields(job, exitStatus) {
        fields.forEach(function (field) {
            field.removeAttribute('aria-invalid');
        });
        pairError.textContent = '';
        pairError.hidden = true;
        if (exitStatus === 0 || job.args.length !== 4) {
            return;
        }
        Promise.all(job.args.map(function (text, index) {
            var args = samplePair.slice();
            args[index] = text;
            return run(args, {}).then(function (alone) {
                return alone.status !== 0 && messageWords(new TextDecoder().decode(alone.stderr));
            });
        })).then(function (refused) {
            if (job !== current) {
                return;
            }
            var named = [];
            refused.forEach(function (message, index) {
                if (message) {
                    fields[index].setAttribute('aria-invalid', 'true');
                    named.push(fieldNames[index] + ' (' + message.replace(/^Error: /, '') + ')');
                }
            });
            if (named.length) {
                pairError.textContent = 'Not a coordinate the program takes: ' + named.join(', ') + '.';
                pairError.hidden = false;
            }
        });
    }

    // A point of a result line as the program printed it (DDMMSSH, DDDMMSSH), in degrees.
    function degrees(text) {
        var digits = text.length - 1;
        var whole = Number(text.slice(0, digits - 4));
        var value = whole + Number(text.slice(digits - 4, digits - 2)) / 60 + Number(text.slice(digits - 2, digits)) / 3600;
        return /[SW]$/.test(text) ? -value : value;
    }
    function unitVector(point) {
        var lat = point[1] * Math.PI / 180;
        var lon = point[0] * Math.PI / 180;
        return [Math.cos(lat) * Math.cos(lon), Math.cos(lat) * Math.sin(lon), Math.sin(lat)];
    }
    function lonLat(v) {
        return [Math.atan2(v[1], v[0]) * 180 / Math.PI,
            Math.atan2(v[2], Math.sqrt(v[0] * v[0] + v[1] * v[1])) * 180 / Math.PI];
    }
    // Points along the great circle between the program's two points of a result, a degree
    // apart or closer; for antipodes, whose great circles are all the shortest way, the one the
    // program's course starts along.
    function routePoints(r) {
        var from = [degrees(r.from[1]), degrees(r.from[0])];
        var to = [degrees(r.to[1]), degrees(r.to[0])];
        var a = unitVector(from);
        var b = unitVector(to);
        var dot = Math.max(-1, Math.min(1, a[0] * b[0] + a[1] * b[1] + a[2] * b[2]));
        var angle = Math.acos(dot);
        var steps = Math.max(1, Math.ceil(angle * 180 / Math.PI));
        var points = [from];
        if (Math.sin(angle) < 1e-9) {
            if (angle < 1) {
                return [from, to];
            }
            // Antipodes: the direction the course gives at the start, east and north of it.
            var lat = from[1] * Math.PI / 180;
            var lon = from[0] * Math.PI / 180;
            var course = Number(r.course) * Math.PI / 180;
            var north = [-Math.sin(lat) * Math.cos(lon), -Math.sin(lat) * Math.sin(lon), Math.cos(lat)];
            var east = [-Math.sin(lon), Math.cos(lon), 0];
            var heading = [0, 1, 2].map(function (i) {
                return Math.cos(course) * north[i] + Math.sin(course) * east[i];
            });
            for (var k = 1; k <= steps; ++k) {
                var t = k / steps * Math.PI;
                points.push(lonLat([0, 1, 2].map(function (i) {
                    return Math.cos(t) * a[i] + Math.sin(t) * heading[i];
                })));
            }
            return points;
        }
        for (var j = 1; j <= steps; ++j) {
            var f = j / steps;
            var wa = Math.sin((1 - f) * angle) / Math.sin(angle);
            var wb = Math.sin(f * angle) / Math.sin(angle);
            points.push(lonLat([0, 1, 2].map(function (i) {
                return wa * a[i] + wb * b[i];
            })));
        }
        return points;
    }
    // The points as a path on the map, broken where it crosses the 180th meridian, and where it
    // passes a pole (points a degree apart whose longitudes differ by more than a right angle, or
    // both within a degree of the pole).
    function mapPath(points) {
        var x = function (lon) {
            return (lon + 180).toFixed(2);
        };
        var y = function (lat) {
            return (90 - lat).toFixed(2);
        };
        var d = 'M' + x(points[0][0]) + ' ' + y(points[0][1]);
        for (var i = 1; i < points.length; ++i) {
            var p = points[i - 1];
            var q = points[i];
            if (Math.abs(q[0] - p[0]) > 180) {
                var edge = p[0] > 0 ? 180 : -180;
                var unwrapped = q[0] + (edge > 0 ? 360 : -360);
                var lat = p[1] + (q[1] - p[1]) * (edge - p[0]) / (unwrapped - p[0]);
                d += 'L' + x(edge) + ' ' + y(lat) + 'M' + x(-edge) + ' ' + y(lat);
            } else if (Math.abs(q[0] - p[0]) > 90 || (Math.abs(p[1]) > 89 && Math.abs(q[1]) > 89)) {
                var pole = p[1] > 0 ? 90 : -90;
                d += 'L' + x(p[0]) + ' ' + y(pole) + 'M' + x(q[0]) + ' ' + y(pole);
            }
            d += 'L' + x(q[0]) + ' ' + y(q[1]);
        }
        return d;
    }
    function svg(name, attributes) {
        var element = document.createElementNS('http://www.w3.org/2000/svg', name);
        Object.keys(attributes).forEach(function (key) {
            element.setAttribute(key, attributes[key]);
        });
        return element;
    }

    // The results as a table with named columns, and their routes on the map: the pair's, or
    // a file's first ones.
    function showResults(job) {
        resultsBody.textContent = '';
        routes.textContent = '';
        if (!job.results.length) {
            return;
        }
        var listed = job.results.slice(0, tableRowsMax);
        var labels = ['From', 'To', 'Miles', 'Nautical miles', 'Kilometres', 'Course'];
        listed.forEach(function (r) {
            var row = resultsBody.insertRow();
            [r.from.join(' '), r.to.join(' '), r.miles, r.nauticalMiles, r.kilometres, r.course + '°']
                .forEach(function (text, i) {
                    var cell = row.insertCell();
                    cell.textContent = text;
                    cell.dataset.label = labels[i];
                });
        });
        var total = job.mode === 'pair' ? 1 : job.resultCount;
        resultsCaption.textContent = job.mode === 'pair' ? 'The pair' :
            listed.length < total ? 'The first ' + counted(listed.length, 'result', 'results') + ' of ' +
                total.toLocaleString('en') : counted(total, 'result', 'results');
        var drawn = job.results.slice(0, mapRoutesMax);
        drawn.forEach(function (r) {
            var points = routePoints(r);
            var start = points[0];
            routes.appendChild(svg('path', {'class': 'route', d: mapPath(points)}));
            // The course: an arrow along the route's first degree.
            var ahead = points[Math.min(points.length - 1, 3)];
            if (Math.abs(ahead[0] - start[0]) < 180) {
                routes.appendChild(svg('path', {'class': 'route', d: mapPath([start, ahead]),
                    'marker-end': 'url(#arrow)'}));
            }
            routes.appendChild(svg('circle', {'class': 'start', cx: (start[0] + 180).toFixed(2),
                cy: (90 - start[1]).toFixed(2), r: 1.8}));
        });
        if (drawn.length === 1) {
            var label = svg('text', {x: Math.min(330, drawn.length && routePoints(drawn[0])[0][0] + 184).toFixed(1),
                y: Math.max(8, 90 - routePoints(drawn[0])[0][1] - 3).toFixed(1)});
            label.textContent = drawn[0].course + '°';
            routes.appendChild(label);
        }
        var first = drawn[0];
        mapCaption.textContent = (drawn.length === 1 ? 'The great-circle route from ' + first.from.join(' ') +
            ' to ' + first.to.join(' ') + ', its start marked with a dot and its course, ' + first.course +
            '°, with an arrow' : 'The great-circle routes of the first ' + counted(drawn.length, 'result', 'results') +
            ', each start marked with a dot and an arrow along its course') +
            ', on a map of the world (Natural Earth\u2019s land, longitude across, latitude up).';
        resultsBox.hidden = false;
    }

    // Tokens pasted or typed into one field: four fill the four fields; two or three the
    // fields from this one on, where they fit; any other count stays as it is, and the program
    // takes every token of the form as its command line (five show its usage text).
    fields.forEach(function (field, index) {
        field.addEventListener('input', function () {
            var tokens = field.value.trim().split(/\s+/).filter(Boolean);
            var from = tokens.length === 4 ? 0 : index;
            if (tokens.length < 2 || from + tokens.length > 4) {
                return;
            }
            tokens.forEach(function (token, i) {
                fields[from + i].value = token;
            });
            fields[from + tokens.length - 1].focus();
        });
    });
    byId('pair-form').addEventListener('submit', function (event) {
        event.preventDefault();
        var args = [];
        fields.forEach(function (field) {
            args = args.concat(field.value.trim().split(/\s+/).filter(Boolean));
        });
        start(args, [], 'tarvek', 'pair');
    });

    function runChosen() {
        if (!chosen) {
            return;
        }
        var args = [chosen.name];
        if (comments.checked) {
            args.push('/C');
        }
        start(args, [chosen], chosen.name.replace(/\.[^.]*$/, ''), 'file');
    }
    function choose(files) {
        chosen = files[0];
        fileNote.textContent = files.length > 1 ? 'Only the first file runs: ' +
            Array.from(files).slice(1).map(function (file) {
                return file.name;
            }).join(', ') + ' ' + (files.length > 2 ? 'were' : 'was') + ' not run.' : '';
        fileNote.hidden = files.length < 2;
        runChosen();
    }
    fileInput.addEventListener('change', function () {
        if (fileInput.files.length) {
            choose(fileInput.files);
        }
    });
    comments.addEventListener('change', runChosen);
    byId('stop').addEventListener('click', function () {
        if (current) {
            current.stop.abort();
        }
    });

    var box = byId('file-box');
    document.addEventListener('dragover', function (event) {
        event.preventDefault();
        box.classList.add('dropping');
    });
    document.addEventListener('dragleave', function (event) {
        if (!event.relatedTarget) {
            box.classList.remove('dropping');
        }
    });
    document.addEventListener('drop', function (event) {
        event.preventDefault();
        box.classList.remove('dropping');
        var files = event.dataTransfer && event.dataTransfer.files;
        if (files && files.length) {
            fileInput.files = files;
            choose(files);
        }
    });

    // The manual is folded away; a link to it, or to a part of it, unfolds it, every time.
    var manual = byId('manual');
    function showManual() {
        if (/^#manual/.test(location.hash)) {
            manual.open = true;
        }
    }
    window.addEventListener('hashchange', showManual);
    document.addEventListener('click', function (event) {
        var link = event.target.closest && event.target.closest('a[href^="#manual"]');
        if (link) {
            manual.open = true;
        }
    });
    showManual();

    function save(blob, name) {
        var link = document.createElement('a');
        link.href = URL.createObjectURL(blob);
        link.download = name;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(function () {
            URL.revokeObjectURL(link.href);
        }, 60000);
    }
    // A save the program writes as it runs again, straight into a file the user chooses, as it
    // comes: the page holds none of it. The writes go in order, each after the one before.
    function streamedSave(job, kind, name) {
        return window.showSaveFilePicker({suggestedName: name}).then(function (handle) {
            return handle.createWritable();
        }).then(function (file) {
            var written = Promise.resolve();
            return run(job.args, job.files, {keep: false, save: kind, stream: true,
                onWrite: function (fd, bytes) {
                    written = written.then(function () {
                        return file.write(bytes);
                    });
                }}).then(function () {
                return written;
            }).then(function () {
                return file.close();
            }, function (error) {
                return file.abort().then(function () {
                    throw error;
                });
            });
        });
    }

    // A save: from what the run kept; or from the program run again into the save alone,
    // written as it comes where the browser lets the page write a file it is given, else kept
    // as a Blob (which the browser may hold on disk) and downloaded. Its button says it is busy;
    // the status line says when a save fails.
    function saveRun(kind, button, name) {
        var job = current;
        var kept = job.blobs && {stdout: job.blobs.stdout, stderr: job.blobs.stderr}[kind];
        if (kept) {
            save(kept, name);
            return;
        }
        button.disabled = true;
        button.setAttribute('aria-busy', 'true');
        var made = kind === 'utf8' && job.blobs ? utf8Text(job.blobs.output).then(function (blob) {
            save(blob, name);
        }) : window.showSaveFilePicker ? streamedSave(job, kind, name) :
            run(job.args, job.files, {keep: false, save: kind}).then(function (ran) {
                save(ran.saved, name);
            });
        made.catch(function (error) {
            // A choice of file the user cancelled is no failure.
            if (error.name !== 'AbortError') {
                status.textContent = 'The save failed: ' + error.message;
            }
        }).then(function () {
            button.disabled = false;
            button.removeAttribute('aria-busy');
        });
    }
    // What a redirected run writes to each stream: the code page 437 bytes of the DOS program;
    // and both streams as the page shows them, in UTF-8.
    [['save-cp437', 'stdout', '.out'], ['save-messages', 'stderr', '.err'], ['save-utf8', 'utf8', '-utf8.txt']]
        .forEach(function (entry) {
            var button = byId(entry[0]);
            button.addEventListener('click', function () {
                saveRun(entry[1], button, current.name + entry[2]);
            });
        });
})();
