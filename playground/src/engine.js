// The page's side of the engine: compiles the WebAssembly module once, runs it in a worker, and
// calls it one request at a time. A call that fails inside the WebAssembly, or that takes too
// long, ends that worker and starts a fresh one; the caller gets the error to show, and the page
// and the editor's text are untouched.
/* global WORKER_SOURCE */

const wasmFile = 'fsm2cpp-engine.wasm';
// The same module as a script, for a copy of the page opened from disk, where the browser
// fetches nothing but scripts.
const wasmScript = 'fsm2cpp-engine.wasm.js';
const callTimeoutMs = 20000;

function loadScript(src) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = src;
    script.onload = resolve;
    script.onerror = () => reject(new Error(`${src} could not be loaded`));
    document.head.appendChild(script);
  });
}

async function compileModule() {
  if (location.protocol !== 'file:') {
    try {
      return await WebAssembly.compileStreaming(fetch(wasmFile));
    } catch (error) {
      // A server that sends the file as another type: compile it from its bytes.
      const response = await fetch(wasmFile);
      if (!response.ok) throw new Error(`${wasmFile}: ${response.status} ${response.statusText}`);
      return WebAssembly.compile(await response.arrayBuffer());
    }
  }
  await loadScript(wasmScript);
  const binary = atob(window.fsm2cppEngineWasm);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return WebAssembly.compile(bytes);
}

export class Engine {
  constructor() {
    this.module = null;
    this.worker = null;
    this.ready = null;
    this.nextId = 1;
    this.pending = new Map();
    this.queue = Promise.resolve();
    this.workerUrl = URL.createObjectURL(new Blob([WORKER_SOURCE], { type: 'text/javascript' }));
  }

  async start() {
    this.module = await compileModule();
    this.spawn();
    await this.ready;
  }

  spawn() {
    this.worker = new Worker(this.workerUrl);
    this.worker.onmessage = ({ data }) => this.settle(data);
    this.worker.onerror = (event) => {
      event.preventDefault();
      this.failAll(new Error(event.message || 'the engine stopped'));
    };
    this.ready = this.send('start', [], { module: this.module });
  }

  restart() {
    this.worker.terminate();
    this.failAll(new Error('the engine was restarted'));
    this.spawn();
  }

  send(op, args, extra = {}) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new Error(`the engine took longer than ${callTimeoutMs / 1000} s and was restarted`));
        this.restart();
      }, callTimeoutMs);
      this.pending.set(id, { resolve, reject, timer });
      this.worker.postMessage({ id, op, args, ...extra });
    });
  }

  settle({ id, ok, result, error }) {
    const waiting = this.pending.get(id);
    if (!waiting) return;
    this.pending.delete(id);
    clearTimeout(waiting.timer);
    if (ok) {
      waiting.resolve(result);
    } else {
      waiting.reject(new Error(error));
      // What failed inside the WebAssembly may have left its memory in any state.
      this.restart();
    }
  }

  failAll(error) {
    for (const [, waiting] of this.pending) {
      clearTimeout(waiting.timer);
      waiting.reject(error);
    }
    this.pending.clear();
  }

  // Calls run one after another, in the order made.
  call(op, ...args) {
    const run = this.queue.then(() => this.ready).then(() => this.send(op, args));
    this.queue = run.catch(() => {});
    return run;
  }
}
