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

function tarvekRunJob(job) {
    var reported = 0;
    // A file with many bad lines makes a write for each message: the blocks are copied into
    // one buffer, which goes to the page when it is full, with where each block lies in it.
    var batchBytes = 1 << 18;
    var batch = new Uint8Array(batchBytes);
    var used = 0;
    var blocks = [];
    var kept = job.blobs ? [new TarvekKept(), new TarvekKept(), new TarvekKept()] : null;
    function flush() {
        if (blocks.length) {
            var bytes = batch.slice(0, used);
            self.postMessage({type: 'write', bytes: bytes, blocks: blocks}, [bytes.buffer]);
            used = 0;
            blocks = [];
        }
    }
    tarvekRunModule(createTarvek, job.module, job.args, job.files, {
        write: function (fd, bytes) {
            if (kept) {
                kept[0].push(bytes);
                kept[fd].push(bytes);
            }
            if (used + bytes.length > batchBytes) {
                flush();
            }
            if (bytes.length > batchBytes) {
                var own = bytes.slice();
                self.postMessage({type: 'write', bytes: own, blocks: [fd, 0, own.length]},
                    [own.buffer]);
                return;
            }
            batch.set(bytes, used);
            blocks.push(fd, used, used + bytes.length);
            used += bytes.length;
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
        self.postMessage({type: 'exit', status: status, blobs: kept && {
            stdout: kept[1].blob(type), stderr: kept[2].blob(type), output: kept[0].blob(type)}});
    }, function (error) {
        self.postMessage({type: 'error', message: String((error && error.message) || error)});
    });
}

// The output's bytes as the page shows them, in UTF-8 (without the terminal's bell), read and
// converted a few MiB at a time.
function tarvekConvertJob(job) {
    var reader = new FileReaderSync();
    var decoder = new TarvekLineDecoder();
    var encoder = new TextEncoder();
    var parts = [];
    var sliceBytes = 1 << 22;
    for (var at = 0; at < job.blob.size; at += sliceBytes) {
        var bytes = new Uint8Array(reader.readAsArrayBuffer(job.blob.slice(at, at + sliceBytes)));
        parts.push(new Blob([encoder.encode(decoder.push(bytes).replace(/\x07/g, ''))]));
    }
    parts.push(new Blob([encoder.encode(decoder.end().replace(/\x07/g, ''))]));
    self.postMessage({type: 'converted', blob: new Blob(parts, {type: 'text/plain;charset=utf-8'})});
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
