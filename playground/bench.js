// Measures the playground's speed goals in headless Chromium, the site served on 127.0.0.1:
//   open:      from navigation to the first results shown (editor, findings, files), cold cache
//   update:    from the last key to the findings and files shown, on 1,000 and 10,000 transitions
//   keys:      the longest a key waits for its frame (Event Timing), 60 keys typed at uneven
//              intervals on 1,000- and 10,000-transition machines while the page analyses and
//              draws behind the typing
//   drawings:  Mermaid's time to draw whole machines of 50 to 150 transitions
// Each figure is given as the median with the least and the most of its runs.
//
//   node playground/bench.js PLAYWRIGHT_CORE SITE FSMGEN [RUNS]
'use strict';

const childProcess = require('child_process');
const path = require('path');
const zlib = require('zlib');

const [playwrightCore, site, fsmgen] = process.argv.slice(2, 5).map((argument) => path.resolve(argument));
const runsText = process.argv[5] || '20';
const runs = Number(runsText);
const { chromium } = require(playwrightCore);

const machine = (states, perState) => childProcess.execFileSync(fsmgen,
  ['--states', String(states), '--transitions-per-state', String(perState)]);
const shareLink = (bytes) => `#v1:${zlib.deflateRawSync(bytes).toString('base64url')}`;

function summary(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const median = sorted.length % 2 ? sorted[(sorted.length - 1) / 2]
    : (sorted[sorted.length / 2 - 1] + sorted[sorted.length / 2]) / 2;
  const f = (value) => value.toFixed(1);
  return `median ${f(median)} ms (${sorted.length} runs, ${f(sorted[0])} to ${f(sorted[sorted.length - 1])})`;
}

function serve() {
  const server = childProcess.spawn('node', [path.join(__dirname, 'serve.mjs'), site, '0'],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  process.on('exit', () => server.kill());
  return new Promise((resolve) => {
    server.stdout.once('data', (data) => resolve({ server, base: data.toString().trim() }));
  });
}

// Records how long each key and input event waited for its frame.
function watchEvents() {
  window.eventDurations = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (['keydown', 'keypress', 'keyup', 'input', 'beforeinput'].includes(entry.name)) {
        window.eventDurations.push(entry.duration);
      }
    }
  }).observe({ type: 'event', durationThreshold: 16, buffered: true });
}

async function open(browser, url) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.addInitScript(watchEvents);
  await page.goto(url);
  await page.waitForSelector('body[data-ready="yes"]', { timeout: 60000 });
  return { context, page };
}

async function measureOpen(browser, base) {
  const times = [];
  for (let i = 0; i < Math.min(runs, 10); ++i) {
    const { context, page } = await open(browser, base);
    times.push(await page.evaluate(() => window.fsm2cppPlayground.metrics.ready));
    await context.close();
  }
  return summary(times);
}

// Puts the cursor before the "}" that closes a transition's actions, in the middle of the text,
// so that what is typed there is one more action and the description stays whole.
async function placeCursor(page) {
  await page.evaluate(() => {
    const { view } = window.fsm2cppPlayground;
    const { doc } = view.state;
    for (let number = Math.floor(doc.lines / 2); number <= doc.lines; ++number) {
      const line = doc.line(number);
      const close = line.text.lastIndexOf(' }');
      if (/\{ \w/.test(line.text) && close > 0) {
        view.dispatch({ selection: { anchor: line.from + close } });
        break;
      }
    }
    view.focus();
  });
}

async function waitForUpdate(page, count) {
  await page.waitForFunction((n) => window.fsm2cppPlayground.metrics.updates.length > n &&
    window.fsm2cppPlayground.metrics.updates.at(-1).version === window.fsm2cppPlayground.version(),
  count, { timeout: 60000 });
}

async function measureUpdates(browser, base, bytes, count = runs) {
  const { context, page } = await open(browser, base + shareLink(bytes));
  await placeCursor(page);
  const latencies = [];
  for (let i = 0; i < count; ++i) {
    const updates = await page.evaluate(() => window.fsm2cppPlayground.metrics.updates.length);
    // An action name typed at the end of a transition: a burst of keys, measured from the last.
    await page.keyboard.type(` a${i}`, { delay: 30 });
    await waitForUpdate(page, updates);
    latencies.push(await page.evaluate(() => window.fsm2cppPlayground.metrics.updates.at(-1).afterKeyMs));
    await page.waitForTimeout(150);
  }
  await context.close();
  return summary(latencies);
}

// Typing at uneven intervals over a large machine while the page analyses and draws it: the
// longest any key waited, and how many waited longer than 250 ms.
async function measureKeys(browser, base, bytes) {
  const { context, page } = await open(browser, base + shareLink(bytes));
  await placeCursor(page);
  const intervals = [40, 120, 350, 500, 700, 80, 420, 260, 900, 60];
  for (let i = 0; i < 60; ++i) {
    await page.keyboard.type(i % 2 ? 'x' : ' ');
    await page.waitForTimeout(intervals[i % intervals.length]);
  }
  await page.waitForTimeout(2000);
  const durations = await page.evaluate(() => window.eventDurations);
  await context.close();
  const longest = durations.length ? Math.max(...durations) : 0;
  return `${durations.length} key events over 16 ms, the longest ${longest} ms, ${durations.filter((d) => d > 250).length} over 250 ms`;
}

// Each drawing of a whole machine, from the request to the SVG in place, and the page's own
// part of it (putting the SVG in place and marking the current state).
async function measureDrawings(browser, base) {
  const lines = [];
  for (const [states, perState] of [[25, 2], [50, 2], [75, 2]]) {
    const { context, page } = await open(browser, base + shareLink(machine(states, perState)));
    await placeCursor(page);
    const drawn = () => page.evaluate(() => window.fsm2cppPlayground.metrics.drawingTimes.length);
    await page.waitForFunction(() => window.fsm2cppPlayground.metrics.drawingTimes.length > 0, null, { timeout: 60000 });
    for (let i = 0; i < Math.min(runs, 5); ++i) {
      const before = await drawn();
      await page.keyboard.type(` z${i}`); // one more action: a new picture
      await page.waitForFunction((n) => window.fsm2cppPlayground.metrics.drawingTimes.length > n &&
        !window.fsm2cppPlayground.isDrawing(), before, { timeout: 60000 });
    }
    const times = await page.evaluate(() => window.fsm2cppPlayground.metrics.drawingTimes.slice(1));
    lines.push(`  ${states * perState} transitions: drawing ${summary(times.map((t) => t.drawingMs))}; ` +
      `in the page ${summary(times.map((t) => t.placingMs))}`);
    await context.close();
  }
  return lines.join('\n');
}

async function main() {
  const { server, base } = await serve();
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args });
  try {
    console.log(`open to first results: ${await measureOpen(browser, base)}`);
    const thousand = machine(250, 4);
    console.log(`last key to findings and files, 1,000 transitions: ${await measureUpdates(browser, base, thousand)}`);
    console.log(`last key to findings and files, 10,000 transitions: ${await measureUpdates(browser, base, machine(2500, 4), 5)}`);
    console.log(`keys, 1,000 transitions: ${await measureKeys(browser, base, thousand)}`);
    console.log(`keys, 10,000 transitions: ${await measureKeys(browser, base, machine(2500, 4))}`);
    console.log(`Mermaid drawing whole machines:\n${await measureDrawings(browser, base)}`);
  } finally {
    await browser.close();
    server.kill();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
