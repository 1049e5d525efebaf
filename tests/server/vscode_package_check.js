// Checks an unpacked .vsix of the VS Code extension: the manifest starts the bundle for FSM
// descriptions, the bundle holds the language client and needs nothing but VS Code itself, and
// the fsmcheck problem matcher reads fsmcheck's lines as fsmcheck means them.
//   node vscode_package_check.js UNPACKED_DIRECTORY
'use strict';
const assert = require('assert');
const fs = require('fs');
const path = require('path');

const root = path.join(process.argv[2], 'extension');
const manifest = JSON.parse(fs.readFileSync(path.join(root, 'package.json'), 'utf8'));

assert.deepStrictEqual(manifest.activationEvents, ['onLanguage:fsm']);
assert.strictEqual(manifest.contributes.languages[0].id, 'fsm');
assert.strictEqual(manifest.contributes.configuration.properties['fsm.server.path'].default,
  'fsm-language-server');
// Formatting on save is the user's choice: off until enabled.
assert.strictEqual(manifest.contributes.configuration.properties['fsm.format.onSave'].default,
  false);
assert.strictEqual(manifest.license, 'MIT');
for (const file of ['LICENSE.txt', manifest.main, manifest.contributes.grammars[0].path,
  manifest.contributes.languages[0].configuration]) {
  assert.ok(fs.existsSync(path.join(root, file)), `${file} is not in the package`);
}
for (const left of ['node_modules', 'src', 'package-lock.json']) {
  assert.ok(!fs.existsSync(path.join(root, left)), `${left} should not be in the package`);
}

// The bundle: the client inside, only "vscode" (and node's own modules) required from outside.
const bundle = fs.readFileSync(path.join(root, manifest.main), 'utf8');
// Tested, not matched, so that a failure does not print the whole bundle.
for (const [pattern, what] of [[/"fsm-language-server"/, 'the server\'s name'],
  [/exports2\.LanguageClient = /, 'the language client'],
  [/"textDocument\/publishDiagnostics"/, 'the protocol\'s methods']]) {
  assert.ok(pattern.test(bundle), `the bundle lacks ${what}`);
}
const required = new Set([...bundle.matchAll(/\brequire\("([^"]+)"\)/g)].map((m) => m[1]));
const builtin = new Set(require('module').builtinModules);
for (const name of required) {
  assert.ok(name === 'vscode' || builtin.has(name.replace(/^node:/, '')),
    `the bundle requires ${name} from outside`);
}
assert.ok(required.has('vscode'));

// The problem matcher, as VS Code applies it: one line, groups by number.
const [matcher] = manifest.contributes.problemMatchers;
assert.strictEqual(matcher.name, 'fsmcheck');
const pattern = new RegExp(matcher.pattern.regexp);
const cases = [
  ['door.fsm:9:9: error: the state \'Closed\' has a transition on \'open\' already [duplicate-transition]',
    ['door.fsm', '9', '9', 'error', 'the state \'Closed\' has a transition on \'open\' already',
      'duplicate-transition']],
  ['dir/my door.fsm:11:34: warning: \';\' is not part of the language [stray-characters]',
    ['dir/my door.fsm', '11', '34', 'warning', '\';\' is not part of the language',
      'stray-characters']],
  ['door.fsm:7:9: note: the earlier transition on \'open\' is here',
    ['door.fsm', '7', '9', 'note', 'the earlier transition on \'open\' is here', undefined]],
  ['door.fsm:3:1: error: a text with [brackets] inside [syntax-error]',
    ['door.fsm', '3', '1', 'error', 'a text with [brackets] inside', 'syntax-error']],
];
for (const [line, expected] of cases) {
  const match = pattern.exec(line);
  assert.ok(match, `the problem matcher misses: ${line}`);
  const p = matcher.pattern;
  assert.deepStrictEqual(
    [match[p.file], match[p.line], match[p.column], match[p.severity], match[p.message],
      match[p.code]], expected, line);
}
for (const line of ['    9 |         open Locked { }', '      |         ^~~~', 'fsmcheck: 2 errors']) {
  assert.strictEqual(pattern.exec(line), null, `the problem matcher takes: ${line}`);
}
console.log('the packaged extension is complete');
