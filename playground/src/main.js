// The playground page: the editor, and what the engine says of its text: fsmcheck's findings,
// fsm2cpp's files, the picture and the simulated machine. The text is kept in local storage on
// every change and never depends on the engine, which runs in a worker and is started again
// after a failure.
import { EditorState } from '@codemirror/state';
import {
  EditorView, keymap, lineNumbers, highlightActiveLine, highlightActiveLineGutter,
  highlightSpecialChars, drawSelection,
} from '@codemirror/view';
import { defaultKeymap, history as undoHistory, historyKeymap, indentWithTab } from '@codemirror/commands';
import { syntaxHighlighting, bracketMatching } from '@codemirror/language';
import { setDiagnostics, lintGutter, lintKeymap } from '@codemirror/lint';
import { searchKeymap, highlightSelectionMatches } from '@codemirror/search';
import { classHighlighter } from '@lezer/highlight';

import { fsmLanguage } from './fsm-language.js';
import { shareFragment, descriptionFromFragment } from './share.js';
import { savedText, previousText, saveText, keepAsPrevious } from './storage.js';
import { Engine } from './engine.js';
import {
  showDiagram, markCurrent, markStale, noteInput, onDrawn, isDrawing, enablePanAndZoom, zoomIn,
  zoomOut, zoomToFit,
} from './diagram.js';
// The first text of a new visitor: the CD player of examples/, with its super states.
import example from '../../examples/player/player.fsm';

const debounceMs = 60;
const saveDelayMs = 250;
const mostFindingsShown = 1000;


const byId = (id) => document.getElementById(id);

// What the page measures of itself, read by the browser test and the benchmark.
const metrics = { updates: [], ready: null, drawings: 0, drawingTimes: [] };
window.fsm2cppPlayground = { metrics };

// ---- the status line and the notice bar ----

function setStatus(text, failed = false) {
  const status = byId('status');
  status.textContent = text;
  status.title = text;
  status.classList.toggle('failed', failed);
}

function showNotice(text, action) {
  byId('notice-text').textContent = text;
  const button = byId('notice-action');
  button.hidden = !action;
  if (action) {
    button.textContent = action.label;
    button.onclick = () => {
      action.run();
      byId('notice').classList.remove('shown');
    };
  }
  byId('notice').classList.add('shown');
}

byId('notice-close').onclick = () => byId('notice').classList.remove('shown');

window.addEventListener('error', (event) => {
  setStatus(`The page met an error: ${event.message}. Your text is kept.`, true);
});
window.addEventListener('unhandledrejection', (event) => {
  const reason = event.reason && event.reason.message ? event.reason.message : event.reason;
  setStatus(`The page met an error: ${reason}. Your text is kept.`, true);
});

// ---- the text: from a share link, local storage or the example ----

let sharedFragmentShown = null; // the fragment that the editor's text came from, if any

function initialText() {
  const saved = savedText();
  const shared = descriptionFromFragment(location.hash);
  if (shared instanceof Error) {
    showNotice(`${shared.message}. The editor shows your own text.`);
  } else if (shared !== null) {
    if (saved !== null && saved !== shared) {
      keepAsPrevious(saved);
      showNotice('The editor shows the shared description; your previous text is kept.', {
        label: 'Restore my text',
        run: () => replaceText(previousText() ?? ''),
      });
    }
    sharedFragmentShown = location.hash;
    saveText(shared);
    return shared;
  }
  return saved ?? example;
}

// ---- the editor ----


let version = 0; // the editor's changes so far
let lastKeyAt = 0;
let saveTimer = null;

let unkept = false; // the text in the editor is not in the storage

function saveNow() {
  clearTimeout(saveTimer);
  saveTimer = null;
  const kept = saveText(view.state.doc.toString());
  if (!kept && !unkept) {
    showNotice('This browser cannot keep a copy of this text (its storage is off or full): ' +
      'copy it elsewhere before you leave the page.');
  }
  unkept = !kept;
}

// Leaving the page with a text that is kept nowhere asks first.
window.addEventListener('beforeunload', (event) => {
  if (saveTimer !== null) saveNow();
  if (unkept) event.preventDefault();
});

const view = new EditorView({
  parent: byId('editor'),
  state: EditorState.create({
    doc: initialText(),
    extensions: [
      // Only a line feed ends a line, so that a carriage return stays in the text as typed,
      // as fsm2cpp reads it.
      EditorState.lineSeparator.of('\n'),
      lineNumbers(),
      highlightActiveLineGutter(),
      highlightSpecialChars(),
      undoHistory(),
      drawSelection(),
      bracketMatching(),
      highlightActiveLine(),
      highlightSelectionMatches(),
      fsmLanguage,
      // Stable class names (tok-keyword, tok-string, ...), coloured by the page's style.
      syntaxHighlighting(classHighlighter),
      lintGutter(),
      keymap.of([
        { key: 'Shift-Alt-f', run: () => { formatText(); return true; } },
        ...defaultKeymap, ...historyKeymap, ...searchKeymap, ...lintKeymap, indentWithTab,
      ]),
      EditorView.updateListener.of((update) => {
        if (update.docChanged) textChanged();
      }),
      EditorView.domEventHandlers({
        keydown: (event) => {
          lastKeyAt = event.timeStamp;
          noteInput();
        },
        pointerdown: () => noteInput(),
      }),
    ],
  }),
});

function textChanged() {
  version += 1;
  noteInput();
  if (saveTimer === null) saveTimer = setTimeout(saveNow, saveDelayMs);
  // Once edited, the text is no longer the shared one: a reload restores the edited text.
  if (sharedFragmentShown !== null && location.hash === sharedFragmentShown) {
    history.replaceState(null, '', location.pathname + location.search);
    sharedFragmentShown = null;
  }
  scheduleUpdate();
}

// A text put in whole (a share link, a restored text) starts the machine afresh.
let restartNext = true;

function replaceText(text, restart = true) {
  restartNext = restartNext || restart;
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
}

window.addEventListener('pagehide', () => { if (saveTimer !== null) saveNow(); });
document.addEventListener('visibilitychange', () => {
  if (document.visibilityState === 'hidden' && saveTimer !== null) saveNow();
});

window.addEventListener('hashchange', () => {
  const shared = descriptionFromFragment(location.hash);
  if (shared instanceof Error) {
    showNotice(`${shared.message}.`);
  } else if (shared !== null && shared !== view.state.doc.toString()) {
    keepAsPrevious(view.state.doc.toString());
    replaceText(shared);
    sharedFragmentShown = location.hash;
    showNotice('The editor shows the shared description; your previous text is kept.', {
      label: 'Restore my text',
      run: () => replaceText(previousText() ?? ''),
    });
  }
});

// ---- the engine's results ----

const engine = new Engine();
let engineUp = false;
let updateTimer = null;
let updating = false;
let latest = null; // the last results shown

function scheduleUpdate() {
  clearTimeout(updateTimer);
  updateTimer = setTimeout(runUpdate, debounceMs);
}

async function runUpdate() {
  if (!engineUp) return;
  if (updating) {
    // The answer to the current call asks again once it arrives.
    updating = 'again';
    return;
  }
  updating = true;
  const asked = version;
  const keyAt = lastKeyAt;
  const restart = restartNext;
  restartNext = false;
  const started = performance.now();
  try {
    const result = await engine.call('update', view.state.doc.toString(), restart);
    const took = Math.round(performance.now() - started);
    if (restart) byId('trace').textContent = '';
    showResults(result, asked === version);
    if (asked === version) {
      metrics.updates.push({ version: asked, afterKeyMs: keyAt ? performance.now() - keyAt : null });
      document.body.dataset.version = String(asked);
    }
    setStatus(`Checked, generated and simulated in ${took} ms`);
  } catch (error) {
    restartNext = true;
    setStatus(`The engine failed on this text: ${error.message}. Your text is kept; the engine was started again, and the next change is checked afresh.`, true);
  } finally {
    const again = updating === 'again' || asked !== version;
    updating = false;
    if (again) runUpdate();
  }
}

// fsmcheck's repairs, offered in the mark's tooltip while the text is the one checked.
function repairs(finding, checkedVersion) {
  return finding.fixes.map((fix) => ({
    name: fix.title,
    apply: (editor) => {
      if (version !== checkedVersion) return;
      editor.dispatch({ changes: fix.edits.map(({ from, to, insert }) => ({ from, to, insert })) });
    },
  }));
}

function lintMarks(findings) {
  const length = view.state.doc.length;
  const checkedVersion = version;
  return findings.slice(0, mostFindingsShown).map((finding) => ({
    actions: repairs(finding, checkedVersion),
    from: Math.min(finding.from, length),
    to: Math.min(finding.to, length),
    severity: finding.severity,
    source: 'fsmcheck',
    message: `${finding.message} [${finding.code}]`,
    renderMessage: () => {
      const box = document.createElement('div');
      box.append(finding.message + ' ');
      const code = document.createElement('span');
      code.className = 'code';
      code.textContent = `[${finding.code}]`;
      box.appendChild(code);
      for (const note of finding.notes) {
        const line = document.createElement('div');
        line.textContent = note.text;
        box.appendChild(line);
      }
      return box;
    },
  }));
}

function goTo(offset) {
  const at = Math.min(offset, view.state.doc.length);
  view.dispatch({ selection: { anchor: at }, scrollIntoView: true });
  view.focus();
}

function showFindings(findings, current) {
  const list = byId('diagnostics');
  list.textContent = '';
  for (const finding of findings.slice(0, mostFindingsShown)) {
    const item = document.createElement('li');
    item.className = finding.severity;
    item.textContent = finding.text;
    if (finding.notes.length) item.title = finding.notes.map((note) => note.text).join('\n');
    item.tabIndex = 0;
    item.onclick = () => goTo(finding.from);
    item.onkeydown = (event) => { if (event.key === 'Enter') goTo(finding.from); };
    list.appendChild(item);
  }
  const errors = findings.filter((finding) => finding.severity === 'error').length;
  const warnings = findings.length - errors;
  byId('findings-count').textContent = findings.length
    ? `${errors} error${errors === 1 ? '' : 's'}, ${warnings} warning${warnings === 1 ? '' : 's'}` +
      (findings.length > mostFindingsShown ? ` (the first ${mostFindingsShown} shown)` : '')
    : '';
  byId('no-findings').hidden = findings.length > 0;
  // Marks whose places belong to an older text would land in the wrong places.
  if (current) view.dispatch(setDiagnostics(view.state, lintMarks(findings)));
}

function downloadLink(link, name, text, type = 'text/plain') {
  link.hidden = false;
  link.download = name;
  link.onclick = () => {
    const url = URL.createObjectURL(new Blob([text], { type }));
    link.href = url;
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  };
}

function showFile(kind, name, text, files) {
  const tab = byId(`tab-${kind}`);
  tab.textContent = files.written ? name : kind === 'header' ? 'header' : 'implementation';
  byId(`${kind}-file`).textContent = files.written ? name : '';
  byId(`${kind}-text`).textContent = files.written ? text : '';
  const reason = byId(`${kind}-reason`);
  reason.textContent = files.reason;
  reason.classList.toggle('after', files.written);
  const link = byId(`download-${kind}`);
  if (files.written) downloadLink(link, name, text);
  else link.hidden = true;
}

function showFiles(files) {
  showFile('header', files.headerName, files.header, files);
  showFile('implementation', files.implementationName, files.implementation, files);
}

function showPicture(result) {
  const { diagram } = result;
  byId('machine-size').textContent = diagram.available
    ? `${result.states} states, ${result.transitions} transitions` : '';
  const dotLink = byId('download-dot');
  dotLink.hidden = !diagram.available;
  byId('zoom').hidden = !diagram.available;
  if (!diagram.available) {
    const kept = markStale(diagram.machine);
    byId('diagram-note').textContent = diagram.note + (kept
      ? ` The last picture of ${kept} stays, dimmed, until then.`
      : '');
    return;
  }
  byId('diagram-note').textContent = diagram.note;
  showDiagram(diagram.mermaid, currentState(), diagram.machine);
}

byId('download-dot').addEventListener('click', async (event) => {
  const link = event.currentTarget;
  if (link.dataset.ready === 'yes') {
    link.dataset.ready = '';
    return; // the second, programmatic click follows the prepared address
  }
  event.preventDefault();
  try {
    const dot = await engine.call('dot');
    const name = `${latest && latest.files.written ? latest.files.headerName.replace(/\.h$/, '') : 'machine'}.dot`;
    const url = URL.createObjectURL(new Blob([dot], { type: 'text/vnd.graphviz' }));
    link.href = url;
    link.download = name;
    link.dataset.ready = 'yes';
    link.click();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  } catch (error) {
    setStatus(`The DOT could not be made: ${error.message}`, true);
  }
});

// ---- the simulator ----

function currentState() {
  return latest && latest.simulation && latest.simulation.runnable ? latest.simulation.current : '';
}

function showSimulation(simulation) {
  const runnable = Boolean(simulation && simulation.runnable);
  byId('current-state').textContent = runnable ? simulation.current : '';
  byId('sim-reason').textContent = runnable ? '' : simulation.reason;
  byId('reset').disabled = !runnable;
  const events = byId('events');
  events.textContent = '';
  if (!runnable) return;
  for (const event of simulation.events) {
    const button = document.createElement('button');
    button.textContent = event.name;
    button.dataset.event = event.name;
    button.disabled = !event.enabled;
    if (event.inherited) {
      button.classList.add('inherited');
      button.dataset.inherited = 'true';
      button.title = `handled by the super state ${event.by}`;
    } else if (event.enabled) {
      button.title = `handled by ${simulation.current}`;
    } else {
      button.title = `${simulation.current} does not handle ${event.name}`;
    }
    button.onclick = () => fire(event.name);
    events.appendChild(button);
  }
}

function addTraceItem(step) {
  const trace = byId('trace');
  const item = document.createElement('li');
  item.textContent = step.text;
  if (!step.handled) item.classList.add('unhandled');
  trace.appendChild(item);
  item.scrollIntoView({ block: 'nearest' });
}

function afterStep(result) {
  latest.simulation = result.simulation;
  showSimulation(result.simulation);
  markTableRow(currentState());
  if (result.diagram) {
    latest.diagram = result.diagram;
    showPicture(latest);
  } else {
    markCurrent(currentState());
  }
}

let stepping = Promise.resolve();

function fire(event) {
  stepping = stepping.then(async () => {
    try {
      const result = await engine.call('fire', event);
      if (result.step) addTraceItem(result.step);
      afterStep(result);
    } catch (error) {
      setStatus(`The simulator failed: ${error.message}`, true);
    }
  });
}

byId('reset').onclick = () => {
  stepping = stepping.then(async () => {
    try {
      const result = await engine.call('reset');
      byId('trace').textContent = '';
      afterStep(result);
    } catch (error) {
      setStatus(`The simulator failed: ${error.message}`, true);
    }
  });
};

// ---- the table ----

let resultsShown = 0; // a count of the results shown
let tableShownFor = -1; // the results whose table is shown (or asked for)

const tableSelected = () => byId('tab-table').getAttribute('aria-selected') === 'true';

// The table is computed only while its tab is shown: a large machine's costs more than its
// other results together.
async function refreshTable() {
  if (!tableSelected() || tableShownFor === resultsShown) return;
  const asked = resultsShown;
  tableShownFor = asked;
  try {
    const table = await engine.call('table');
    if (asked === resultsShown) showTable(table);
  } catch (error) {
    tableShownFor = -1;
    setStatus(`The table could not be made: ${error.message}`, true);
  }
}

function tableCell(row, cell) {
  const item = document.createElement('td');
  if (!cell.handled) {
    item.className = 'unhandled';
    item.textContent = 'FSMError';
    item.title = `${row.state} does not handle this event: the machine calls FSMError`;
    return item;
  }
  item.textContent = `${cell.to} {${cell.actions.map((action) => ` ${action}`).join('')} }`;
  if (cell.inherited) {
    const by = document.createElement('span');
    by.className = 'by';
    by.textContent = ` (by ${cell.by})`;
    item.appendChild(by);
    item.title = `inherited from the super state ${cell.by}`;
  }
  return item;
}

function showTable(table) {
  byId('table-reason').textContent = table.available ? '' : table.reason;
  byId('table-size').textContent = table.available
    ? `${table.rows.length} states by ${table.events.length} events` : '';
  const element = byId('table');
  element.textContent = '';
  const link = byId('download-table');
  if (!table.available) {
    link.hidden = true;
    return;
  }
  const base = latest && latest.files.written ? latest.files.headerName.replace(/\.h$/, '') : 'machine';
  downloadLink(link, `${base}-table.md`, table.markdown, 'text/markdown');
  const head = element.createTHead().insertRow();
  for (const name of ['State', ...table.events]) {
    const cell = document.createElement('th');
    cell.textContent = name;
    head.appendChild(cell);
  }
  const body = element.createTBody();
  for (const row of table.rows) {
    const line = body.insertRow();
    line.dataset.state = row.state;
    const name = document.createElement('th');
    name.textContent = row.state === table.start ? `${row.state} (start)` : row.state;
    line.appendChild(name);
    for (const cell of row.cells) line.appendChild(tableCell(row, cell));
  }
  markTableRow(currentState());
}

// The current state's row stands out, as its node does in the picture.
function markTableRow(state) {
  for (const row of byId('table').querySelectorAll('tr.current')) row.classList.remove('current');
  if (!state) return;
  for (const row of byId('table').tBodies[0]?.rows ?? []) {
    if (row.dataset.state === state) row.classList.add('current');
  }
}

function showResults(result, current) {
  latest = result;
  resultsShown += 1;
  const sections = [
    () => showFindings(result.findings, current),
    () => showFiles(result.files),
    () => showSimulation(result.simulation),
    () => showPicture(result),
    () => refreshTable(),
  ];
  // One part that fails to show leaves the others shown.
  for (const section of sections) {
    try {
      section();
    } catch (error) {
      setStatus(`The page could not show a result: ${error.message}`, true);
    }
  }
}

// ---- format and share ----

async function formatText() {
  const text = view.state.doc.toString();
  try {
    const outcome = await engine.call('format', text);
    if (!outcome.formatted) {
      setStatus('fsmfmt formats a description only when it parses: see the findings.', true);
    } else if (view.state.doc.toString() === text && outcome.text !== text) {
      replaceText(outcome.text, false);
    }
  } catch (error) {
    setStatus(`The formatter failed: ${error.message}`, true);
  }
}

byId('format').onclick = formatText;

// Browsers take addresses of up to about two million characters.
const longestLink = 2000000;

byId('share').onclick = async () => {
  const fragment = shareFragment(view.state.doc.toString());
  const result = byId('share-result');
  if (fragment.length > longestLink) {
    result.textContent = `Too large for a link (${fragment.length.toLocaleString('en')} characters)`;
    setTimeout(() => { result.textContent = ''; }, 5000);
    return;
  }
  history.replaceState(null, '', location.pathname + location.search + fragment);
  sharedFragmentShown = fragment;
  try {
    await navigator.clipboard.writeText(location.href);
    result.textContent = 'Link copied';
  } catch {
    result.textContent = 'The address holds the link';
  }
  setTimeout(() => { result.textContent = ''; }, 3000);
};

// ---- tabs ----

for (const tab of document.querySelectorAll('[role="tab"]')) {
  tab.addEventListener('click', () => {
    for (const other of document.querySelectorAll('[role="tab"]')) {
      const selected = other === tab;
      other.setAttribute('aria-selected', String(selected));
      byId(other.dataset.panel).hidden = !selected;
    }
    if (tab.id === 'tab-table') refreshTable();
  });
}

enablePanAndZoom();
byId('zoom-in').onclick = zoomIn;
byId('zoom-out').onclick = zoomOut;
byId('zoom-fit').onclick = zoomToFit;

onDrawn((outcome) => {
  metrics.drawings += 1;
  document.body.dataset.drawings = String(metrics.drawings);
  metrics.diagramText = outcome.ok ? outcome.text : null;
  if (outcome.drawingMs !== undefined) {
    metrics.drawingTimes.push({ drawingMs: outcome.drawingMs, placingMs: outcome.placingMs });
  }
  if (outcome.ok) delete document.body.dataset.drawingError;
  else document.body.dataset.drawingError = outcome.error;
});

// ---- start ----

(async () => {
  try {
    await engine.start();
    engineUp = true;
    await runUpdate();
    metrics.ready = performance.now();
    document.body.dataset.ready = 'yes';
  } catch (error) {
    setStatus(`The engine could not start: ${error.message}. The editor works and keeps your text.`, true);
  }
})();

window.fsm2cppPlayground.isDrawing = isDrawing;
window.fsm2cppPlayground.version = () => version;
window.fsm2cppPlayground.engine = engine;
window.fsm2cppPlayground.view = view;
