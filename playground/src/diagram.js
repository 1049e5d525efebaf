// The picture: Mermaid draws the engine's diagram text, off the typing path. Mermaid lays a
// drawing out in one long task, so a drawing starts only once the typing has paused, a newer
// text replaces one waiting to be drawn, and the current state is marked on the drawing without
// drawing it again.
const mermaidScript = 'mermaid.min.js';
const quietBeforeDrawingMs = 300;

let mermaidReady = null;
let lastInputAt = 0;
let wanted = null; // { text, current } waiting to be drawn
let drawnText = null;
let drawing = false;
let timer = null;
let drawings = 0;
let current = '';
const listeners = [];

function loadMermaid() {
  if (!mermaidReady) {
    mermaidReady = new Promise((resolve, reject) => {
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
  return mermaidReady;
}

const container = () => document.getElementById('diagram');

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

async function drawWanted() {
  if (drawing || wanted === null) return;
  if (performance.now() - lastInputAt < quietBeforeDrawingMs) {
    schedule();
    return;
  }
  const { text } = wanted;
  wanted = null;
  drawing = true;
  const box = container();
  let outcome;
  try {
    const mermaid = await loadMermaid();
    const { svg } = await mermaid.render(`fsm-diagram-${++drawings}`, text);
    box.innerHTML = svg;
    drawnText = text;
    outcome = { ok: true, text };
  } catch (error) {
    box.textContent = '';
    const shown = document.createElement('div');
    shown.className = 'diagram-error';
    shown.textContent = `Mermaid could not draw this machine: ${error && error.message ? error.message : error}`;
    box.appendChild(shown);
    drawnText = null;
    outcome = { ok: false, error: String(error && error.message ? error.message : error) };
  } finally {
    drawing = false;
    // Mermaid leaves the element it measured in when it fails.
    document.querySelectorAll('body > [id^="dfsm-diagram-"]').forEach((node) => node.remove());
  }
  box.classList.remove('stale');
  markCurrent(current);
  for (const listener of listeners) listener(outcome);
  if (wanted !== null) schedule();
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

// Draws the text once the typing pauses; the same text again only moves the mark.
export function showDiagram(text, currentState) {
  current = currentState;
  if (text === '') {
    // Nothing to draw: the note above the picture says why.
    clearTimeout(timer);
    wanted = null;
    drawnText = '';
    container().textContent = '';
    container().classList.remove('stale');
    for (const listener of listeners) listener({ ok: true, text });
    return;
  }
  if (text === drawnText && wanted === null) {
    markCurrent(currentState);
    return;
  }
  wanted = { text };
  schedule();
}

// No model to draw: the last drawing stays, dimmed, until the description is whole again.
export function markStale() {
  clearTimeout(timer);
  wanted = null;
  container().classList.add('stale');
  for (const listener of listeners) listener({ ok: true, text: null });
}

export const isDrawing = () => drawing || wanted !== null;
