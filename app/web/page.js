// The page around the game: the loading bar, the data folder kept in IndexedDB, errors shown on the page,
// the touch that never scrolls or zooms. The program's arguments come from the address: ?args=--autoplay.
"use strict";
(function () {
  var bar = document.querySelector("#loading > div");
  var status = document.getElementById("status");
  var errorBox = document.getElementById("error");
  var dataDir = "/data";

  function showError(text) {
    errorBox.style.display = "block";
    errorBox.textContent += text + "\n";
  }
  function hideLoading() {
    document.getElementById("loading").style.display = "none";
    status.style.display = "none";
  }

  // Touches belong to the game: no scrolling, no pinch or double-tap zoom, no long-press menu.
  ["touchstart", "touchmove", "touchend", "gesturestart", "dblclick"].forEach(function (type) {
    document.addEventListener(type, function (e) {
      if (e.target !== errorBox && !errorBox.contains(e.target)) e.preventDefault();
    }, { passive: false });
  });
  window.addEventListener("error", function (e) { showError(String(e.message || e)); });

  // Sound starts at the first touch, click or key (browsers allow none before), and stands still while
  // the page is hidden, as the game does.
  function audio() { return Module.SDL2 && Module.SDL2.audioContext; }
  ["touchend", "pointerup", "click", "keydown"].forEach(function (type) {
    document.addEventListener(type, function () {
      var a = audio();
      if (a && a.state === "suspended" && !document.hidden) a.resume();
    }, true);
  });
  document.addEventListener("visibilitychange", function () {
    var a = audio();
    if (!a) return;
    if (document.hidden) a.suspend();
    else if (navigator.userActivation === undefined || navigator.userActivation.hasBeenActive) a.resume();
  });

  // Marks on the page's timeline (performance.mark), for its benchmark and the browser's profiler.
  function mark(what) { if (performance.mark) performance.mark("formhand: " + what); }
  var marked = {};
  function markOnce(what) {
    if (marked[what]) return;
    marked[what] = true;
    mark(what);
  }

  var args = ["--data-dir", dataDir];
  var given = new URLSearchParams(location.search).get("args");
  if (given) args = args.concat(given.trim().split(/\s+/));

  // The data folder: read from IndexedDB before the game starts, written back after every save (the game
  // calls formhandPersist), one sync at a time, each one transaction: the stored copy is the old or the new.
  var syncing = false, again = false;
  window.formhandSaves = 0;

  // The stored progress is read as soon as the program's script has run, while the program compiles and
  // the packed assets arrive, and main waits for it as for them.
  function readStored() {
    FS.mkdir(dataDir);
    FS.mount(IDBFS, {}, dataDir);
    addRunDependency("stored files");
    FS.syncfs(true, function (err) {
      if (err) showError("formhand: the stored progress could not be read: " + err);
      mark("stored progress read");
      removeRunDependency("stored files");
    });
  }

  var Module = {
    canvas: document.getElementById("canvas"),
    arguments: args,
    formhandPersist: function () {
      if (syncing) { again = true; return; }
      syncing = true;
      FS.syncfs(false, function (err) {
        syncing = false;
        if (err) showError("formhand: the progress could not be stored: " + err);
        else window.formhandSaves++;
        if (again) { again = false; Module.formhandPersist(); }
      });
    },
    print: function (text) { console.log(text); },
    printErr: function (text) {
      console.error(text);
      // The engine's errors and the program's own messages, as the desktop prints them.
      if (/^\[error\]|^formhand:/.test(text)) showError(text);
    },
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
      if (m) bar.style.width = (100 * Number(m[1]) / Number(m[2])).toFixed(1) + "%";
      if (text) status.textContent = text.replace(/\s*\(.*\)$/, "") ;
    },
    preInit: function () {
      mark("program's script ran");
      readStored();
    },
    // What main waits for, each marked when it is done: the program compiled and instantiated, the packed
    // assets in place (and the stored progress read, above).
    monitorRunDependencies: function () {
      if (Module.asm) markOnce("program instantiated");
      if (typeof FS !== "undefined" && FS.analyzePath("/assets/build.json").exists)
        markOnce("packed assets in place");
    },
    onRuntimeInitialized: function () {
      mark("main starts");
      bar.style.width = "100%";
      hideLoading();
    },
    onAbort: function (what) { hideLoading(); showError("formhand: the game stopped: " + what); },
    onExit: function (code) { if (code !== 0) showError("formhand: the game ended with exit code " + code); },
    formhandEnded: function () { status.style.display = "block"; status.textContent = "The game ended."; },
  };
  window.Module = Module;

  // What the game shows of itself, for the page's tests: the progress, the hand, the frame time.
  window.formhandState = function () {
    if (!Module.calledRun || !Module._formhand_state) return null;
    return JSON.parse(Module.UTF8ToString(Module._formhand_state()));
  };
})();
