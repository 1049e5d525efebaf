// The page's worker: runs the engine (the project's C++ compiled to WebAssembly) off the page's
// thread, so that no description, however large, holds up typing. It is given the compiled
// module once, then answers one call at a time.
import createEngine from 'fsm2cpp-engine';

let engine = null;

async function start(module) {
  const instance = await createEngine({
    instantiateWasm(imports, done) {
      WebAssembly.instantiate(module, imports).then((made) => done(made, module));
      return {};
    },
    print: () => {},
    printErr: () => {},
  });
  engine = new instance.Engine();
}

function describe(error) {
  if (error instanceof Error) return `${error.name}: ${error.message}`;
  return String(error);
}

self.onmessage = async ({ data }) => {
  const { id, op, args } = data;
  try {
    if (op === 'start') {
      await start(data.module);
      self.postMessage({ id, ok: true, result: null });
      return;
    }
    const result = engine[op](...args);
    self.postMessage({ id, ok: true, result });
  } catch (error) {
    self.postMessage({ id, ok: false, error: describe(error) });
  }
};
