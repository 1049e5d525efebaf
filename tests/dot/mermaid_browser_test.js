// Renders fsm2dot's Mermaid diagrams in a real browser: headless Chromium loads a page with the
// pinned Mermaid bundle and every diagram, renders each one, and the page reports what it drew.
// Each diagram must render without an error, with one box per state, one arrow per transition
// plus the start arrow, and one label per transition.
//
//   node mermaid_browser_test.js FSM2DOT MERMAID_JS WORK_DIRECTORY FILE.fsm...
//
// A description's expected counts come from a line "// draws: S states, T transitions, A
// start" in it, or else from the table below. Chromium is taken from $CHROMIUM or the PATH;
// when it or the Mermaid bundle is missing the test fails under CI and is skipped elsewhere.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');

// The descriptions of the repository that carry no "draws:" line.
const knownCounts = {
  'door.fsm': { states: 3, transitions: 5, starts: 1 },
  'lamp.fsm': { states: 2, transitions: 2, starts: 1 },
  'player.fsm': { states: 6, transitions: 7, starts: 1 },
};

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
  const match = /\/\/ draws: (\d+) states, (\d+) transitions, (\d+) start/.exec(text);
  if (match) return { states: +match[1], transitions: +match[2], starts: +match[3] };
  return knownCounts[path.basename(file)] || null;
}

// The page renders the diagrams one after another and writes its findings into #results.
function pageText(diagrams) {
  return `<!doctype html>
<html><head><meta charset="utf-8"><title>fsm2dot diagrams</title></head>
<body><pre id="results">pending</pre><div id="drawings"></div>
<script src="mermaid.min.js"></script>
<script>
const diagrams = ${JSON.stringify(diagrams)};
mermaid.initialize({ startOnLoad: false, securityLevel: 'strict' });
(async () => {
  const results = [];
  for (let i = 0; i < diagrams.length; ++i) {
    try {
      const { svg } = await mermaid.render('diagram' + i, diagrams[i]);
      const holder = document.createElement('div');
      holder.innerHTML = svg;
      document.getElementById('drawings').appendChild(holder);
      const drawing = holder.querySelector('svg');
      const nodes = [...drawing.querySelectorAll('g.node')];
      const starts = nodes.filter((node) => /_start-/.test(node.id)).length;
      const composites = drawing.querySelectorAll('g.statediagram-cluster').length;
      results.push({
        ok: true,
        states: nodes.length - starts + composites,
        starts,
        arrows: drawing.querySelectorAll('path.transition').length,
        labels: [...drawing.querySelectorAll('g.edgeLabel')].filter((l) => l.textContent.trim()).length,
        errorText: /Syntax error|Parse error/i.test(drawing.textContent),
      });
    } catch (error) {
      results.push({ ok: false, error: String(error && error.message ? error.message : error) });
    }
  }
  document.getElementById('results').textContent = JSON.stringify(results);
})();
</script></body></html>
`;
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
    const run = childProcess.spawnSync(fsm2dot, ['--format=mermaid', file], { encoding: 'utf8' });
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
    const want = expected[i];
    const problems = [];
    if (!result.ok) problems.push(`error: ${result.error}`);
    else {
      if (result.errorText) problems.push('the drawing shows an error');
      if (result.states !== want.states) problems.push(`${result.states} states drawn, ${want.states} expected`);
      if (result.starts !== want.starts) problems.push(`${result.starts} start points drawn, ${want.starts} expected`);
      if (result.arrows !== want.transitions + want.starts) problems.push(`${result.arrows} arrows drawn, ${want.transitions + want.starts} expected`);
      if (result.labels !== want.transitions) problems.push(`${result.labels} labels drawn, ${want.transitions} expected`);
    }
    if (problems.length) {
      ++failed;
      console.error(`${files[i]}: ${problems.join('; ')}`);
    }
  });
  console.log(`${results.length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main();
