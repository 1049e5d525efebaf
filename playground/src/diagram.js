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
let drawnMachine = null; // the FSMName of the machine in the picture
let wantedMachine = null;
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
  drawing = { id, text, machine: wantedMachine, timer: null, started: performance.now() };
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
  const { text, machine, started } = drawing;
  clearTimeout(drawing.timer);
  drawing = null;
  document.getElementById('drawing-state').textContent = '';
  const placing = performance.now();
  const box = container();
  if (outcome.ok) {
    const sameMachine = machine === drawnMachine;
    const room = roomOf(box);
    box.innerHTML = outcome.svg;
    drawnText = text;
    drawnMachine = machine;
    placeDrawing(box, !sameMachine, room);
  } else {
    box.textContent = '';
    const shown = document.createElement('div');
    shown.className = 'diagram-error';
    shown.textContent = `Mermaid could not draw this machine: ${outcome.error}`;
    box.appendChild(shown);
    drawnText = null;
    drawnMachine = null;
  }
  box.classList.remove('stale');
  markCurrent(current);
  // How long the drawing took, and how long the page's own part of it held the page.
  const done = performance.now();
  const times = { drawingMs: done - started, placingMs: done - placing };
  for (const listener of listeners) listener({ ok: outcome.ok, error: outcome.error, text, ...times });
  if (wanted !== null) schedule();
}

// The drawing's size: by default it fills its panel as far as its labels stay as large as the
// page's own small text, and the panel scrolls (or is dragged) over a larger drawing; the
// buttons, and Ctrl with the wheel, zoom it, and Fit goes back to the default. A zoom chosen
// stays while the same machine is drawn again.
const readableLabelPx = 12;
const largestFit = 1.5;
const smallestZoom = 0.05;
const largestZoom = 4;
const zoomStep = 1.25;
let chosenZoom = null; // null: the default size
let zoom = 1;

function drawingSize(svg) {
  const view = svg.viewBox && svg.viewBox.baseVal;
  if (view && view.width > 0 && view.height > 0) return { width: view.width, height: view.height };
  const box = svg.getBBox();
  return { width: box.width || 1, height: box.height || 1 };
}

// The smallest label's font size at the drawing's own size.
function smallestLabelPx(svg) {
  let smallest = Infinity;
  for (const label of svg.querySelectorAll('.nodeLabel, .edgeLabel, text')) {
    if (!label.textContent.trim()) continue;
    const size = parseFloat(getComputedStyle(label).fontSize);
    if (size > 0) smallest = Math.min(smallest, size);
  }
  return Number.isFinite(smallest) ? smallest : 16;
}

// The panel's room for a drawing; its size does not depend on what it holds, so it is read
// before a new drawing goes in, sparing a layout of the drawing.
function roomOf(box) {
  const style = getComputedStyle(box);
  return {
    x: box.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight),
    y: box.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom),
  };
}

function defaultZoom(box, svg, room = roomOf(box)) {
  const { width, height } = drawingSize(svg);
  const roomX = room.x;
  const roomY = room.y;
  const fit = Math.min(roomX / width, roomY / height, largestFit);
  return Math.max(fit, readableLabelPx / smallestLabelPx(svg));
}

function applyZoom(box, svg, scale) {
  const { width, height } = drawingSize(svg);
  zoom = Math.min(largestZoom, Math.max(smallestZoom, scale));
  svg.style.width = `${width * zoom}px`;
  svg.style.height = `${height * zoom}px`;
  const shown = document.getElementById('zoom-level');
  if (shown) shown.textContent = `${Math.round(zoom * 100)}%`;
}

// Sizes a new drawing; a new machine's at the default size, scrolled to its current state.
function placeDrawing(box, newMachine, room) {
  const svg = box.querySelector('svg');
  if (!svg) return;
  if (newMachine) chosenZoom = null;
  applyZoom(box, svg, chosenZoom ?? defaultZoom(box, svg, room));
  if (newMachine) box.dataset.centreOnCurrent = 'yes';
}

function inSight(box, node) {
  const area = box.getBoundingClientRect();
  const place = node.getBoundingClientRect();
  return place.left >= area.left && place.right <= area.right && place.top >= area.top &&
    place.bottom <= area.bottom;
}

function centreOn(box, node) {
  const area = box.getBoundingClientRect();
  const place = node.getBoundingClientRect();
  box.scrollLeft += place.left + place.width / 2 - (area.left + area.width / 2);
  box.scrollTop += place.top + place.height / 2 - (area.top + area.height / 2);
}

// Zooms about a point of the panel (its centre unless given), which stays where it is.
function zoomBy(factor, clientX, clientY) {
  const box = container();
  const svg = box.querySelector('svg');
  if (!svg) return;
  const area = box.getBoundingClientRect();
  const x = clientX ?? area.left + area.width / 2;
  const y = clientY ?? area.top + area.height / 2;
  const before = svg.getBoundingClientRect();
  const pointX = (x - before.left) / zoom;
  const pointY = (y - before.top) / zoom;
  applyZoom(box, svg, zoom * factor);
  chosenZoom = zoom;
  const after = svg.getBoundingClientRect();
  box.scrollLeft += after.left + pointX * zoom - x;
  box.scrollTop += after.top + pointY * zoom - y;
}

export function zoomIn() { zoomBy(zoomStep); }
export function zoomOut() { zoomBy(1 / zoomStep); }

export function zoomToFit() {
  const box = container();
  const svg = box.querySelector('svg');
  chosenZoom = null;
  if (!svg) return;
  applyZoom(box, svg, defaultZoom(box, svg));
  const node = box.querySelector('g.node.current');
  if (node) centreOn(box, node);
}

// The panel's own size changes (the window, the layout): a drawing at the default size follows.
function followPanelSize() {
  const box = container();
  const svg = box.querySelector('svg');
  if (svg && chosenZoom === null) applyZoom(box, svg, defaultZoom(box, svg));
}

// Dragging pans a drawing larger than its panel; Ctrl with the wheel zooms about the pointer.
export function enablePanAndZoom() {
  const box = container();
  let drag = null;
  box.addEventListener('pointerdown', (event) => {
    // A finger scrolls the panel as the browser does; a mouse drags it.
    if (event.button !== 0 || event.pointerType !== 'mouse') return;
    drag = { x: event.clientX, y: event.clientY, left: box.scrollLeft, top: box.scrollTop, id: event.pointerId };
    box.setPointerCapture(event.pointerId);
    box.classList.add('dragging');
  });
  box.addEventListener('pointermove', (event) => {
    if (!drag || event.pointerId !== drag.id) return;
    box.scrollLeft = drag.left - (event.clientX - drag.x);
    box.scrollTop = drag.top - (event.clientY - drag.y);
  });
  const stop = (event) => {
    if (!drag || event.pointerId !== drag.id) return;
    drag = null;
    box.classList.remove('dragging');
  };
  box.addEventListener('pointerup', stop);
  box.addEventListener('pointercancel', stop);
  box.addEventListener('wheel', (event) => {
    if (!event.ctrlKey) return;
    event.preventDefault();
    zoomBy(event.deltaY < 0 ? zoomStep : 1 / zoomStep, event.clientX, event.clientY);
  }, { passive: false });
  if (typeof ResizeObserver !== 'undefined') new ResizeObserver(followPanelSize).observe(box);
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
      // A new machine's picture starts around its current state, and a step to a state out of
      // sight brings it into view.
      if (box.dataset.centreOnCurrent === 'yes' || !inSight(box, node)) centreOn(box, node);
      delete box.dataset.centreOnCurrent;
      return;
    }
  }
}

function announce(text) {
  for (const listener of listeners) listener({ ok: true, text });
}

function clearPicture() {
  clearTimeout(timer);
  wanted = null;
  drawnText = '';
  drawnMachine = null;
  container().textContent = '';
  container().classList.remove('stale');
}

// Draws the text of the named machine once the typing pauses; the same text again only moves
// the mark. An empty text clears the picture: the note above it says why there is none.
export function showDiagram(text, currentState, machine) {
  current = currentState;
  if (text === '') {
    clearPicture();
    announce(text);
    return;
  }
  if (text === drawnText && wanted === null && !drawing) {
    markCurrent(currentState);
    return;
  }
  wanted = text;
  wantedMachine = machine;
  schedule();
}

// No model to draw: the last drawing stays, dimmed, until the description is whole again, when
// it is one of the same machine; otherwise the picture goes. Returns the machine whose picture
// stays, or null.
export function markStale(machine) {
  clearTimeout(timer);
  wanted = null;
  const box = container();
  if (machine && machine === drawnMachine && box.querySelector('svg')) {
    box.classList.add('stale');
    announce(null);
    return machine;
  }
  clearPicture();
  announce(null);
  return null;
}

export const isDrawing = () => drawing !== null || wanted !== null;
