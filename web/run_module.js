// One run of the program on a fresh instance of the compiled module: the program's state lives
// for one run, as a process's does, and only the compiled code is shared between runs.
//
// tarvekRunModule(createTarvek, wasmModule, args, files, hooks) gives a promise of the exit
// status. args are strings (each given to the program as UTF-8) or Uint8Arrays (its bytes);
// files are [name, bytes] entries; hooks.write(fd, bytes) gets every block the program writes
// to standard output (1) or standard error (2), in the order it writes them, as a view that
// is valid during the call; hooks.read(done, size) hears how far it has read a file.
function tarvekRunModule(createTarvek, wasmModule, args, files, hooks) {
    // Every way the run can fail ends it with an error: a failure inside the module's start
    // would otherwise leave its promise waiting for ever.
    return new Promise(function (resolve, reject) {
        var status = null;
        var settings = {
            tarvekRun: {files: files, write: hooks.write, read: hooks.read},
            instantiateWasm: function (imports, done) {
                WebAssembly.instantiate(wasmModule, imports).then(function (instance) {
                    done(instance, wasmModule);
                }).catch(reject);
                return {};
            },
            onExit: function (code) {
                status = code;
            },
            onAbort: function (what) {
                reject(new Error('the program aborted: ' + what));
            },
            // Nothing of the module's own goes to the console: the program writes only through
            // the streams above.
            print: function () {},
            printErr: function () {},
        };
        // Under node each instance hooks the process's uncaught errors; they go with the run.
        var hooked = typeof process === 'object' && typeof process.listeners === 'function';
        var events = ['uncaughtException', 'unhandledRejection'];
        var before = hooked ? events.map(function (name) {
            return process.listeners(name);
        }) : [];
        function unhook() {
            events.forEach(function (name, i) {
                if (hooked) {
                    process.listeners(name).forEach(function (listener) {
                        if (before[i].indexOf(listener) < 0) {
                            process.removeListener(name, listener);
                        }
                    });
                }
            });
        }
        createTarvek(settings).then(function (module) {
            try {
                var returned = module.tarvekMain(args);
                resolve(status !== null ? status : returned);
            } finally {
                unhook();
            }
        }).catch(function (error) {
            unhook();
            reject(error);
        });
    });
}

if (typeof module === 'object' && module.exports) {
    module.exports = tarvekRunModule;
}
