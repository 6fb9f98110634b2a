// Runs inside the game's script, before the program starts.

// main has left for the page's event loop with the game still on the stack below it, and the
// stack pointer was put back to main's on the way: set it below the game again before anything
// else calls the program (runtime/sdl/web.cpp).
Module.postRun = Module.postRun || [];
Module.postRun.push(function () {
  if (Module.frameLoopStack) stackRestore(Module.frameLoopStack);
});

// The per-user folder (SDL keeps it under /libsdl in a browser) is stored in IndexedDB. It is read
// before the program starts, so the first scene already sees what the last visit saved.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/libsdl');
  FS.mount(IDBFS, {}, '/libsdl');
  addRunDependency('saved-state');
  FS.syncfs(true, function (err) {
    if (err) console.warn('the saved state could not be read:', err);
    Module.storageLoaded = true;
    removeRunDependency('saved-state');
  });
});

// Writes the folder back to IndexedDB after each save (runtime/sdl/web.cpp calls it). A write
// asked for while one is running follows it, as two at once could store an older state last.
Module.storageSyncs = 0;
Module.syncStorage = (function () {
  var running = false, again = false;
  function sync() {
    if (running) {
      again = true;
      return;
    }
    running = true;
    FS.syncfs(false, function (err) {
      running = false;
      if (err) console.warn('the saved state could not be written:', err);
      if (again) {
        again = false;
        sync();
      } else if (!err) {
        Module.storageSyncs++;  // everything asked for so far is stored
      }
    });
  }
  return sync;
})();
