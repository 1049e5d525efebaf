// Renders fsm2dot's Mermaid diagrams in a real browser: headless Chromium loads a page with the
// pinned Mermaid bundle and every diagram, renders each one, and the page reports what it drew
// and where. Each diagram must render without an error, with one box per state, one frame per
// composite state, one arrow per transition plus the start arrow and one label per transition;
// and, read off the layout, each state must stand inside the frames of the composite states that
// hold it and outside every other frame, each arrow must start at its state's box (a composite
// state's at its frame) and end at its target's, and each label must lie by its own arrow.
//
//   node mermaid_browser_test.js FSM2DOT MERMAID_JS WORK_DIRECTORY FILE.fsm...
//
// A description's expected counts come from a line "// draws: S states, T transitions, A
// start, C composites" in it (C: its super states with sub states), or else from the table
// below. A line "// highlight: STATE" has the diagram drawn with --highlight=STATE, and then
// that state's box, and no other, must be filled with the highlight's colour. Chromium is taken from $CHROMIUM or the PATH; when it or the Mermaid bundle is
// missing the test fails under CI and is skipped elsewhere.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');

// The descriptions of the repository that carry no "draws:" line.
const knownCounts = {
  'door.fsm': { states: 3, transitions: 5, starts: 1, composites: 0 },
  'lamp.fsm': { states: 2, transitions: 2, starts: 1, composites: 0 },
  'player.fsm': { states: 6, transitions: 7, starts: 1, composites: 2 },
};

// How far, in pixels, an arrow's ends may lie from the outline they belong to: Mermaid stops a
// path short of its target by the arrowhead's length, about six pixels.
const startSlack = 3;
const endSlack = 9;
// The fill of the highlighted state, #ffe08a, as the browser computes it.
const highlightFill = 'rgb(255, 224, 138)';
// How far a label's box may lie from its own arrow.
const labelSlack = 4;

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
      } catch (error) {
        // not here
      }
    }
  }
  return null;
}

function expectedCounts(file) {
  const text = fs.readFileSync(file, 'utf8');
  const match = /\/\/ draws: (\d+) states, (\d+) transitions, (\d+) start, (\d+) composites/.exec(text);
  const highlight = /\/\/ highlight: (\S+)/.exec(text);
  const counts = match ? { states: +match[1], transitions: +match[2], starts: +match[3], composites: +match[4] }
    : knownCounts[path.basename(file)];
  return counts ? { ...counts, highlight: highlight ? highlight[1] : null } : null;
}

// What the diagram says it draws, read off fsm2dot's own form of it: each state with the
// composite state its line stands in, and the arrows in the order written, which is the order
// of Mermaid's edge ids.
function readDiagram(text) {
  const parentOf = new Map();
  const composites = new Set();
  const arrows = [];
  const open = [];
  for (const raw of text.split('\n')) {
    const line = raw.trim();
    let match;
    const inside = open.length ? open[open.length - 1] : null;
    if (line === '}') open.pop();
    else if ((match = /^state (\S+) \{$/.exec(line))) {
      composites.add(match[1]);
      if (!parentOf.has(match[1])) parentOf.set(match[1], inside);
      open.push(match[1]);
    } else if ((match = /^\[\*\] --> (\S+)$/.exec(line))) arrows.push({ from: null, to: match[1] });
    else if ((match = /^(\S+) --> (\S+) : /.exec(line))) arrows.push({ from: match[1], to: match[2] });
    else if ((match = /^state ".*" as (\S+)$/.exec(line)) || (match = /^(\w+)$/.exec(line))) {
      if (!parentOf.has(match[1])) parentOf.set(match[1], inside);
    }
  }
  return { parentOf, composites, arrows };
}

// The page renders the diagrams one after another and writes what each drew into #results: the
// boxes of its states, the frames of its composite states, the points along each arrow and the
// middle of each label, all in the drawing's own pixels.
function pageText(diagrams) {
  return `<!doctype html>
<html><head><meta charset="utf-8"><title>fsm2dot diagrams</title></head>
<body><pre id="results">pending</pre><div id="drawings"></div>
<script src="mermaid.min.js"></script>
<script>
const diagrams = ${JSON.stringify(diagrams)};
mermaid.initialize({ startOnLoad: false, securityLevel: 'strict' });
const round = (v) => Math.round(v * 10) / 10;
function boxOf(element, drawing) {
  const r = element.getBoundingClientRect(), d = drawing.getBoundingClientRect();
  return [r.left - d.left, r.top - d.top, r.right - d.left, r.bottom - d.top].map(round);
}
function pointsOf(path, drawing) {
  const m = path.getScreenCTM(), d = drawing.getBoundingClientRect();
  const length = path.getTotalLength(), points = [];
  for (let at = 0; ; at = Math.min(at + 4, length)) {
    const p = path.getPointAtLength(at);
    points.push([round(m.a * p.x + m.c * p.y + m.e - d.left), round(m.b * p.x + m.d * p.y + m.f - d.top)]);
    if (at === length) return points;
  }
}
function stateIdOf(element, prefix) {
  return element.id.slice(prefix.length).replace(/-\\d+$/, '');
}
(async () => {
  const results = [];
  for (let i = 0; i < diagrams.length; ++i) {
    try {
      const renderId = 'diagram' + i;
      const { svg } = await mermaid.render(renderId, diagrams[i]);
      const holder = document.createElement('div');
      holder.innerHTML = svg;
      document.getElementById('drawings').appendChild(holder);
      const drawing = holder.querySelector('svg');
      const prefix = renderId + '-state-';
      const boxes = {}, frames = {}, starts = [], fills = {};
      for (const node of drawing.querySelectorAll('g.node')) {
        const shape = node.querySelector('rect, circle') || node;
        const box = boxOf(shape, drawing);
        if (node.querySelector('circle.state-start')) starts.push(box);
        else {
          boxes[stateIdOf(node, prefix)] = box;
          fills[stateIdOf(node, prefix)] = getComputedStyle(shape).fill;
        }
      }
      for (const cluster of drawing.querySelectorAll('g.statediagram-cluster'))
        frames[stateIdOf(cluster, prefix)] = boxOf(cluster.querySelector('rect.outer') || cluster, drawing);
      const arrows = [...drawing.querySelectorAll('path.transition')].map((path) => ({
        id: path.getAttribute('data-id'), points: pointsOf(path, drawing) }));
      const labels = [...drawing.querySelectorAll('g.edgeLabel')].filter((l) => l.textContent.trim()).map((l) => {
        const inner = l.querySelector('[data-id]');
        return { arrow: inner ? inner.getAttribute('data-id') : null, box: boxOf(l, drawing) };
      });
      results.push({ ok: true, boxes, frames, starts, fills, arrows, labels,
        errorText: /Syntax error|Parse error/i.test(drawing.textContent) });
    } catch (error) {
      results.push({ ok: false, error: String(error && error.message ? error.message : error) });
    }
  }
  document.getElementById('results').textContent = JSON.stringify(results);
})();
</script></body></html>
`;
}

// How far a point lies from a box's outline, inside or out.
function distanceToOutline([x, y], [left, top, right, bottom]) {
  const dx = Math.max(left - x, 0, x - right), dy = Math.max(top - y, 0, y - bottom);
  if (dx > 0 || dy > 0) return Math.hypot(dx, dy);
  return Math.min(x - left, right - x, y - top, bottom - y);
}

function contains(outer, inner) {
  return outer[0] <= inner[0] && inner[2] <= outer[2] && outer[1] <= inner[1] && inner[3] <= outer[3];
}

function overlaps(a, b) {
  return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
}

// How far a label's box lies from the nearest point of an arrow: a label stands on its arrow,
// or beside its loop.
function distanceToPath(box, points) {
  let best = Infinity;
  for (const [x, y] of points)
    best = Math.min(best, Math.hypot(Math.max(box[0] - x, 0, x - box[2]), Math.max(box[1] - y, 0, y - box[3])));
  return best;
}

// What is wrong with one drawing, one text per fault.
function reviewDrawing(result, want, diagram) {
  const problems = [];
  if (!result.ok) return [`error: ${result.error}`];
  if (result.errorText) problems.push('the drawing shows an error');
  const composites = Object.keys(result.frames).length;
  const states = Object.keys(result.boxes).length + composites;
  if (states !== want.states) problems.push(`${states} states drawn, ${want.states} expected`);
  if (composites !== want.composites) problems.push(`${composites} composite states drawn, ${want.composites} expected`);
  if (result.starts.length !== want.starts) problems.push(`${result.starts.length} start points drawn, ${want.starts} expected`);
  if (result.arrows.length !== want.transitions + want.starts) problems.push(`${result.arrows.length} arrows drawn, ${want.transitions + want.starts} expected`);
  if (result.labels.length !== want.transitions) problems.push(`${result.labels.length} labels drawn, ${want.transitions} expected`);
  if (problems.length) return problems;

  // State ids may be any word, "constructor" too: the drawn ones are looked up as own keys.
  const frames = new Map(Object.entries(result.frames));
  const boxes = new Map(Object.entries(result.boxes));
  const outlineOf = (id) => frames.get(id) || boxes.get(id);
  const ancestorsOf = (id) => {
    const found = new Set();
    for (let p = diagram.parentOf.get(id); p; p = diagram.parentOf.get(p)) found.add(p);
    return found;
  };
  for (const [id] of diagram.parentOf) {
    const outline = outlineOf(id);
    if (!outline) { problems.push(`${id} is not drawn`); continue; }
    const ancestors = ancestorsOf(id);
    for (const composite of diagram.composites) {
      if (composite === id) continue;
      const frame = frames.get(composite);
      if (ancestors.has(composite) ? !contains(frame, outline) : ancestorsOf(composite).has(id) ? false : overlaps(frame, outline))
        problems.push(`${id} ${ancestors.has(composite) ? 'stands outside' : 'lies across'} ${composite}`);
    }
  }
  diagram.arrows.forEach((arrow, i) => {
    const drawn = result.arrows.find((a) => a.id === `edge${i}`);
    if (!drawn) { problems.push(`arrow ${i} is not drawn`); return; }
    const first = drawn.points[0], last = drawn.points[drawn.points.length - 1];
    const from = arrow.from === null ? result.starts[0] : outlineOf(arrow.from);
    const name = `${arrow.from === null ? '[*]' : arrow.from} --> ${arrow.to}`;
    if (!from || distanceToOutline(first, from) > startSlack) problems.push(`${name} starts away from ${arrow.from || 'the start point'}`);
    if (distanceToOutline(last, outlineOf(arrow.to)) > endSlack) problems.push(`${name} ends away from ${arrow.to}`);
    // Mermaid sets a loop's label beside the loop, apart from it when a state has two loops.
    if (arrow.from !== null && arrow.from !== arrow.to) {
      const label = result.labels.find((l) => l.arrow === `edge${i}`);
      if (!label || distanceToPath(label.box, drawn.points) > labelSlack) problems.push(`the label of ${name} lies away from its arrow`);
    }
  });
  if (want.highlight) {
    const filled = Object.entries(result.fills).filter(([, fill]) => fill === highlightFill).map(([id]) => id);
    if (filled.length !== 1 || filled[0] !== want.highlight) problems.push(`highlighted: ${filled.join(', ') || 'none'}, expected ${want.highlight}`);
  }
  return problems;
}

function main() {
  const [fsm2dot, mermaidBundle, workDirectory, ...files] = process.argv.slice(2);
  if (!fs.existsSync(mermaidBundle)) skipOrFail(`no Mermaid bundle at ${mermaidBundle} (scripts/install-test-tools.sh fetches it)`);
  const chromium = findChromium();
  if (!chromium) skipOrFail('chromium is not installed (scripts/install-test-tools.sh installs it)');

  const diagrams = [];
  const expected = [];
  for (const file of files) {
    const counts = expectedCounts(file);
    if (!counts) {
      console.error(`FAILED: ${file} says nothing of what it draws`);
      process.exit(1);
    }
    const highlight = counts.highlight ? [`--highlight=${counts.highlight}`] : [];
    const run = childProcess.spawnSync(fsm2dot, ['--format=mermaid', ...highlight, file], { encoding: 'utf8' });
    if (run.status !== 0 || run.stderr !== '') {
      console.error(`FAILED: fsm2dot --format=mermaid ${file}: status ${run.status}, ${run.stderr}`);
      process.exit(1);
    }
    diagrams.push(run.stdout);
    expected.push(counts);
  }

  fs.mkdirSync(workDirectory, { recursive: true });
  fs.copyFileSync(mermaidBundle, path.join(workDirectory, 'mermaid.min.js'));
  const page = path.join(workDirectory, 'diagrams.html');
  fs.writeFileSync(page, pageText(diagrams));
  const profile = fs.mkdtempSync(path.join(workDirectory, 'profile-'));
  const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`, '--virtual-time-budget=120000', '--dump-dom'];
  // Chromium will not start as root without it; the project's users are not root.
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  const browser = childProcess.spawnSync(chromium, [...flags, `file://${page}`],
    { encoding: 'utf8', timeout: 240000, maxBuffer: 256 * 1024 * 1024 });
  fs.rmSync(profile, { recursive: true, force: true });
  const found = /<pre id="results">([^<]*)<\/pre>/.exec(browser.stdout || '');
  if (!found || found[1] === 'pending') {
    console.error(`FAILED: the page reported nothing (status ${browser.status}, ${browser.error || ''})`);
    process.exit(1);
  }
  const results = JSON.parse(found[1].replace(/&quot;/g, '"').replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&amp;/g, '&'));

  let failed = 0;
  results.forEach((result, i) => {
    const problems = reviewDrawing(result, expected[i], readDiagram(diagrams[i]));
    if (problems.length) {
      ++failed;
      console.error(`${files[i]}: ${problems.join('; ')}`);
    }
  });
  console.log(`${results.length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main();
