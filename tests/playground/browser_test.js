// The playground in headless Chromium against the native programs. Each description is opened
// by a share link in a fresh page load; then the page's header and implementation must equal the
// files native fsm2cpp writes (or say fsm2cpp's own message when it writes none), its findings
// fsmcheck's lines, its diagram fsm2dot's Mermaid text drawn with the current state marked, and
// 50 clicks on random enabled events the trace (in its words) and state native fsmsim gives.
// Format must give fsmfmt's text, and Reset the start state. Then a mistake typed into the
// editor shows fsmcheck's finding for it, its repair removes it, Share puts the text in the
// address, a reload keeps the typed text, a machine too large to draw whole shows its current
// state's neighbourhood with the whole DOT to download, a copy of the site opened from disk
// works as served, a broken description keeps the last picture only of its own machine, and at
// 1400 and 800 px the picture's labels are as large as the page's small text, with zoom and pan.
// The site is served on 127.0.0.1 by playground/serve.mjs.
//
//   node browser_test.js PLAYWRIGHT_CORE SITE FSM2CPP FSMCHECK FSMSIM FSM2DOT FSMFMT WORK FILE.fsm...
//
// A file named large-*.fsm is the large machine. Chromium is taken from $CHROMIUM or the PATH;
// without it the test fails under CI and is skipped elsewhere.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const [playwrightCore, site, fsm2cpp, fsmcheck, fsmsim, fsm2dot, fsmfmt, work, ...files] =
  process.argv.slice(2).map((argument) => path.resolve(argument));
const clicksPerMachine = 50;

function skipOrFail(reason) {
  if (process.env.CI) {
    console.error(`FAILED: ${reason}`);
    process.exit(1);
  }
  console.log(`SKIPPED: ${reason}`);
  process.exit(0);
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const directory of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(directory, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  return null;
}

// The page holds text, not bytes: a file that is not UTF-8 reaches it with each bad sequence
// replaced, and the native programs are given the same bytes the page holds.
const pageBytes = (bytes) => Buffer.from(bytes.toString('utf8'), 'utf8');

const shareLink = (bytes) =>
  `#v1:${zlib.deflateRawSync(bytes, { level: 9 }).toString('base64url')}`;

function run(program, args, input, cwd) {
  const result = childProcess.spawnSync(program, args, { input, cwd, maxBuffer: 1 << 30 });
  if (result.error) throw result.error;
  return { status: result.status, stdout: result.stdout, stderr: result.stderr };
}

// fsm2cpp's files, or the message it stops with.
function nativeFiles(bytes, directory) {
  fs.rmSync(directory, { recursive: true, force: true });
  fs.mkdirSync(directory, { recursive: true });
  const result = run(fsm2cpp, [], bytes, directory);
  const written = {};
  for (const name of fs.readdirSync(directory)) written[name] = fs.readFileSync(path.join(directory, name));
  const stopped = /(Line \d+:syntax error|Line: \d+\. '[^\n]*' can't be a [^\n]*|Line \d+: '[^\n]*' not defined)\n$/
    .exec(result.stdout.toString('latin1'));
  const message = stopped ? stopped[1] : result.stderr.toString('utf8').trim();
  return { status: result.status, written, message };
}

// fsmcheck's findings, each "LINE:COL: severity: message [code]" with its notes' lines.
function nativeFindings(bytes) {
  const result = run(fsmcheck, ['-'], bytes);
  const findings = [];
  for (const line of result.stdout.toString('utf8').split('\n')) {
    const shown = /^<stdin>:(\d+:\d+: (error|warning|note): .*)$/.exec(line);
    if (!shown) continue;
    if (shown[2] === 'note') findings[findings.length - 1].notes.push(shown[1]);
    else findings.push({ text: shown[1], notes: [] });
  }
  return findings;
}

function simulate(file, events) {
  const result = run(fsmsim, ['--format=json', '--no-warnings', file, '--', ...events], Buffer.alloc(0));
  const steps = result.stdout.toString('utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line));
  return { status: result.status, steps };
}

// fsmsim's readable trace of the events, without its start line: the page's trace in its words.
function traceText(file, events) {
  const result = run(fsmsim, ['--no-warnings', file, '--', ...events], Buffer.alloc(0));
  return result.stdout.toString('utf8').split('\n').filter(Boolean).slice(1);
}

// The state after a step of fsmsim's JSON: the one after its last nested event, else its "to".
function stateAfter(step) {
  if (step.error) return step.from;
  const nested = step.actions.filter((action) => typeof action === 'object' && action.event !== undefined);
  return nested.length ? stateAfter(nested[nested.length - 1]) : step.to;
}

// A small generator of our own, so that the clicks are the same on every run.
function random(seed) {
  let state = seed >>> 0;
  return (count) => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return Math.floor((state / 2 ** 32) * count);
  };
}

async function openShared(page, base, bytes) {
  await page.goto('about:blank');
  await page.goto(base + shareLink(bytes));
  await page.waitForSelector('body[data-ready="yes"]', { timeout: 60000 });
}

const pageState = (page) => page.evaluate(() => {
  const text = (id) => document.querySelector(`[data-testid="${id}"]`).textContent;
  return {
    header: text('header'),
    implementation: text('implementation'),
    headerName: text('header-name'),
    implementationName: text('implementation-name'),
    headerReason: document.getElementById('header-reason').textContent,
    findings: [...document.querySelectorAll('[data-testid="diagnostics"] li')]
      .map((item) => ({ text: item.textContent, notes: item.title ? item.title.split('\n') : [] })),
    current: text('current-state'),
    runReason: document.getElementById('sim-reason').textContent,
    events: [...document.querySelectorAll('[data-testid="events"] button')]
      .map((button) => ({ name: button.dataset.event, enabled: !button.disabled, inherited: button.dataset.inherited === 'true' })),
    editorText: window.fsm2cppPlayground.view.state.doc.toString(),
  };
});

// Clicks the chosen enabled event's button and waits for its step in the trace.
async function click(page, event) {
  const before = await page.locator('[data-testid="trace"] li').count();
  await page.click(`[data-testid="events"] button[data-event="${event.replace(/"/g, '\\"')}"]`);
  await page.waitForFunction((count) => document.querySelectorAll('[data-testid="trace"] li').length > count, before);
}

// A node's label is its state's name, or in a flat drawing the name and "(in SUPER)".
const names = (label, state) => label === state || label.startsWith(`${state} (in `);

async function waitForDrawing(page, drawingsBefore) {
  await page.waitForFunction((count) => Number(document.body.dataset.drawings || 0) > count &&
    !window.fsm2cppPlayground.isDrawing(), drawingsBefore, { timeout: 60000 });
  return page.evaluate(() => ({
    error: document.body.dataset.drawingError || '',
    text: window.fsm2cppPlayground.metrics.diagramText,
    current: [...document.querySelectorAll('[data-testid="diagram"] g.node.current')]
      .map((node) => node.textContent.trim()),
    nodes: document.querySelectorAll('[data-testid="diagram"] g.node').length,
    note: document.getElementById('diagram-note').textContent,
  }));
}

function compareFiles(problems, shown, native) {
  const names = Object.keys(native.written).sort();
  if (names.length === 0) {
    if (shown.header !== '' || shown.implementation !== '') problems.push('the page shows files that fsm2cpp does not write');
    if (!shown.headerReason.includes(native.message)) problems.push(`the page says "${shown.headerReason}", fsm2cpp "${native.message}"`);
    return;
  }
  const header = names.find((name) => name.endsWith('.h'));
  const implementation = names.find((name) => name.endsWith('.cpp'));
  if (shown.headerName !== header) problems.push(`header named ${shown.headerName}, fsm2cpp writes ${header}`);
  if (shown.implementationName !== implementation) problems.push(`implementation named ${shown.implementationName}, fsm2cpp writes ${implementation}`);
  if (!Buffer.from(shown.header, 'utf8').equals(native.written[header])) problems.push(`${header} differs from fsm2cpp's`);
  if (!Buffer.from(shown.implementation, 'utf8').equals(native.written[implementation])) problems.push(`${implementation} differs from fsm2cpp's`);
  if (native.status !== 0 && !shown.headerReason.includes(native.message)) problems.push(`fsm2cpp ends with "${native.message}", which the page does not say`);
}

function compareFindings(problems, shown, native) {
  const show = (list) => list.map((finding) => [finding.text, ...finding.notes.map((note) => `  ${note}`)].join('\n')).join('\n');
  if (show(shown) !== show(native)) problems.push(`findings differ:\n--- page\n${show(shown)}\n--- fsmcheck\n${show(native)}`);
}

async function checkRun(page, problems, file, shown, seed) {
  const start = simulate(file, []);
  const runnable = start.status === 0;
  if (runnable !== (shown.current !== '')) {
    problems.push(runnable ? `fsmsim runs the machine, the page says "${shown.runReason}"` : 'the page runs a machine that fsmsim does not');
    return;
  }
  if (!runnable) return;
  if (shown.current !== start.steps[0].start) problems.push(`starts in ${shown.current}, fsmsim in ${start.steps[0].start}`);
  const pick = random(seed);
  const clicked = [];
  const inherited = [];
  let state = shown;
  for (let i = 0; i < clicksPerMachine; ++i) {
    const enabled = state.events.filter((event) => event.enabled);
    if (enabled.length === 0) break;
    const chosen = enabled[pick(enabled.length)];
    await click(page, chosen.name);
    clicked.push(chosen.name);
    inherited.push(chosen.inherited);
    state = await pageState(page);
  }
  const native = simulate(file, clicked);
  const nativeSteps = native.steps.slice(1);
  const trace = await page.locator('[data-testid="trace"] li').allTextContents();
  const expected = traceText(file, clicked);
  if (trace.join('\n') !== expected.join('\n')) {
    problems.push(`trace differs:\n--- page\n${trace.join('\n')}\n--- fsmsim\n${expected.join('\n')}`);
    return;
  }
  nativeSteps.forEach((step, i) => {
    if (step.error) problems.push(`step ${i + 1}: the page enabled ${step.event}, which ${step.from} does not handle`);
    else if (inherited[i] !== (step.by !== step.from)) problems.push(`step ${i + 1}: ${step.event} marked ${inherited[i] ? '' : 'not '}inherited, fsmsim runs ${step.by}'s transition`);
  });
  const last = nativeSteps.length ? nativeSteps[nativeSteps.length - 1] : null;
  const nativeState = last ? stateAfter(last) : start.steps[0].start;
  if (state.current !== nativeState) problems.push(`ends in ${state.current}, fsmsim in ${nativeState}`);
  await page.click('[data-testid="reset"]');
  await page.waitForFunction((start) => document.querySelector('[data-testid="current-state"]').textContent === start &&
    document.querySelectorAll('[data-testid="trace"] li').length === 0, start.steps[0].start, { timeout: 10000 })
    .catch(() => problems.push('Reset does not bring the machine back to its start with an empty trace'));
  // In the last state, each button is enabled exactly when fsmsim handles its event there.
  for (const event of state.events.slice(0, 12)) {
    const steps = simulate(file, [...clicked, event.name]).steps;
    const handled = !steps[steps.length - 1].error;
    if (handled !== event.enabled) problems.push(`in ${state.current}, ${event.name} is ${event.enabled ? 'enabled' : 'disabled'}, fsmsim ${handled ? 'handles' : 'does not handle'} it`);
  }
}

async function checkDescription(page, base, file, index) {
  const bytes = pageBytes(fs.readFileSync(file));
  const copy = path.join(work, 'copies', `${index}.fsm`);
  fs.writeFileSync(copy, bytes);
  const problems = [];
  await openShared(page, base, bytes);
  const drawingsAtStart = 0;
  const shown = await pageState(page);
  if (shown.editorText !== bytes.toString('utf8')) problems.push("the editor's text is not the link's");
  const native = nativeFiles(bytes, path.join(work, 'fsm2cpp', String(index)));
  compareFiles(problems, shown, native);
  compareFindings(problems, shown.findings, nativeFindings(bytes));
  const mermaid = run(fsm2dot, ['--format=mermaid', copy], Buffer.alloc(0));
  const drawn = await waitForDrawing(page, drawingsAtStart);
  if (mermaid.status !== 0) {
    if (drawn.nodes !== 0 || !drawn.note.startsWith('No picture')) problems.push('the page draws a machine that fsm2dot does not');
  } else if (drawn.error) {
    problems.push(`Mermaid failed: ${drawn.error}`);
  } else if (!drawn.note) {
    if (drawn.text !== mermaid.stdout.toString('utf8')) problems.push("the picture is not fsm2dot's Mermaid text");
    if (shown.current && (drawn.current.length !== 1 || !names(drawn.current[0], shown.current))) problems.push(`marked ${JSON.stringify(drawn.current)}, current ${shown.current}`);
  }
  await checkRun(page, problems, copy, shown, 1000 + index);
  await checkTable(page, problems, copy, file.endsWith(path.join('examples', 'player', 'player.fsm')));
  await checkFormat(page, problems, bytes);
  return problems;
}

// fsmsim --table's Markdown as rows of cell texts, its escapes undone; null when it makes none.
function nativeTable(file) {
  const result = run(fsmsim, ['--no-warnings', '--table', file], Buffer.alloc(0));
  if (result.status !== 0) return null;
  const markdown = result.stdout.toString('utf8');
  const rows = markdown.split('\n').filter((line) => line && !line.startsWith('|---'))
    .map((line) => line.slice(2, -2).split(' | ').map((cell) => cell.replace(/\\_/g, '_')));
  return { markdown, rows };
}

// The table tab shows fsmsim's table cell for cell, the current state's row marked, or says
// why there is none; for one description its download is fsmsim's Markdown byte for byte.
async function checkTable(page, problems, file, download) {
  const native = nativeTable(file);
  await page.click('[data-testid="tab-table"]');
  await page.waitForFunction(() => document.querySelector('[data-testid="table"] tr') ||
    document.getElementById('table-reason').textContent, null, { timeout: 20000 });
  const shown = await page.evaluate(() => ({
    rows: [...document.querySelector('[data-testid="table"]').rows].map((row) => [...row.cells].map((cell) => cell.textContent)),
    reason: document.getElementById('table-reason').textContent,
    marked: [...document.querySelectorAll('[data-testid="table"] tr.current')].map((row) => row.dataset.state),
    current: document.querySelector('[data-testid="current-state"]').textContent,
  }));
  if (native === null) {
    if (shown.rows.length || !shown.reason.startsWith('No table: ')) problems.push(`fsmsim makes no table; the page shows ${shown.rows.length} rows and says "${shown.reason}"`);
  } else if (JSON.stringify(shown.rows) !== JSON.stringify(native.rows)) {
    problems.push(`the table differs:\n--- page\n${shown.rows.map((row) => row.join(' | ')).join('\n')}\n--- fsmsim\n${native.rows.map((row) => row.join(' | ')).join('\n')}${shown.reason ? `\n(${shown.reason})` : ''}`);
  } else if (shown.marked.join() !== shown.current) {
    problems.push(`the table marks ${JSON.stringify(shown.marked)}, the machine is in ${shown.current}`);
  }
  if (download && native !== null) {
    const [file] = await Promise.all([page.waitForEvent('download'), page.click('[data-testid="download-table"]')]);
    if (!fs.readFileSync(await file.path()).equals(Buffer.from(native.markdown))) problems.push("the table's download is not fsmsim --table's Markdown");
  }
  await page.click('#tab-diagram');
}

// A table of more cells than the page shows is left to fsmsim, and the page says so.
async function checkLargeTable(page, problems, file) {
  const native = nativeTable(file);
  const cells = (native.rows.length - 1) * (native.rows[0].length - 1);
  if (cells <= 10000) {
    await checkTable(page, problems, file, false);
    return;
  }
  await page.click('[data-testid="tab-table"]');
  await page.waitForFunction(() => document.getElementById('table-reason').textContent, null, { timeout: 20000 })
    .catch(() => {});
  const reason = await page.evaluate(() => document.getElementById('table-reason').textContent);
  const rows = await page.locator('[data-testid="table"] tr').count();
  const expected = `No table here: ${native.rows.length - 1} states by ${native.rows[0].length - 1} events make more than the 10000 cells the page shows; fsmsim --table prints it.`;
  if (rows !== 0 || reason !== expected) problems.push(`a table of ${cells} cells: ${rows} rows shown, "${reason}"`);
  await page.click('#tab-diagram');
}

// Format gives fsmfmt's text, or leaves a text that fsmfmt does not format as it is.
async function checkFormat(page, problems, bytes) {
  const native = run(fsmfmt, ['-'], bytes);
  await page.click('[data-testid="format"]');
  if (native.status === 0) {
    const expected = native.stdout.toString('utf8');
    await page.waitForFunction((text) => window.fsm2cppPlayground.view.state.doc.toString() === text, expected, { timeout: 10000 })
      .catch(() => problems.push("Format does not give fsmfmt's text"));
  } else {
    await page.waitForFunction(() => /formats a description only/.test(document.getElementById('status').textContent), null, { timeout: 10000 })
      .catch(() => problems.push('Format says nothing of a text that fsmfmt does not format'));
    if (await page.evaluate(() => window.fsm2cppPlayground.view.state.doc.toString()) !== bytes.toString('utf8')) problems.push('Format changed a text that fsmfmt does not format');
  }
}

// A mistake typed into the editor, then a reload.
async function checkTyping(page, base) {
  const problems = [];
  const text = 'FSMName Door\nContext DoorContext\nHeader door_context.h\n{\n  Closed {\n    open Opened { }\n  }\n  Opened {\n    close Closed { }\n  }\n}\n';
  await openShared(page, base, Buffer.from(text));
  const at = text.indexOf('Opened { }');
  await page.evaluate((offset) => {
    const { view } = window.fsm2cppPlayground;
    view.dispatch({ selection: { anchor: offset, head: offset + 'Opened'.length } });
    view.focus();
  }, at);
  const versionBefore = await page.evaluate(() => document.body.dataset.version);
  await page.keyboard.type('Opend');
  await page.waitForFunction((before) => document.body.dataset.version !== before &&
    window.fsm2cppPlayground.metrics.updates.at(-1).version === window.fsm2cppPlayground.version(),
  versionBefore);
  await page.waitForTimeout(200);
  const typed = await pageState(page);
  const expectedText = text.replace('open Opened', 'open Opend');
  if (typed.editorText !== expectedText) problems.push(`typing gave the text ${JSON.stringify(typed.editorText)}`);
  const native = nativeFindings(Buffer.from(typed.editorText));
  compareFindings(problems, typed.findings, native);
  if (!native.some((finding) => finding.text.includes('[undeclared-state]'))) problems.push('fsmcheck finds no undeclared state in the typed mistake');
  const marks = await page.locator('.cm-lintRange-error').count();
  if (marks === 0) problems.push('the editor marks no error');
  if (new URL(page.url()).hash !== '') problems.push(`after an edit the address still holds ${new URL(page.url()).hash.slice(0, 20)}…`);
  await page.waitForTimeout(400); // the text is kept within a quarter of a second
  // Another tab that saves a text of its own since does not take this tab's reload.
  const other = await page.context().newPage();
  await other.goto(base);
  await other.waitForSelector('body[data-ready="yes"]');
  await other.evaluate(() => window.fsm2cppPlayground.view.focus());
  await other.keyboard.type('// another tab\n');
  await other.waitForTimeout(400);
  await other.close();
  await page.reload();
  await page.waitForSelector('body[data-ready="yes"]');
  const reloaded = await pageState(page);
  if (reloaded.editorText !== expectedText) problems.push(`after a reload the editor holds ${JSON.stringify(reloaded.editorText)}`);
  await checkRepair(page, problems, base);
  await checkEngineFailure(page, problems);
  await page.click('[data-testid="share"]');
  const hash = new URL(page.url()).hash;
  const shared = hash.startsWith('#v1:') ? zlib.inflateRawSync(Buffer.from(hash.slice(4), 'base64url')).toString('utf8') : null;
  if (shared !== await page.evaluate(() => window.fsm2cppPlayground.view.state.doc.toString())) problems.push(`Share puts ${hash.slice(0, 24)}… in the address, not the text`);
  return problems;
}

// A block left open: the mark's repair closes it, and the finding goes.
async function checkRepair(page, problems, base) {
  const text = 'FSMName Door\nContext DoorContext\nHeader door_context.h\n{\n  Closed {\n    open Opened { }\n\n  Opened {\n    close Closed { }\n  }\n}\n';
  await openShared(page, base, Buffer.from(text));
  await page.hover('.cm-lint-marker-error');
  const action = page.locator('.cm-diagnosticAction').first();
  await action.waitFor({ timeout: 10000 });
  await action.click();
  await page.waitForFunction(() => document.querySelectorAll('[data-testid="diagnostics"] li').length === 0, null, { timeout: 10000 })
    .catch(() => problems.push('the repair leaves a finding'));
  const repaired = await page.evaluate(() => window.fsm2cppPlayground.view.state.doc.toString());
  if (nativeFindings(Buffer.from(repaired)).length !== 0) problems.push(`fsmcheck still finds something in the repaired text ${JSON.stringify(repaired)}`);
}

// A call that fails inside the worker: the page says so, and the engine started afresh checks
// the next change.
async function checkEngineFailure(page, problems) {
  const failure = await page.evaluate(() => window.fsm2cppPlayground.engine.call('noSuchCall').then(() => null, (error) => error.message));
  if (!failure) problems.push('a failing call reports no error');
  const before = await page.evaluate(() => window.fsm2cppPlayground.metrics.updates.length);
  await page.evaluate(() => window.fsm2cppPlayground.view.focus());
  await page.keyboard.press('End');
  await page.keyboard.type(' ');
  await page.waitForFunction((count) => window.fsm2cppPlayground.metrics.updates.length > count, before, { timeout: 10000 })
    .catch(() => problems.push('after a failure the engine checks no change'));
}

// The editor's highlighting follows the scanner as the Vim and TextMate grammars do: each line
// with its pieces, blanks left out, as k(eyword), n(ame), s(tring: a version text), c(omment),
// p(unctuation), o(perator: "*") or - (nothing: characters the scanner copies out).
const highlighting = [
  ['Headers Header.h Header: FsmName2 Fsmname', 'Headers n|Header.h n|Header k|: p|FsmName2 n|Fsmname n'],
  ['x Version y /* z */', 'x n|Version k|y /* z */ s'],
  ['versioned text // c', 'version k|ed text // c s'],
  ['/* a */ Context /* b */', '/* a */ Context /* b */ c'],
  ['/* a', '/ -|* o|a n'],
  ['*/ 1abc _x a-b', '* o|/ -|1 -|abc n|_ -|x n|a n|- -|b n'],
  ['  (Loaded) : Top { // c', '( p|Loaded n|) p|: p|Top n|{ p|// c c'],
];

async function checkHighlighting(page, base) {
  const problems = [];
  await openShared(page, base, Buffer.from(`${highlighting.map(([line]) => line).join('\n')}\n`));
  const shown = await page.evaluate(() => [...document.querySelectorAll('.cm-content .cm-line')].map((line) => {
    const pieces = [];
    const walker = document.createTreeWalker(line, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const styled = node.parentElement.closest('[class*="tok-"]');
      const kind = styled ? /tok-(\w+)/.exec(styled.className)[1] : '';
      const last = pieces[pieces.length - 1];
      if (last && last.kind === kind) last.text += node.textContent;
      else pieces.push({ text: node.textContent, kind });
    }
    return pieces;
  }));
  const letter = { keyword: 'k', variableName: 'n', string: 's', comment: 'c', punctuation: 'p', operator: 'o', '': '-' };
  highlighting.forEach(([line, expected], i) => {
    const pieces = [];
    for (const piece of shown[i] || []) {
      // A run of one kind may hold several tokens: split it at blanks, as the table is written.
      const words = piece.kind === 'string' || piece.kind === 'comment' ? [piece.text.trim()] : piece.text.split(/\s+/);
      for (const word of words) if (word) pieces.push(`${word} ${letter[piece.kind] || piece.kind}`);
    }
    const got = pieces.join('|');
    if (got !== expected) problems.push(`${JSON.stringify(line)} is highlighted ${got}, not ${expected}`);
  });
  return problems;
}

// A copy of the site, opened from disk: the files, the findings, a drawing and a step.
async function checkFileCopy(page) {
  const problems = [];
  const copyOfSite = path.join(work, 'site-copy');
  fs.rmSync(copyOfSite, { recursive: true, force: true });
  fs.cpSync(site, copyOfSite, { recursive: true });
  const file = files.find((name) => name.endsWith(path.join('examples', 'door', 'door.fsm')));
  const bytes = fs.readFileSync(file);
  await openShared(page, `file://${path.join(copyOfSite, 'index.html')}`, bytes);
  const shown = await pageState(page);
  compareFiles(problems, shown, nativeFiles(bytes, path.join(work, 'fsm2cpp', 'copy')));
  compareFindings(problems, shown.findings, nativeFindings(bytes));
  const drawn = await waitForDrawing(page, 0);
  if (drawn.error || drawn.current.length !== 1) problems.push(`the drawing: ${drawn.error || `${drawn.current.length} nodes marked`}`);
  const enabled = shown.events.find((event) => event.enabled);
  if (enabled) await click(page, enabled.name);
  return problems;
}

// A machine past the size drawn whole: the picture is the current state's neighbourhood, and
// the link downloads fsm2dot's whole DOT.
async function checkLarge(page, base, file) {
  const problems = [];
  const bytes = fs.readFileSync(file);
  await openShared(page, base, bytes);
  const drawn = await waitForDrawing(page, 0);
  const shown = await pageState(page);
  if (!drawn.note.includes('the picture shows')) problems.push(`no neighbourhood note: "${drawn.note}"`);
  if (drawn.error) problems.push(`Mermaid failed: ${drawn.error}`);
  if (drawn.current.length !== 1 || !names(drawn.current[0], shown.current)) problems.push(`marked ${JSON.stringify(drawn.current)}, current ${shown.current}`);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('[data-testid="download-dot"]')]);
  const downloaded = fs.readFileSync(await download.path());
  const dot = run(fsm2dot, [file], Buffer.alloc(0)).stdout;
  if (!downloaded.equals(dot)) problems.push("the downloaded DOT is not fsm2dot's");
  await checkLargeTable(page, problems, file);
  const enabled = shown.events.find((event) => event.enabled);
  if (enabled) {
    await click(page, enabled.name);
    const after = await pageState(page);
    const redrawn = await waitForDrawing(page, await page.evaluate(() => Number(document.body.dataset.drawings)) - 1);
    if (redrawn.current.length !== 1 || !names(redrawn.current[0], after.current)) problems.push(`after ${enabled.name} the picture marks ${redrawn.current[0]}, the machine is in ${after.current}`);
  }
  return problems;
}

// Puts a text in the editor as a paste does and waits until the page shows its results.
async function paste(page, text) {
  await page.evaluate((whole) => {
    const { view } = window.fsm2cppPlayground;
    view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: whole } });
  }, text);
  await page.waitForFunction(() => document.body.dataset.version === String(window.fsm2cppPlayground.version()),
    null, { timeout: 10000 });
}

const pictureShown = (page) => page.evaluate(() => {
  const box = document.querySelector('[data-testid="diagram"]');
  return { nodes: box.querySelectorAll('g.node').length, stale: box.classList.contains('stale'),
    note: document.getElementById('diagram-note').textContent };
});

// A broken description keeps the last picture, dimmed, only when it is of the same machine.
async function checkLastPicture(page, base, files) {
  const problems = [];
  const player = fs.readFileSync(files.find((name) => name.endsWith(path.join('examples', 'player', 'player.fsm'))), 'utf8');
  const door = fs.readFileSync(files.find((name) => name.endsWith(path.join('examples', 'door', 'door.fsm'))), 'utf8');
  await openShared(page, base, Buffer.from(player));
  await waitForDrawing(page, 0);
  const brokenDoor = door.replace(/\}\s*$/, '');
  await paste(page, brokenDoor);
  let shown = await pictureShown(page);
  if (shown.nodes !== 0) problems.push('a broken description of Door shows the picture of Player');
  if (!shown.note.startsWith('No picture: ') || shown.note.includes('last picture')) problems.push(`broken Door: the note says "${shown.note}"`);
  await paste(page, player);
  await page.waitForFunction(() => document.querySelectorAll('[data-testid="diagram"] g.node').length > 0 &&
    !window.fsm2cppPlayground.isDrawing(), null, { timeout: 60000 });
  await paste(page, player.replace(/\}\s*$/, ''));
  shown = await pictureShown(page);
  if (shown.nodes === 0 || !shown.stale) problems.push('a broken Player does not keep the last picture of Player, dimmed');
  if (!shown.note.startsWith('No picture: ') || !shown.note.endsWith('The last picture of Player stays, dimmed, until then.')) problems.push(`broken Player: the note says "${shown.note}"`);
  return problems;
}

// The rendered size of the picture's smallest label, and the room the picture has.
const pictureSize = (page) => page.evaluate(() => {
  const box = document.querySelector('[data-testid="diagram"]');
  const svg = box.querySelector('svg');
  const scale = svg.getBoundingClientRect().width / svg.viewBox.baseVal.width;
  let smallest = Infinity;
  for (const label of svg.querySelectorAll('.nodeLabel, .edgeLabel, text')) {
    if (label.textContent.trim()) smallest = Math.min(smallest, parseFloat(getComputedStyle(label).fontSize) * scale);
  }
  const room = box.getBoundingClientRect();
  const smallText = parseFloat(getComputedStyle(document.getElementById('machine-size')).fontSize);
  return { labelPx: smallest, smallText, width: room.width, height: room.height,
    scrollTop: box.scrollTop, scrollable: box.scrollHeight > box.clientHeight };
});

// At a wide and a narrow window, the new visitor's example is drawn with labels as large as the
// page's small text, in a panel of a usable size; the buttons zoom, Fit goes back, and a drag
// pans a picture larger than its panel.
async function checkPictureSize(browser, base) {
  const problems = [];
  for (const width of [1400, 800]) {
    const context = await browser.newContext({ viewport: { width, height: 900 } });
    const page = await context.newPage();
    await page.goto(base);
    await page.waitForSelector('body[data-ready="yes"]', { timeout: 60000 });
    await waitForDrawing(page, 0);
    const at = await pictureSize(page);
    if (!(at.labelPx >= at.smallText - 0.01)) problems.push(`at ${width} px the labels are ${at.labelPx.toFixed(1)} px, the page's small text ${at.smallText} px`);
    if (at.width < Math.min(600, width - 40) || at.height < 400) problems.push(`at ${width} px the picture has ${Math.round(at.width)} x ${Math.round(at.height)} px`);
    await page.click('[data-testid="zoom-out"]');
    const smaller = await pictureSize(page);
    if (!(smaller.labelPx < at.labelPx * 0.9)) problems.push(`at ${width} px zooming out leaves labels of ${smaller.labelPx.toFixed(1)} px`);
    await page.click('[data-testid="zoom-in"]');
    await page.click('[data-testid="zoom-in"]');
    await page.click('[data-testid="zoom-fit"]');
    const fitted = await pictureSize(page);
    if (Math.abs(fitted.labelPx - at.labelPx) > 0.01) problems.push(`at ${width} px Fit gives labels of ${fitted.labelPx.toFixed(1)} px, not ${at.labelPx.toFixed(1)}`);
    await page.click('[data-testid="zoom-in"]');
    await page.locator('[data-testid="diagram"]').scrollIntoViewIfNeeded();
    const box = await page.locator('[data-testid="diagram"]').boundingBox();
    const before = await pictureSize(page);
    if (!before.scrollable) {
      problems.push(`at ${width} px the zoomed picture does not scroll`);
    } else {
      await page.mouse.move(box.x + box.width / 2, box.y + box.height - 20);
      await page.mouse.down();
      await page.mouse.move(box.x + box.width / 2, box.y + 20, { steps: 5 });
      await page.mouse.up();
      const dragged = await pictureSize(page);
      if (!(dragged.scrollTop > before.scrollTop)) problems.push(`at ${width} px a drag does not pan the picture`);
    }
    await context.close();
  }
  return problems;
}

async function main() {
  const chromiumPath = findChromium();
  if (!chromiumPath) skipOrFail('chromium is not installed (scripts/install-test-tools.sh installs it)');
  const { chromium } = require(playwrightCore);
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  // Chromium will not start as root without it; the project's users are not root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await chromium.launch({ executablePath: chromiumPath, args, headless: true });
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await context.newPage();
  const pageErrors = [];
  page.on('pageerror', (error) => pageErrors.push(error.message));
  const server = childProcess.spawn(process.execPath, [path.join(__dirname, '../../playground/serve.mjs'), site, '0'],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  process.on('exit', () => server.kill());
  const base = await new Promise((resolve) => server.stdout.once('data', (data) => resolve(data.toString().trim())));
  fs.mkdirSync(path.join(work, 'copies'), { recursive: true });

  let failed = 0;
  let passed = 0;
  const report = (name, problems) => {
    if (problems.length) {
      failed += 1;
      console.log(`FAIL ${name}\n  ${problems.join('\n  ')}`);
    } else {
      passed += 1;
    }
  };
  const large = files.filter((file) => path.basename(file).startsWith('large-'));
  // Actions named like an event and like a member of the machine: nested steps in the trace.
  const nested = path.join(work, 'nested-events.fsm');
  fs.writeFileSync(nested, 'FSMName Nested\nContext NestedContext\nHeader nested_context.h\n{\n' +
    '  A { e B { log f } }\n  B { f C { x } g A { } }\n  C { h A { GetState e } }\n}\n');
  const ordinary = [...files.filter((file) => !large.includes(file)), nested];
  for (let i = 0; i < ordinary.length; ++i) {
    try {
      report(ordinary[i], await checkDescription(page, base, ordinary[i], i));
    } catch (error) {
      report(ordinary[i], [String(error.stack || error)]);
    }
  }
  for (const [name, check] of [['typing and reload', () => checkTyping(page, base)],
    ['a copy opened from disk', () => checkFileCopy(page)],
    ['highlighting', () => checkHighlighting(page, base)],
    ['the last picture', () => checkLastPicture(page, base, files)],
    ['the picture at 1400 and 800 px', () => checkPictureSize(browser, base)],
    ...large.map((file) => [file, () => checkLarge(page, base, file)])]) {
    try {
      report(name, await check());
    } catch (error) {
      report(name, [String(error.stack || error)]);
    }
  }
  report('no error in the page', pageErrors);
  await browser.close();
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((error) => {
  console.error(`FAILED: ${error.stack || error}`);
  process.exit(1);
});
