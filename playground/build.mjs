// Bundles the page: the worker first, into a text that the page's bundle carries, then the page
// itself into playground.js. Each package comes from the node_modules folder given.
//
//   node build.mjs NODE_MODULES ENGINE_JS OUT_FILE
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

await esbuild.build({
  ...common,
  entryPoints: [path.join(here, 'src/main.js')],
  loader: { '.fsm': 'text' },
  define: { WORKER_SOURCE: JSON.stringify(worker.outputFiles[0].text) },
  outfile: outFile,
});
