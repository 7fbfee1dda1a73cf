// The page's worker: one run of the program, its output handed back in batches as the program
// writes it, and how far it has read, so that the page stays responsive and shows progress on
// a large file. The page starts a worker for each run and ends it afterwards.
self.onmessage = function (event) {
    var job = event.data;
    var reported = 0;
    // A file with many bad lines makes a write for each message: the blocks are copied into
    // one buffer, which goes to the page when it is full, with where each block lies in it.
    var batchBytes = 1 << 18;
    var batch = new Uint8Array(batchBytes);
    var used = 0;
    var blocks = [];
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
        self.postMessage({type: 'exit', status: status});
    }, function (error) {
        self.postMessage({type: 'error', message: String((error && error.message) || error)});
    });
};
