// The packaged VS Code extension run in node against the real fsm-language-server, with
// vscode_host.js in place of VS Code: its activation starts the server, an opened description
// gets its diagnostic, the quick fix on it is applied as VS Code applies a WorkspaceEdit and
// the diagnostic goes, the semantic tokens come with the server's legend, the folding ranges
// are the blocks', and with fsm.format.onSave a save formats the description (and without it,
// or when the description does not parse, the save leaves it as it is).
//   node vscode_extension_test.js UNPACKED_DIRECTORY SERVER
'use strict';
const assert = require('assert');
const path = require('path');
const { createHost, install, Range } = require('./vscode_host');

const [unpacked, server] = process.argv.slice(2);
const settings = { 'fsm.server.path': server, 'fsm.format.onSave': true };
const host = createHost(settings);
install(host);
const extension = require(path.join(unpacked, 'extension', 'dist', 'extension.js'));

// Waits until the condition holds, or fails after a generous time.
async function until(condition, what) {
  const deadline = Date.now() + 20000;
  while (!condition()) {
    if (Date.now() > deadline) throw new Error('timed out waiting for ' + what);
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}

const token = { isCancellationRequested: false, onCancellationRequested: () => ({ dispose() {} }) };
const uri = 'file:///tmp/fsm-vscode-test/door.fsm';
// "Opend" is never declared; the line out of the layout is for the save.
const text = [
  'FSMName Door',
  'Context DoorControl',
  'Header door_control.h',
  'Initial Closed',
  '{',
  '  Closed {',
  '    open /* é */ Opend { }',
  '    lock   Locked {}',
  '  }',
  '  Locked {',
  '    unlock Closed { }',
  '  }',
  '}',
  '',
].join('\n');

async function main() {
  const context = { subscriptions: [], extensionPath: path.join(unpacked, 'extension'),
    asAbsolutePath: (relative) => path.join(unpacked, 'extension', relative) };
  await extension.activate(context);
  const document = host.open(uri, 'fsm', text);
  await until(() => (host.diagnostics.get(uri) || []).length > 0, 'the diagnostic');
  const [diagnostic] = host.diagnostics.get(uri);
  assert.strictEqual(diagnostic.code, 'undeclared-state');
  // UTF-16 columns, as VS Code counts them: "é" is one.
  assert.deepStrictEqual([diagnostic.range.start.line, diagnostic.range.start.character], [6, 17]);

  // The quick fix offered on the diagnostic, applied as VS Code applies the WorkspaceEdit.
  const { provider: actions } = host.providers.registerCodeActionsProvider;
  const offered = await actions.provideCodeActions(document, diagnostic.range,
    { diagnostics: [diagnostic], triggerKind: 1, only: undefined }, token);
  const titles = offered.map((action) => action.title);
  const fix = offered.find((action) => action.title === "add a block for 'Opend'");
  assert.ok(fix, 'offered: ' + titles.join('; '));
  assert.strictEqual(fix.kind.value, 'quickfix');
  assert.strictEqual(fix.diagnostics.length, 1);
  for (const [target, edits] of fix.edit.entries()) {
    assert.strictEqual(target.toString(), uri);
    host.edit(document, edits);
  }
  assert.match(document.getText(), /\n {2}Opend \{/);
  await until(() => (host.diagnostics.get(uri) || [1]).length === 0, 'no diagnostic after the fix');

  // Semantic tokens, by the legend the client registered with the provider.
  const { provider: colours, rest: [legend] } = host.providers.registerDocumentSemanticTokensProvider;
  const tokens = await colours.provideDocumentSemanticTokens(document, token);
  const found = {};
  let line = 0;
  let start = 0;
  for (let i = 0; i < tokens.data.length; i += 5) {
    line += tokens.data[i];
    start = tokens.data[i] === 0 ? start + tokens.data[i + 1] : tokens.data[i + 1];
    found[line + ':' + start] = legend.tokenTypes[tokens.data[i + 3]] + '/' + tokens.data[i + 2];
  }
  for (const [at, colour] of Object.entries({ '0:0': 'keyword/7', '0:8': 'namespace/4',
    '1:8': 'type/11', '3:8': 'class/6', '6:4': 'event/4', '6:9': 'comment/7',
    '6:17': 'class/5', '7:11': 'class/6' })) {
    assert.strictEqual(found[at], colour, 'the token at ' + at);
  }
  assert.ok(tokens.resultId, 'a result id for the edits to come');

  // Folding: the state list and each block, their closing braces' lines left in sight.
  const { provider: folding } = host.providers.registerFoldingRangeProvider;
  const folds = (await folding.provideFoldingRanges(document, {}, token))
    .map((range) => [range.start, range.end]).sort((a, b) => a[0] - b[0] || a[1] - b[1]);
  const lines = document.getText().split('\n');
  const closing = lines.lastIndexOf('}');
  assert.deepStrictEqual(folds.slice(0, 3), [[4, closing - 1], [5, 7], [9, 10]]);

  // A save with fsm.format.onSave: the lock line back in the layout (and the quick fix's block
  // in it), the rest as it was; a second save has nothing left to change.
  const before = document.getText();
  await host.save(document);
  assert.strictEqual(document.getText(), before.replace('lock   Locked {}', 'lock Locked { }')
    .replace(/ {2}Opend \{\s*\}\n/, '  Opend { }\n'));
  const formatted = document.getText();
  await host.save(document);
  assert.strictEqual(document.getText(), formatted);
  // Without the setting, and for a description that does not parse, the save changes nothing.
  host.edit(document, [{ range: new Range(7, 4, 7, 4), newText: 'lock   Locked {} ' }]);
  settings['fsm.format.onSave'] = false;
  const unformatted = document.getText();
  await host.save(document);
  assert.strictEqual(document.getText(), unformatted);
  settings['fsm.format.onSave'] = true;
  host.edit(document, [{ range: new Range(7, 0, 7, 0), newText: ') ' }]);
  await until(() => (host.diagnostics.get(uri) || []).some((d) => d.code === 'syntax-error'),
    'the syntax error');
  const broken = document.getText();
  await host.save(document);
  assert.strictEqual(document.getText(), broken);

  await extension.deactivate();
  console.log('the extension starts the server and applies its quick fix, tokens, folds and ' +
    'formatting');
}

main().then(() => process.exit(0), (error) => {
  console.error(error);
  process.exit(1);
});
