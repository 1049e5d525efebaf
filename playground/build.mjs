// Bundles the page: the worker first, into a text that the page's bundle carries, then the page
// itself into playground.js. Each package comes from the node_modules folder given.
//
//   node build.mjs NODE_MODULES ENGINE_JS OUT_FILE
//
// Beside OUT_FILE it writes third-party-licences.txt: the licence of each package the bundle
// holds, as the packages ship it.
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const [nodeModules, engineScript, outFile] = process.argv.slice(2);
const here = path.dirname(fileURLToPath(import.meta.url));
const esbuild = createRequire(path.join(path.resolve(nodeModules), 'index.js'))('esbuild');

// The engine's JavaScript side, as emcc wrote it into the WebAssembly build's tree.
const engineModule = {
  name: 'fsm2cpp-engine',
  setup(build) {
    build.onResolve({ filter: /^fsm2cpp-engine$/ }, () => ({ path: path.resolve(engineScript) }));
  },
};

const common = {
  bundle: true,
  minify: true,
  format: 'iife',
  target: ['chrome100', 'firefox100', 'safari15'],
  nodePaths: [path.resolve(nodeModules)],
  logLevel: 'warning',
  legalComments: 'eof',
};

const worker = await esbuild.build({
  ...common,
  entryPoints: [path.join(here, 'src/engine-worker.js')],
  plugins: [engineModule],
  write: false,
});

const page = await esbuild.build({
  ...common,
  metafile: true,
  entryPoints: [path.join(here, 'src/main.js')],
  loader: { '.fsm': 'text' },
  define: { WORKER_SOURCE: JSON.stringify(worker.outputFiles[0].text) },
  outfile: outFile,
});

// The packages whose files went into the bundle, each named by its folder in node_modules.
function bundledPackages(metafile) {
  const folders = new Set();
  for (const input of Object.keys(metafile.inputs)) {
    const match = /node_modules\/((?:@[^/]+\/)?[^/]+)\//.exec(input);
    if (match) folders.add(match[1]);
  }
  return [...folders].sort();
}

const notices = bundledPackages(page.metafile).map((name) => {
  const folder = path.join(nodeModules, name);
  const { version, license } = JSON.parse(fs.readFileSync(path.join(folder, 'package.json'), 'utf8'));
  const file = fs.readdirSync(folder).find((entry) => /^licen[cs]e/i.test(entry));
  const text = file ? fs.readFileSync(path.join(folder, file), 'utf8').trim() : `Licence: ${license}`;
  return `${name} ${version}\n\n${text}\n`;
});
fs.writeFileSync(path.join(path.dirname(outFile), 'third-party-licences.txt'),
  `The packages bundled into playground.js. Mermaid (mermaid.min.js) carries its own notices.\n\n${notices.join('\n----\n\n')}`);
