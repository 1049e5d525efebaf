// The description language for CodeMirror, highlighted as the Vim and TextMate grammars of
// editors/ do: no token spans lines, a name is taken whole from its first letter, so no keyword
// or version word is ever found inside a longer name.
import { StreamLanguage } from '@codemirror/language';

const keywords = new Set([
  'FSMNAME', 'fsmname', 'FSMName', 'FsmName',
  'CONTEXT', 'context', 'Context',
  'HEADER', 'Header', 'header',
  'INITIAL', 'Initial', 'initial',
]);

const versionWord = /^(?:Version|version|VERSION)/;
const name = /^[A-Za-z][A-Za-z0-9._]*/;

// One token from the stream, or null for text that no rule takes (fsm2cpp copies such
// characters to standard output; fsmcheck warns of them).
export function fsmToken(stream, state) {
  if (state.versionText) {
    state.versionText = false;
    stream.skipToEnd();
    return 'string';
  }
  if (stream.eatSpace()) return null;
  if (stream.match('//')) {
    stream.skipToEnd();
    return 'lineComment';
  }
  if (stream.string.startsWith('/*', stream.pos)) {
    // From "/*" to the last "*/" on the line; a "/*" without one after it is no comment.
    const close = stream.string.lastIndexOf('*/');
    if (close >= stream.pos + 2) {
      stream.pos = close + 2;
      return 'blockComment';
    }
  }
  if (stream.match(versionWord)) {
    // A word that begins with a version keyword takes the rest of its line.
    state.versionText = !stream.eol();
    return 'keyword';
  }
  const word = stream.match(name);
  if (word) return keywords.has(word[0]) ? 'keyword' : 'variableName';
  const next = stream.next();
  if (next === '{' || next === '}') return 'brace';
  if (next === '(' || next === ')') return 'paren';
  if (next === ':') return 'punctuation';
  if (next === '*') return 'operator';
  return null;
}

export const fsmLanguage = StreamLanguage.define({
  name: 'fsm',
  startState: () => ({ versionText: false }),
  copyState: (state) => ({ versionText: state.versionText }),
  token: fsmToken,
  blankLine: (state) => {
    state.versionText = false;
  },
  languageData: { commentTokens: { line: '//', block: { open: '/*', close: '*/' } } },
});
