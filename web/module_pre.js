// Runs inside the compiled program's module, before main: the run's files in the working
// directory, and standard streams that hand every write to the caller. The caller passes
// Module.tarvekRun = {files: [[name, bytes]], write(fd, bytes), read(position, size)}, where
// a file's bytes are a Uint8Array or (in a worker) a Blob, read as the program asks for it,
// and write gets a view of the module's memory that it copies if it keeps it.
Module['noFSInit'] = true;
// The program's exit ends the run, never the process or the page that runs it.
Module['quit'] = function (status, toThrow) {
    throw toThrow;
};
Module['preRun'] = [function () {
    var run = Module['tarvekRun'];
    try {
        FS.mkdir('/work');
        FS.chdir('/work');

        // Standard output and standard error are one device, as after 2>&1 to a pipe: the
        // program then writes each message between whole result lines, so the order of the
        // writes is the order a terminal shows. Which stream wrote a block is its descriptor.
        var streams = FS.makedev(64, 0);
        FS.registerDevice(streams, {
            read: function () {
                return 0;
            },
            write: function (stream, buffer, offset, length) {
                // A view of the module's memory, valid during the call: the caller copies what
                // it keeps.
                run.write(stream.fd, new Uint8Array(buffer.buffer, buffer.byteOffset + offset, length));
                return length;
            },
        });
        FS.mkdev('/dev/streams', streams);
        FS.symlink('/dev/null', '/dev/stdin');
        FS.open('/dev/stdin', 0);
        FS.open('/dev/streams', 1);
        FS.open('/dev/streams', 1);
    } catch (error) {
        Module['tarvekSetupError'] = new Error('cannot set up the run: ' + error);
        return;
    }

    // A file the file system refuses (no name, a path through a file, a name the run's own
    // devices hold) is left out: the program then says it cannot open it, as it would on a
    // disk that refused the name.
    Module['tarvekUnmade'] = [];
    run.files.forEach(function (entry) {
        try {
            tarvekAddFile(entry[0], entry[1], run.read);
        } catch (error) {
            Module['tarvekUnmade'].push(entry[0]);
        }
    });
}];

// Puts one file of the run at name (relative to the working directory), read in place: the
// caller's bytes are never copied, and a Blob is read piece by piece as the program reads.
// read(position, size) hears how far the program has read.
function tarvekAddFile(name, data, read) {
    var path = name.charAt(0) === '/' ? name : FS.cwd() + '/' + name;
    if (name === '' || FS.analyzePath(path).exists) {
        throw new Error('refused');
    }
    var slash = path.lastIndexOf('/');
    if (slash > 0) {
        FS.mkdirTree(path.slice(0, slash));
    }
    FS.writeFile(path, new Uint8Array(0));
    var node = FS.lookupPath(path).node;
    var size = data.size !== undefined ? data.size : data.length;
    var ops = Object.assign({}, node.stream_ops);
    var readBytes = ops.read;
    if (data instanceof Uint8Array) {
        node.contents = data;
    } else {
        // Each read of a Blob costs far more than its bytes: the program's reads are served
        // from a window of a few MiB read at once.
        var reader = new FileReaderSync();
        var windowBytes = 1 << 22;
        var windowStart = 0;
        var held = new Uint8Array(0);
        // A file changed or deleted since it was chosen, or a folder, fails to read: the
        // program gets a read error, as from a disk.
        var readPiece = function (start, end) {
            try {
                return new Uint8Array(reader.readAsArrayBuffer(data.slice(start, end)));
            } catch (error) {
                throw new FS.ErrnoError(29 /* EIO */);
            }
        };
        readBytes = function (stream, buffer, offset, length, position) {
            var end = Math.min(size, position + length);
            if (end <= position) {
                return 0;
            }
            if (position < windowStart || end > windowStart + held.length) {
                held = readPiece(position, Math.min(size, position + Math.max(length, windowBytes)));
                windowStart = position;
            }
            var piece = held.subarray(position - windowStart, end - windowStart);
            new Uint8Array(buffer.buffer, buffer.byteOffset + offset, piece.length).set(piece);
            return piece.length;
        };
    }
    node.usedBytes = size;
    ops.read = function (stream, buffer, offset, length, position) {
        var got = readBytes(stream, buffer, offset, length, position);
        if (read) {
            read(position + got, size);
        }
        return got;
    };
    // Nothing writes to an input file; a file opened for writing is a new one of the program's.
    node.stream_ops = ops;
}

// main with each argument as its bytes: a Uint8Array as it is, a string as its UTF-8. The
// program's name is the name a DOS user typed.
Module['tarvekMain'] = function (args) {
    if (Module['tarvekSetupError']) {
        throw Module['tarvekSetupError'];
    }
    var encoder = new TextEncoder();
    var argc = args.length + 1;
    var argv = stackAlloc((argc + 1) * 4);
    var all = ['TARVEK'].concat(args);
    for (var i = 0; i < argc; ++i) {
        var bytes = typeof all[i] === 'string' ? encoder.encode(all[i]) : all[i];
        var text = stackAlloc(bytes.length + 1);
        HEAPU8.set(bytes, text);
        HEAPU8[text + bytes.length] = 0;
        HEAP32[(argv >> 2) + i] = text;
    }
    HEAP32[(argv >> 2) + argc] = 0;
    try {
        var status = Module['_main'](argc, argv);
        exit(status, true);
        return status;
    } catch (e) {
        return handleException(e);
    }
};
