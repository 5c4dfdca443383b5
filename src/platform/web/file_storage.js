// A file in the tab's memory (Emscripten's MEMFS) that is cut shorter or
// made longer within the storage it already has keeps that storage: MEMFS
// would copy the whole file into storage of the exact new length. An undo
// step is the old work area cut back by a few bytes, 16 MiB copied for
// them. Past the file's length its storage holds only zeros, as MEMFS
// keeps it (it grows a file into fresh, zeroed storage), so what is cut
// off is cleared. A file cut to less than half its storage still gets
// storage of its own length, so that none is held on for nothing.

(() => {
    Module.preRun = [].concat(Module.preRun || []);
    Module.preRun.push(() => {
        const exact_resize = MEMFS.resizeFileStorage;
        MEMFS.resizeFileStorage = (node, length) => {
            const storage = node.contents ? node.contents.length : 0;
            if (length > 0 && length <= storage && length >= storage / 2 && node.contents instanceof Uint8Array) {
                if (length < node.usedBytes) node.contents.fill(0, length, node.usedBytes);
                node.usedBytes = length;
                return;
            }
            exact_resize(node, length);
        };
    });
})();
