// A stand-in for the "vscode" module, enough of VS Code's extension API for the packaged
// extension and its language client to run in node: the value classes the client converts
// the protocol into, documents held as texts, settings from a table, and the registries that
// record each provider the client registers, so that a test can call them as the editor does.
// Members the client only subscribes to or reports through do nothing.
'use strict';

class Disposable {
  constructor(callOnDispose) { this.callOnDispose = callOnDispose; }
  static from(...items) {
    return new Disposable(() => items.forEach((item) => item && item.dispose && item.dispose()));
  }
  dispose() { if (this.callOnDispose) this.callOnDispose(); }
}

class EventEmitter {
  constructor() {
    this.listeners = [];
    this.event = (listener, thisArg) => {
      const bound = listener.bind(thisArg);
      this.listeners.push(bound);
      return new Disposable(() => { this.listeners = this.listeners.filter((l) => l !== bound); });
    };
  }
  fire(value) { return this.listeners.map((listener) => listener(value)); }
  dispose() { this.listeners = []; }
}

class Position {
  constructor(line, character) { this.line = line; this.character = character; }
  isBefore(other) {
    return this.line < other.line || (this.line === other.line && this.character < other.character);
  }
  isEqual(other) { return this.line === other.line && this.character === other.character; }
  translate(lines = 0, characters = 0) {
    return new Position(this.line + lines, this.character + characters);
  }
}

class Range {
  constructor(a, b, c, d) {
    this.start = a instanceof Position ? a : new Position(a, b);
    this.end = a instanceof Position ? b : new Position(c, d);
  }
  get isEmpty() { return this.start.isEqual(this.end); }
  contains(position) {
    return !position.isBefore(this.start) && !this.end.isBefore(position);
  }
}

class Uri {
  constructor(text) {
    this.text = text;
    const colon = text.indexOf(':');
    this.scheme = text.slice(0, colon);
    this.path = decodeURIComponent(text.slice(colon + 1).replace(/^\/\//, '')) || '/';
    this.fsPath = this.path;
    this.authority = '';
    this.query = '';
    this.fragment = '';
  }
  static parse(text) { return new Uri(text); }
  static file(path) { return new Uri('file://' + path); }
  with() { return this; }
  toString() { return this.text; }
  toJSON() { return this.text; }
}

class TextEdit {
  constructor(range, newText) { this.range = range; this.newText = newText; }
  static replace(range, newText) { return new TextEdit(range, newText); }
  static insert(position, newText) { return new TextEdit(new Range(position, position), newText); }
  static delete(range) { return new TextEdit(range, ''); }
}

class WorkspaceEdit {
  constructor() { this.edits = new Map(); }
  set(uri, edits) { this.edits.set(uri.toString(), [uri, edits]); }
  replace(uri, range, newText) { this.get(uri).push(new TextEdit(range, newText)); }
  insert(uri, position, newText) { this.replace(uri, new Range(position, position), newText); }
  delete(uri, range) { this.replace(uri, range, ''); }
  has(uri) { return this.edits.has(uri.toString()); }
  get(uri) {
    if (!this.edits.has(uri.toString())) this.edits.set(uri.toString(), [uri, []]);
    return this.edits.get(uri.toString())[1];
  }
  entries() { return [...this.edits.values()]; }
  get size() { return this.edits.size; }
}

class CodeActionKind {
  constructor(value) { this.value = value; }
  append(part) { return new CodeActionKind(this.value ? this.value + '.' + part : part); }
  contains(other) { return this.value === '' || other.value === this.value ||
    other.value.startsWith(this.value + '.'); }
  intersects(other) { return this.contains(other) || other.contains(this); }
}
for (const [name, value] of [['Empty', ''], ['QuickFix', 'quickfix'], ['Refactor', 'refactor'],
  ['RefactorExtract', 'refactor.extract'], ['RefactorInline', 'refactor.inline'],
  ['RefactorRewrite', 'refactor.rewrite'], ['Source', 'source'],
  ['SourceOrganizeImports', 'source.organizeImports'], ['SourceFixAll', 'source.fixAll'],
  ['Notebook', 'notebook']]) {
  CodeActionKind[name] = new CodeActionKind(value);
}

// A class that keeps what it was made of under the names given.
function valueClass(...names) {
  return class {
    constructor(...values) { names.forEach((name, i) => { this[name] = values[i]; }); }
  };
}

// An enum whose members are numbers, as many as asked for.
function numbers(...names) {
  const values = {};
  names.forEach((name, i) => { values[name] = i + 1; });
  return new Proxy(values, { get: (target, key) => (key in target ? target[key] : 0) });
}

// A document held as a text.
class TextDocument {
  constructor(uri, languageId, text) {
    this.uri = uri;
    this.languageId = languageId;
    this.version = 1;
    this.text = text;
    this.isClosed = false;
    this.isDirty = false;
    this.isUntitled = false;
    this.eol = 1;
    this.fileName = uri.fsPath;
  }
  getText(range) {
    return range === undefined ? this.text
      : this.text.slice(this.offsetAt(range.start), this.offsetAt(range.end));
  }
  get lineCount() { return this.text.split('\n').length; }
  lineAt(line) {
    const text = this.text.split('\n')[typeof line === 'number' ? line : line.line];
    return { text, range: new Range(line, 0, line, text.length) };
  }
  offsetAt(position) {
    const lines = this.text.split('\n');
    let offset = 0;
    for (let i = 0; i < position.line && i < lines.length; ++i) offset += lines[i].length + 1;
    return offset + Math.min(position.character, (lines[position.line] || '').length);
  }
  positionAt(offset) {
    const before = this.text.slice(0, offset).split('\n');
    return new Position(before.length - 1, before[before.length - 1].length);
  }
  // Makes the edits, as VS Code applies a WorkspaceEdit; returns the changes as events carry
  // them.
  apply(edits) {
    const sorted = [...edits].sort((a, b) => this.offsetAt(b.range.start) -
      this.offsetAt(a.range.start));
    const changes = [];
    for (const edit of sorted) {
      const start = this.offsetAt(edit.range.start);
      const end = this.offsetAt(edit.range.end);
      changes.push({ range: edit.range, rangeOffset: start, rangeLength: end - start,
        text: edit.newText });
      this.text = this.text.slice(0, start) + edit.newText + this.text.slice(end);
    }
    this.version += 1;
    return changes;
  }
}

function createHost(settings) {
  const emitters = {};
  const emitter = (name) => (emitters[name] = emitters[name] || new EventEmitter());
  // Any on* member not defined is an event nobody fires; any other member does nothing.
  const quiet = (object) => new Proxy(object, {
    get(target, key) {
      if (key in target || typeof key !== 'string') return target[key];
      if (key.startsWith('on')) return emitter(key).event;
      return () => new Disposable();
    },
  });
  const providers = {};
  const diagnostics = new Map();
  const documents = [];
  const register = (kind) => (selector, provider, ...rest) => {
    providers[kind] = { provider, rest };
    return new Disposable();
  };
  const languages = {
    match: (selector, document) => ([].concat(selector).some((filter) =>
      (typeof filter === 'string' ? filter : filter.language) === document.languageId) ? 10 : 0),
    createDiagnosticCollection: () => quiet({
      set: (uri, list) => { diagnostics.set(uri.toString(), list || []); },
      delete: (uri) => { diagnostics.delete(uri.toString()); },
      get: (uri) => diagnostics.get(uri.toString()),
      clear: () => diagnostics.clear(),
      dispose: () => {},
    }),
  };
  const configuration = (section) => ({
    get: (key, fallback) => {
      const name = section ? section + '.' + key : key;
      return name in settings ? settings[name] : fallback;
    },
    has: (key) => (section ? section + '.' + key : key) in settings,
    inspect: () => undefined,
    update: async () => {},
  });
  const vscode = {
    version: '1.82.0',
    Disposable, EventEmitter, Position, Range, Uri, TextEdit, WorkspaceEdit, CodeActionKind,
    CancellationError: class CancellationError extends Error {},
    CancellationTokenSource: class {
      constructor() { this.token = { isCancellationRequested: false,
        onCancellationRequested: () => new Disposable() }; }
      cancel() { this.token.isCancellationRequested = true; }
      dispose() {}
    },
    Location: valueClass('uri', 'range'),
    Diagnostic: valueClass('range', 'message', 'severity'),
    DiagnosticRelatedInformation: valueClass('location', 'message'),
    CodeAction: valueClass('title', 'kind'),
    Hover: valueClass('contents', 'range'),
    MarkdownString: valueClass('value', 'supportThemeIcons'),
    DocumentHighlight: valueClass('range', 'kind'),
    DocumentLink: valueClass('range', 'target'),
    DocumentSymbol: valueClass('name', 'detail', 'kind', 'range', 'selectionRange'),
    SymbolInformation: valueClass('name', 'kind', 'containerName', 'location'),
    CompletionItem: valueClass('label', 'kind'),
    CompletionList: valueClass('items', 'isIncomplete'),
    FoldingRange: valueClass('start', 'end', 'kind'),
    InlayHint: valueClass('position', 'label', 'kind'),
    InlayHintLabelPart: valueClass('value'),
    SemanticTokens: valueClass('data', 'resultId'),
    SemanticTokensEdit: valueClass('start', 'deleteCount', 'data'),
    SemanticTokensEdits: valueClass('edits', 'resultId'),
    SemanticTokensLegend: valueClass('tokenTypes', 'tokenModifiers'),
    SnippetString: valueClass('value'),
    CodeLens: valueClass('range', 'command'),
    CallHierarchyItem: valueClass('kind', 'name', 'detail', 'uri', 'range', 'selectionRange'),
    TypeHierarchyItem: valueClass('kind', 'name', 'detail', 'uri', 'range', 'selectionRange'),
    RelativePattern: valueClass('base', 'pattern'),
    DiagnosticSeverity: { Error: 0, Warning: 1, Information: 2, Hint: 3 },
    DiagnosticTag: numbers('Unnecessary', 'Deprecated'),
    FoldingRangeKind: { Comment: 1, Imports: 2, Region: 3 },
    DocumentHighlightKind: { Text: 0, Read: 1, Write: 2 },
    CodeActionTriggerKind: { Invoke: 1, Automatic: 2 },
    TextDocumentSaveReason: { Manual: 1, AfterDelay: 2, FocusOut: 3 },
    ProgressLocation: { SourceControl: 1, Window: 10, Notification: 15 },
    CompletionItemKind: numbers(), CompletionItemTag: numbers(), SymbolKind: numbers(),
    SymbolTag: numbers(), CompletionTriggerKind: numbers(), SignatureHelpTriggerKind: numbers(),
    FileType: numbers(), InlayHintKind: numbers('Type', 'Parameter'),
    workspace: quiet({
      getConfiguration: configuration,
      textDocuments: documents,
      workspaceFolders: undefined,
      getWorkspaceFolder: () => undefined,
      createFileSystemWatcher: () => quiet({}),
      fs: quiet({}),
      applyEdit: async () => false,
    }),
    window: quiet({
      createOutputChannel: (name) => quiet({ name }),
      withProgress: (options, task) => task({ report: () => {} },
        { isCancellationRequested: false, onCancellationRequested: () => new Disposable() }),
      showErrorMessage: async (message) => { process.stderr.write('error: ' + message + '\n'); },
      showWarningMessage: async () => undefined,
      showInformationMessage: async () => undefined,
      activeTextEditor: undefined,
      visibleTextEditors: [],
      tabGroups: quiet({ all: [] }),
    }),
    languages: new Proxy(languages, {
      get(target, key) {
        if (key in target) return target[key];
        if (typeof key === 'string' && key.startsWith('register')) return register(key);
        return () => new Disposable();
      },
    }),
    commands: quiet({ executeCommand: async () => undefined }),
    env: { appName: 'Visual Studio Code', language: 'en', machineId: 'test',
      openExternal: async () => true },
    extensions: quiet({ all: [] }),
  };
  return {
    vscode,
    providers,
    diagnostics,
    // Opens a document, as the editor tells its extensions.
    open(uri, languageId, text) {
      const document = new TextDocument(Uri.parse(uri), languageId, text);
      documents.push(document);
      emitter('onDidOpenTextDocument').fire(document);
      return document;
    },
    // Makes the edits in the document and tells the extensions of the change.
    edit(document, edits) {
      const contentChanges = document.apply(edits);
      emitter('onDidChangeTextDocument').fire({ document, contentChanges, reason: undefined });
    },
    // Saves the document as VS Code does: the extensions' onWillSave edits first, then the save.
    async save(document) {
      const pending = [];
      emitter('onWillSaveTextDocument').fire({ document, reason: 1,
        waitUntil: (promise) => pending.push(promise) });
      for (const edits of await Promise.all(pending)) {
        if (Array.isArray(edits) && edits.length > 0) this.edit(document, edits);
      }
      emitter('onDidSaveTextDocument').fire(document);
    },
  };
}

// Makes require('vscode') give the host's module.
function install(host) {
  const Module = require('module');
  const resolve = Module._resolveFilename;
  Module._resolveFilename = function (request, ...rest) {
    return request === 'vscode' ? 'vscode' : resolve.call(this, request, ...rest);
  };
  require.cache.vscode = { id: 'vscode', filename: 'vscode', loaded: true, exports: host.vscode };
}

module.exports = { createHost, install, Range, Position };
