'use strict';
// Runs the program in the page: its screen, its keys, its sound and its end. The program's
// side is console/web; it calls Module.yagiPage.

const yagiPage = (() => {
  const audio = new PageAudio();
  const status = document.getElementById('status');
  const screenElement = document.getElementById('screen');
  let screen = null;  // the view, once the font is there
  let lastPresent = null;
  let ready = false;
  let ended = false;
  let wake = null;  // ends the program's current wait
  const typedEarly = [];
  // Counts for the tests: how often the program's waits ended, and when the first screen came.
  const stats = {waits: 0, wakeups: 0, firstScreenMs: -1, keys: 0};

  // Keys the browser keeps for itself: reloading and its own windows.
  const browserKeys = new Set(['F5', 'F11', 'F12']);

  function modifierFlags(e) {
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
      (e.getModifierState('AltGraph') ? 8 : 0) | (e.metaKey ? 16 : 0) |
      (e.getModifierState('CapsLock') ? 32 : 0);
  }

  function deliver(key, code, flags) {
    ++stats.keys;
    const mapped = Module.ccall('yagi_key', 'number', ['string', 'string', 'number'],
      [key, code, flags]);
    if (wake) wake();
    return mapped !== 0;
  }

  window.addEventListener('keydown', (e) => {
    audio.open();
    if (ended || e.isComposing) return;
    const flags = modifierFlags(e);
    let mapped = true;
    if (ready) {
      mapped = deliver(e.key, e.code, flags);
    } else {
      typedEarly.push([e.key, e.code, flags]);
    }
    if (mapped && !browserKeys.has(e.key)) e.preventDefault();
  });

  // The page keeps the focus on the screen.
  function focusScreen() {
    if (!ended) screenElement.focus({preventScroll: true});
  }
  screenElement.addEventListener('blur', () => setTimeout(focusScreen, 0));
  document.addEventListener('pointerdown', () => setTimeout(focusScreen, 0));
  window.addEventListener('focus', focusScreen);

  return {
    audio,
    stats,

    glyphs: [],
    get view() {
      return screen;
    },

    start(font, glyphs) {
      this.glyphs = glyphs;
      screen = new TextScreenView(font, glyphs);
      if (lastPresent) screen.present(...lastPresent);
      status.textContent = '';
      ready = true;
      for (const [key, code, flags] of typedEarly.splice(0)) deliver(key, code, flags);
      focusScreen();
    },

    present(cells, row, column, shown) {
      if (stats.firstScreenMs < 0) stats.firstScreenMs = performance.now();
      if (screen) {
        screen.present(cells, row, column, shown);
      } else {
        lastPresent = [cells.slice(), row, column, shown];
      }
    },

    // The program's error output, kept for the end: a failure report is written there.
    errorLines: [],

    showEnd(exitStatus) {
      ended = true;
      status.textContent = '';
      const message = this.errorLines.join('\n');
      if (message) {
        const report = document.createElement('div');
        report.id = 'report';
        report.textContent = message;
        status.appendChild(report);
      }
      const again = document.createElement('div');
      again.append('Programm beendet. Neu starten: Seite neu laden (F5) oder ');
      const link = document.createElement('a');
      link.href = location.pathname;
      link.textContent = 'hier klicken';
      again.append(link, '.');
      status.appendChild(again);
      status.dataset.exitStatus = exitStatus;
      if (screen) screen.fit();
    },

    // Resolves when a key arrives or timeoutMs have passed (-1: only a key).
    waitForInput(timeoutMs) {
      ++stats.waits;
      return new Promise((resolve) => {
        let timer = null;
        wake = () => {
          wake = null;
          if (timer !== null) clearTimeout(timer);
          ++stats.wakeups;
          resolve();
        };
        if (timeoutMs >= 0) timer = setTimeout(wake, timeoutMs);
      });
    },

    audioTime: () => audio.time(),
    audioSampleRate: () => audio.sampleRate(),
    playSamples: (samples, startTime) => audio.play(samples, startTime),
    breakOffSound: () => audio.breakOff(),
  };
})();

function showFailure(text) {
  const status = document.getElementById('status');
  status.textContent = text;
  status.dataset.failed = '1';
}

var Module = {
  yagiPage,
  fontPromise: fetch('vga8x16.bin').then((r) => {
    if (!r.ok) throw new Error('vga8x16.bin: ' + r.status);
    return r.arrayBuffer();
  }),
  preRun: [() => {
    addRunDependency('font');
    Module.fontPromise.then((bytes) => {
      Module.font = new Uint8Array(bytes);
      removeRunDependency('font');
    }, (e) => showFailure('Die Schrift fehlt: ' + e.message));
  }],
  onRuntimeInitialized() {
    const glyphs = [];
    for (let code = 0; code < 256; ++code) {
      glyphs.push(String.fromCodePoint(Module.ccall('yagi_glyph', 'number', ['number'], [code])));
    }
    yagiPage.start(Module.font, glyphs);
  },
  printErr(line) {
    yagiPage.errorLines.push(line);
  },
  onAbort(what) {
    showFailure('Das Programm ist abgebrochen: ' + what);
  },
};
