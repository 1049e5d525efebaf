// The picture: Mermaid draws the engine's diagram text in a sandboxed frame, which the browser
// runs apart from the page (Chromium gives such a frame a process of its own), since Mermaid
// lays a drawing out in one long task: a second for a hundred transitions. The page only puts
// the finished SVG in place and marks the current state's node, without drawing it again. A
// newer text replaces one waiting to be drawn; a drawing that takes too long is given up, with
// its frame, and the next one gets a fresh frame. A page opened from disk cannot give such a
// frame its script, so there Mermaid draws in the page itself, once the typing has paused.
const mermaidScript = 'mermaid.min.js';
// In the page, a drawing holds the keys up while it lasts: it waits for a longer pause.
const quietBeforeDrawingMs = location.protocol === 'file:' ? 400 : 150;
const longestDrawingMs = 30000;

// The frame's page: Mermaid, and an answer to each text it is sent.
const framePage = `<!doctype html><html><head><meta charset="utf-8">
<script src="${mermaidScript}"></script></head><body><script>
const loaded = typeof mermaid !== 'undefined';
if (loaded) mermaid.initialize({ startOnLoad: false, securityLevel: 'strict', theme: 'default' });
let drawings = 0;
onmessage = async (event) => {
  if (event.source !== parent) return;
  const { id, text } = event.data;
  try {
    const { svg } = await mermaid.render('fsm-diagram-' + (++drawings), text);
    parent.postMessage({ id, svg }, '*');
  } catch (error) {
    parent.postMessage({ id, error: String(error && error.message ? error.message : error) }, '*');
  }
  document.querySelectorAll('body > :not(script)').forEach((node) => node.remove());
};
parent.postMessage({ ready: loaded }, '*');
</script></body></html>`;

let frame = null;
let frameReady = null; // resolves to whether the frame's Mermaid loaded
let resolveFrameReady = null;
let lastInputAt = 0;
let wanted = null; // the text waiting to be drawn
let drawnText = null;
let drawing = null; // { id, text, timer } while the frame draws
let nextId = 1;
let timer = null;
let current = '';
const listeners = [];

const container = () => document.getElementById('diagram');

function startFrame() {
  frame = document.createElement('iframe');
  frame.setAttribute('sandbox', 'allow-scripts');
  frame.setAttribute('aria-hidden', 'true');
  frame.tabIndex = -1;
  // Laid out, so that Mermaid can measure its labels, but out of sight.
  frame.style.cssText = 'position:absolute;left:-10000px;top:0;width:1600px;height:1200px;border:0;';
  frameReady = new Promise((resolve) => {
    resolveFrameReady = resolve;
  });
  frame.srcdoc = framePage;
  document.body.appendChild(frame);
}

window.addEventListener('message', (event) => {
  if (!frame || event.source !== frame.contentWindow) return;
  const data = event.data || {};
  if ('ready' in data) {
    resolveFrameReady(data.ready === true);
    return;
  }
  if (!drawing || data.id !== drawing.id) return;
  finish(data.error === undefined ? { ok: true, svg: data.svg } : { ok: false, error: data.error });
});

// A key or a click in the editor postpones the drawing.
export function noteInput() {
  lastInputAt = performance.now();
}

// Called after each drawing, with its outcome, for the tests' and the status line's sake.
export function onDrawn(listener) {
  listeners.push(listener);
}

function schedule() {
  clearTimeout(timer);
  const wait = Math.max(0, lastInputAt + quietBeforeDrawingMs - performance.now());
  timer = setTimeout(drawWanted, wait);
}

// Mermaid in the page, for a page opened from disk.
let pageMermaid = null;

function loadPageMermaid() {
  if (!pageMermaid) {
    pageMermaid = new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = mermaidScript;
      script.onload = () => {
        window.mermaid.initialize({ startOnLoad: false, securityLevel: 'strict', theme: 'default' });
        resolve(window.mermaid);
      };
      script.onerror = () => reject(new Error(`${mermaidScript} could not be loaded`));
      document.head.appendChild(script);
    });
  }
  return pageMermaid;
}

async function drawInPage(id, text) {
  try {
    const mermaid = await loadPageMermaid();
    const { svg } = await mermaid.render(`fsm-diagram-${id}`, text);
    finish({ ok: true, svg });
  } catch (error) {
    finish({ ok: false, error: String(error && error.message ? error.message : error) });
  }
  // Mermaid leaves the element it measured in when it fails.
  document.querySelectorAll('body > [id^="dfsm-diagram-"]').forEach((node) => node.remove());
}

async function drawWanted() {
  if (drawing || wanted === null) return;
  if (performance.now() - lastInputAt < quietBeforeDrawingMs) {
    schedule();
    return;
  }
  const text = wanted;
  wanted = null;
  const id = nextId++;
  drawing = { id, text, timer: null, started: performance.now() };
  document.getElementById('drawing-state').textContent = 'drawing…';
  if (location.protocol === 'file:') {
    drawInPage(id, text);
    return;
  }
  if (!frame) startFrame();
  if (!(await frameReady)) {
    frame.remove();
    frame = null;
    finish({ ok: false, error: `${mermaidScript} could not be loaded` });
    return;
  }
  drawing.timer = setTimeout(() => {
    // A frame that never answers is replaced; the text is not tried again until it changes.
    frame.remove();
    frame = null;
    finish({ ok: false, error: `the drawing took longer than ${longestDrawingMs / 1000} s` });
  }, longestDrawingMs);
  frame.contentWindow.postMessage({ id, text }, '*');
}

function finish(outcome) {
  const { text, started } = drawing;
  clearTimeout(drawing.timer);
  drawing = null;
  document.getElementById('drawing-state').textContent = '';
  const placing = performance.now();
  const box = container();
  if (outcome.ok) {
    box.innerHTML = outcome.svg;
    showAtSize(box);
    drawnText = text;
  } else {
    box.textContent = '';
    const shown = document.createElement('div');
    shown.className = 'diagram-error';
    shown.textContent = `Mermaid could not draw this machine: ${outcome.error}`;
    box.appendChild(shown);
    drawnText = null;
  }
  box.classList.remove('stale');
  markCurrent(current);
  // How long the drawing took, and how long the page's own part of it held the page.
  const done = performance.now();
  const times = { drawingMs: done - started, placingMs: done - placing };
  for (const listener of listeners) listener({ ok: outcome.ok, error: outcome.error, text, ...times });
  if (wanted !== null) schedule();
}

// The drawing fits its panel; a click shows it at its own size, scrolled to the current state,
// and another fits it again.
function showAtSize(box) {
  const svg = box.querySelector('svg');
  if (!svg) return;
  const actual = box.classList.contains('actual');
  const view = svg.viewBox && svg.viewBox.baseVal;
  svg.style.width = actual && view ? `${view.width}px` : '';
  svg.style.height = actual && view ? `${view.height}px` : '';
  if (actual) {
    const node = box.querySelector('g.node.current');
    if (node) node.scrollIntoView({ block: 'center', inline: 'center' });
  }
}

export function toggleSize() {
  const box = container();
  box.classList.toggle('actual');
  showAtSize(box);
}

// The label Mermaid shows for a state: its name, or in a flat drawing its name and "(in S)".
function labelNames(label, name) {
  return label === name || label.startsWith(`${name} (in `);
}

// Marks the node of the named state with the class "current", and no other node.
export function markCurrent(name) {
  current = name;
  const box = container();
  box.querySelectorAll('g.node.current').forEach((node) => node.classList.remove('current'));
  if (!name) return;
  for (const node of box.querySelectorAll('g.node')) {
    const label = node.querySelector('.nodeLabel, text');
    if (label && labelNames(label.textContent.trim(), name)) {
      node.classList.add('current');
      return;
    }
  }
}

function announce(text) {
  for (const listener of listeners) listener({ ok: true, text });
}

// Draws the text once the typing pauses; the same text again only moves the mark. An empty
// text clears the picture: the note above it says why there is none.
export function showDiagram(text, currentState) {
  current = currentState;
  if (text === '') {
    clearTimeout(timer);
    wanted = null;
    drawnText = '';
    container().textContent = '';
    container().classList.remove('stale');
    announce(text);
    return;
  }
  if (text === drawnText && wanted === null && !drawing) {
    markCurrent(currentState);
    return;
  }
  wanted = text;
  schedule();
}

// No model to draw: the last drawing stays, dimmed, until the description is whole again.
export function markStale() {
  clearTimeout(timer);
  wanted = null;
  container().classList.add('stale');
  announce(null);
}

export const isDrawing = () => drawing !== null || wanted !== null;
