// The editor's directory, /home/web_user (drive B, where the editor starts
// and keeps its scratch files), is kept in the browser's IndexedDB through
// Emscripten's IDBFS, so that its files are there again after a reload: it is
// filled from the storage before the editor starts, and written back each
// time the editor waits for the user while no sound plays or records
// (Module.keepFiles, from its idle polls), so that the storage holds the
// directory as it stood between two operations, never half way through one.
// A write takes what changed as it stands at that moment and hands it over
// in one transaction, which the browser applies whole or not at all: a
// reload while it runs leaves the storage as it was before. Only one tab
// keeps the files: in a second one the editor works on a copy in the tab's
// memory, which goes with it.
//
// IDBFS's own write-back reads the stored names first and the files only
// once that answer has come, while the editor goes on writing, and it tells
// a changed file by its time of change alone, to the millisecond; so the
// writes here are this file's own, in IDBFS's format. An fsync, which would
// run IDBFS's write-back and wait for it, is answered at once: the state
// between two operations is the one worth keeping.

(() => {
    const home = "/home/web_user";
    // What the storage holds, as this editor found or wrote it: each path's
    // node (an undo exchanges two files by renames, which keep their times),
    // its time of change and the time it was looked at. null: nothing is kept.
    let kept = null;
    let writing = null;  // the write under way, a promise
    let next_look_ms = 0;
    let failure_said = false;
    let let_go = () => {};
    let released = Promise.resolve();  // once the storage's lock has gone

    // A file changed within the millisecond it was looked at may have
    // changed again after the look in that same millisecond: it is written
    // once more.
    const changed = (known, stat) =>
        !known || known.node !== stat.ino || known.timestamp !== stat.mtime.getTime() || known.timestamp >= known.looked;
    const as_kept = (stat, looked) => ({node: stat.ino, timestamp: stat.mtime.getTime(), looked});

    // The files and directories under home (no links), each with its stat.
    const local_entries = () => {
        const entries = {};
        const walk = (directory) => {
            for (const name of FS.readdir(directory)) {
                if (name === "." || name === "..") continue;
                const path = directory + "/" + name;
                const stat = FS.lstat(path);
                if (FS.isDir(stat.mode)) walk(path);
                if (FS.isFile(stat.mode) || FS.isDir(stat.mode)) entries[path] = stat;
            }
        };
        walk(home);
        return entries;
    };

    const kept_as_found = () => {
        const looked = Date.now();
        const found = {};
        const entries = local_entries();
        for (const path in entries) found[path] = as_kept(entries[path], looked);
        return found;
    };

    // Said once until a write goes through; the next try comes a second later.
    const failed = (what) => {
        if (!failure_said) err("The files could not be kept in the browser's storage: " + what);
        failure_said = true;
        next_look_ms = performance.now() + 1000;
    };

    const write = () => {
        const looked = Date.now();
        const entries = local_entries();
        const put = Object.keys(entries).filter((path) => changed(kept[path], entries[path]));
        const gone = Object.keys(kept).filter((path) => !(path in entries));
        if (put.length + gone.length === 0) return;
        const transaction = IDBFS.dbs[home].transaction([IDBFS.DB_STORE_NAME], "readwrite");
        const store = transaction.objectStore(IDBFS.DB_STORE_NAME);
        const next = Object.assign({}, kept);
        try {
            for (const path of put) {
                const stat = entries[path];
                const entry = {timestamp: stat.mtime, mode: stat.mode};
                if (FS.isFile(stat.mode)) entry.contents = FS.readFile(path);
                store.put(entry, path);
                next[path] = as_kept(stat, looked);
            }
            for (const path of gone) {
                store.delete(path);
                delete next[path];
            }
        } catch (error) {
            transaction.abort();
            throw error;
        }
        writing = new Promise((resolve) => {
            transaction.oncomplete = () => {
                kept = next;
                failure_said = false;
                resolve();
            };
            transaction.onabort = () => {
                failed(transaction.error);
                resolve();
            };
        }).then(() => {
            writing = null;
        });
    };

    // A look costs a walk over the directory: it comes at most a twentieth
    // of the time, however many files there are.
    Module.keepFiles = () => {
        if (kept === null || writing !== null || performance.now() < next_look_ms) return;
        const start = performance.now();
        try {
            write();
        } catch (error) {
            failed(error);
        }
        const end = performance.now();
        next_look_ms = Math.max(next_look_ms, end + 19 * (end - start));
    };

    // At the editor's end, once the write under way is done: the directory
    // as the end left it is written (not after a fault, where the storage
    // keeps the state of the last wait), and the storage is let go for the
    // next editor. The promise of all that, the lock gone.
    Module.letFilesGo = (ended) =>
        (writing || Promise.resolve())
            .then(() => {
                next_look_ms = 0;
                if (ended) Module.keepFiles();
                return writing;
            })
            .then(() => {
                kept = null;
                let_go();
                return released;
            });

    const fill = () => {
        FS.syncfs(true, (error) => {
            if (error) {
                err("The files of an earlier visit could not be read from the browser's storage: " + error);
            } else {
                kept = kept_as_found();
            }
            removeRunDependency("kept files");
        });
    };

    Module.preRun = [].concat(Module.preRun || []);
    Module.preRun.unshift(() => {
        const answered_fsync = (mount, populate, done) => (populate ? IDBFS.syncfs(mount, true, done) : done(null));
        FS.mount(Object.assign({}, IDBFS, {syncfs: answered_fsync}), {}, home);
        addRunDependency("kept files");
        if (!navigator.locks) {
            fill();
            return;
        }
        // The page before a reload lets the lock go a moment after it has
        // gone; another tab holds it on, and after a second of waiting this
        // one keeps no files.
        const waiting = new AbortController();
        const given_up = setTimeout(() => waiting.abort(), 1000);
        released = navigator.locks.request("tonspindel " + home, {signal: waiting.signal}, () => {
            clearTimeout(given_up);
            fill();
            return new Promise((resolve) => {
                let_go = resolve;
            });
        }).catch(() => {
            err("The editor in another tab keeps the files: this tab's go when it closes.");
            removeRunDependency("kept files");
        });
    });
})();
