// The page's worker: one run of the program, its output handed back in batches as the program
// writes it, and how far it has read, so that the page stays responsive and shows progress on
// a large file; or one conversion of saved output into UTF-8 text. The page starts a worker for
// each job and ends it afterwards.

// What the worker keeps of one stream for a save: its bytes as Blobs, which the browser may
// hold on disk, so that no output of any size has to fit in the page's memory.
function TarvekKept() {
    this.blobs = [];
    this.pieces = [];
    this.bytes = 0;
}
// The pieces become a Blob at this size: few enough Blobs for a file of gigabytes.
var tarvekKeptPieceBytes = 1 << 22;
TarvekKept.prototype.push = function (bytes) {
    this.pieces.push(bytes.slice());
    this.bytes += bytes.length;
    if (this.bytes >= tarvekKeptPieceBytes) {
        this.blobs.push(new Blob(this.pieces));
        this.pieces = [];
        this.bytes = 0;
    }
};
TarvekKept.prototype.blob = function (type) {
    return new Blob(this.blobs.concat([new Blob(this.pieces)]), {type: type});
};

// Whether bytes[start, end) end as a result line does: four numbers of one decimal, each after
// blanks, the last with the degree sign. (An echoed comment has lost its colon; one that ends
// so is taken for a result.)
function tarvekEndsLikeResult(bytes, start, end) {
    var digit = function (at) {
        return at >= start && bytes[at] >= 0x30 && bytes[at] <= 0x39;
    };
    var i = end - 1;
    if (i < start || bytes[i] !== 0xf8) {
        return false;
    }
    --i;
    for (var field = 0; field < 4; ++field) {
        if (!digit(i) || bytes[i - 1] !== 0x2e || i - 1 <= start || !digit(i - 2)) {
            return false;
        }
        i -= 2;
        while (digit(i)) {
            --i;
        }
        if (i < start || bytes[i] !== 0x20) {
            return false;
        }
        while (i >= start && bytes[i] === 0x20) {
            --i;
        }
    }
    return true;
}

// What the page counts of a run as it goes, past the lines it shows too: every line, the
// result lines and the messages (standard error's lines), with the first message.
function TarvekCounts() {
    this.firstMessage = null;
    this.lines = 0;
    this.results = 0;
    this.messages = 0;
    // The end of a line of standard output begun in an earlier block: enough to judge it.
    this.tail = new Uint8Array(0);
}
var tarvekTailBytes = 64;
TarvekCounts.prototype.push = function (fd, bytes) {
    if (fd === 2) {
        var first = bytes.indexOf(10);
        if (this.firstMessage === null && first >= 0) {
            this.firstMessage = bytes.slice(0, Math.min(first, 1000));
        }
        for (; first >= 0; first = bytes.indexOf(10, first + 1)) {
            ++this.lines;
            ++this.messages;
        }
        return;
    }
    var from = 0;
    for (var at = bytes.indexOf(10); at >= 0; at = bytes.indexOf(10, from)) {
        ++this.lines;
        var ended = from === 0 && this.tail.length ?
            tarvekEndsLikeResult(tarvekJoin([this.tail, bytes.subarray(0, at)]), 0, this.tail.length + at) :
            tarvekEndsLikeResult(bytes, from, at);
        if (ended) {
            ++this.results;
        }
        this.tail = new Uint8Array(0);
        from = at + 1;
    }
    if (from < bytes.length) {
        var rest = from === 0 ? tarvekJoin([this.tail, bytes]) : bytes.subarray(from);
        this.tail = rest.slice(Math.max(0, rest.length - tarvekTailBytes));
    }
};

// One run. job.blobs keeps each stream as Blobs for the saves, while the output is at most
// job.keepBytes; job.lines posts the output only up to that many lines; job.save ('stdout',
// 'stderr' or 'utf8', both streams as the page shows them) keeps only that save, and posts no
// output, or with job.stream posts that save's bytes as they come and keeps nothing.
function tarvekRunJob(job) {
    var reported = 0;
    // A file with many bad lines makes a write for each message: the blocks are copied into
    // one buffer, which goes to the page when it is full, with where each block lies in it.
    var batchBytes = 1 << 18;
    var batch = new Uint8Array(batchBytes);
    var used = 0;
    var blocks = [];
    var counts = new TarvekCounts();
    var kept = job.blobs ? [new TarvekKept(), new TarvekKept(), new TarvekKept()] : null;
    var keptBytes = 0;
    var saved = job.save ? new TarvekKept() : null;
    var converter = job.save === 'utf8' ? new TarvekUtf8Converter() : null;
    function flush() {
        if (blocks.length) {
            var bytes = batch.slice(0, used);
            self.postMessage({type: 'write', bytes: bytes, blocks: blocks}, [bytes.buffer]);
            used = 0;
            blocks = [];
        }
    }
    function post(fd, bytes) {
        if (used + bytes.length > batchBytes) {
            flush();
        }
        if (bytes.length > batchBytes) {
            var own = bytes.slice();
            self.postMessage({type: 'write', bytes: own, blocks: [fd, 0, own.length]}, [own.buffer]);
            return;
        }
        batch.set(bytes, used);
        // A streamed save is one stream: its writes join into one block a batch, so that the
        // file it goes to gets a few large writes, not one for each message.
        if (job.stream && blocks.length) {
            blocks[blocks.length - 1] = used + bytes.length;
        } else {
            blocks.push(fd, used, used + bytes.length);
        }
        used += bytes.length;
    }
    tarvekRunModule(createTarvek, job.module, job.args, job.files, {
        write: function (fd, bytes) {
            var linesBefore = counts.lines;
            counts.push(fd, bytes);
            if (kept) {
                keptBytes += 2 * bytes.length;
                if (job.keepBytes !== undefined && keptBytes > job.keepBytes) {
                    kept = null;
                } else {
                    kept[0].push(bytes);
                    kept[fd].push(bytes);
                }
            }
            var saving = converter ? converter.push(bytes) :
                saved && (fd === 1) === (job.save === 'stdout') ? bytes : null;
            if (saving && job.stream) {
                post(1, saving);
            } else if (saving) {
                saved.push(saving);
            }
            if (!saved && (job.lines === undefined || linesBefore < job.lines)) {
                post(fd, bytes);
            }
        },
        read: function (done, size) {
            var now = Date.now();
            if (now - reported >= 100 || done >= size) {
                reported = now;
                flush();
                self.postMessage({type: 'read', done: done, size: size});
            }
        },
    }).then(function (status) {
        flush();
        var type = 'application/octet-stream';
        if (converter) {
            if (job.stream) {
                post(1, converter.end());
                flush();
            } else {
                saved.push(converter.end());
            }
            type = 'text/plain;charset=utf-8';
        }
        self.postMessage({type: 'exit', status: status,
            counts: {lines: counts.lines, results: counts.results, messages: counts.messages,
                firstMessage: counts.firstMessage},
            blobs: kept && {stdout: kept[1].blob(type), stderr: kept[2].blob(type), output: kept[0].blob(type)},
            saved: saved && saved.blob(type)});
    }, function (error) {
        self.postMessage({type: 'error', message: String((error && error.message) || error)});
    });
}

// The output's bytes as the page shows them, in UTF-8 (without the terminal's bell), read and
// converted a few MiB at a time.
function tarvekConvertJob(job) {
    var reader = new FileReaderSync();
    var converter = new TarvekUtf8Converter();
    var saved = new TarvekKept();
    var sliceBytes = 1 << 22;
    for (var at = 0; at < job.blob.size; at += sliceBytes) {
        saved.push(converter.push(new Uint8Array(reader.readAsArrayBuffer(job.blob.slice(at, at + sliceBytes)))));
    }
    saved.push(converter.end());
    self.postMessage({type: 'converted', blob: saved.blob('text/plain;charset=utf-8')});
}

self.onmessage = function (event) {
    try {
        (event.data.convert ? tarvekConvertJob : tarvekRunJob)(event.data);
    } catch (error) {
        self.postMessage({type: 'error', message: String((error && error.message) || error)});
    }
};
// Whatever the worker did not catch ends its job with an error, never a job left waiting.
self.onunhandledrejection = function (event) {
    self.postMessage({type: 'error', message: String((event.reason && event.reason.message) || event.reason)});
};
