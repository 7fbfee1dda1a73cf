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
    // stderr, output}, the same bytes as Blobs, which the browser may keep on disk.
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
            var job = {module: module, args: argv, files: entries, blobs: Boolean(options.blobs)};
            return inWorker(job, options, function (message, resolve) {
                if (message.type === 'exit') {
                    var of = function (fd) {
                        return tarvekJoin(blocks.filter(function (block) {
                            return fd === 0 || block.fd === fd;
                        }).map(function (block) {
                            return block.bytes;
                        }));
                    };
                    var result = {stdout: of(1), stderr: of(2), output: of(0), status: message.status};
                    if (message.blobs) {
                        result.blobs = message.blobs;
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
    var output = byId('output');
    var status = byId('status');
    var command = byId('command');
    var fileInput = byId('file');
    var comments = byId('comments');
    var progressBox = byId('progress-box');
    var progress = byId('progress');
    var progressText = byId('progress-text');
    var saveBox = byId('save');
    // The most lines the page shows; the saved files hold all of them.
    var shownLinesMax = 5000;
    var current = null; // the run on screen: {stop, blobs: its saved streams, name}
    var chosen = null;  // the file chosen last

    function megabytes(bytes) {
        return (bytes / 1e6).toFixed(bytes < 1e7 ? 1 : 0) + ' MB';
    }

    function start(args, files, name) {
        if (current) {
            current.stop.abort();
        }
        var job = {stop: new AbortController(), blobs: null, name: name};
        current = job;
        var decoder = new TarvekLineDecoder();
        var shown = [];
        var lines = 0;
        var more = 0;
        output.textContent = '';
        saveBox.hidden = true;
        status.textContent = 'Running…';
        command.textContent = 'TARVEK ' + args.join(' ');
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
            }
            more += parts.length - 1 - i;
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
        // Lines past those shown are counted, not decoded.
        function written(bytes) {
            if (lines < shownLinesMax) {
                show(decoder.push(bytes));
                return;
            }
            for (var i = bytes.indexOf(10); i >= 0; i = bytes.indexOf(10, i + 1)) {
                ++more;
            }
        }
        var runFiles = {};
        files.forEach(function (file) {
            runFiles[file.name] = file;
        });
        run(args, runFiles, {
            signal: job.stop.signal,
            keep: false,
            blobs: true,
            onWrite: function (fd, bytes) {
                written(bytes);
            },
            onRead: function (done, size) {
                progress.value = size ? done / size : 1;
                progressText.textContent = megabytes(done) + ' of ' + megabytes(size);
            },
        }).then(function (result) {
            if (lines < shownLinesMax) {
                show(decoder.end());
            }
            paint();
            if (job !== current) {
                return;
            }
            job.blobs = result.blobs;
            if (more) {
                output.append('\n… ' + more.toLocaleString('en') + ' more lines, not shown here: ' +
                    'the saves below hold every line.\n');
            }
            progressBox.hidden = true;
            status.textContent = 'Exit status ' + result.status +
                (result.status === 0 ? ' (no errors).' : ' (an error was reported).');
            saveBox.hidden = false;
        }, function (error) {
            if (job !== current) {
                return;
            }
            progressBox.hidden = true;
            status.textContent = error.name === 'AbortError' ? 'Stopped.' : String(error.message);
        });
    }

    // Four tokens pasted or typed into one field go into the four fields.
    fields.forEach(function (field, index) {
        field.addEventListener('input', function () {
            var tokens = field.value.trim().split(/\s+/);
            if (tokens.length < 2) {
                return;
            }
            var from = tokens.length >= 4 ? 0 : index;
            tokens.slice(0, 4 - from).forEach(function (token, i) {
                fields[from + i].value = token;
            });
            fields[Math.min(3, from + tokens.length - 1)].focus();
        });
    });
    byId('pair-form').addEventListener('submit', function (event) {
        event.preventDefault();
        start(fields.map(function (field) {
            return field.value.trim();
        }), [], 'tarvek');
    });

    function runChosen() {
        if (!chosen) {
            return;
        }
        var args = [chosen.name];
        if (comments.checked) {
            args.push('/C');
        }
        start(args, [chosen], chosen.name.replace(/\.[^.]*$/, ''));
    }
    fileInput.addEventListener('change', function () {
        if (fileInput.files.length) {
            chosen = fileInput.files[0];
            runChosen();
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
            chosen = files[0];
            runChosen();
        }
    });

    // The manual is folded away; a link to it unfolds it.
    function showManual() {
        if (location.hash === '#manual') {
            byId('manual').open = true;
        }
    }
    window.addEventListener('hashchange', showManual);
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
    // What a redirected run writes to each stream: the code page 437 bytes of the DOS program.
    byId('save-cp437').addEventListener('click', function () {
        save(current.blobs.stdout, current.name + '.out');
    });
    byId('save-messages').addEventListener('click', function () {
        save(current.blobs.stderr, current.name + '.err');
    });
    // Both streams as the page shows them, in UTF-8.
    byId('save-utf8').addEventListener('click', function () {
        var job = current;
        var button = byId('save-utf8');
        button.disabled = true;
        utf8Text(job.blobs.output).then(function (blob) {
            save(blob, job.name + '-utf8.txt');
        }, function (error) {
            status.textContent = 'Save as UTF-8: ' + error.message;
        }).then(function () {
            button.disabled = false;
        });
    });
})();
