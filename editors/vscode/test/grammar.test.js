// The grammars as VS Code runs them (vscode-textmate over Oniguruma): each of
// our constructs gets its scope, in plain ERM, inside strings and comments,
// and in the declaration file.
'use strict';

const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const test = require('node:test');
const oniguruma = require('vscode-oniguruma');
const textmate = require('vscode-textmate');

// The release check points this at the grammars inside the .vsix.
const syntaxes = process.env.VARNEL_SYNTAXES || path.join(__dirname, '..', 'syntaxes');
const files = {
  'source.erm': 'erm.tmLanguage.json',
  'source.varnel-declarations': 'declarations.tmLanguage.json',
};

async function loadGrammar(scopeName) {
  const wasm = fs.readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm'));
  await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
  const registry = new textmate.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (text) => new oniguruma.OnigString(text),
    }),
    loadGrammar: async (scope) => {
      const file = path.join(syntaxes, files[scope]);
      return textmate.parseRawGrammar(fs.readFileSync(file, 'utf8'), file);
    },
  });
  return registry.loadGrammar(scopeName);
}

// The innermost scope of the first token whose text is each of `texts`;
// the lines of `text` are tokenized in turn, each from the state the one
// before left.
function scopesOf(grammar, text, texts) {
  const found = {};
  let state = textmate.INITIAL;
  for (const line of text.split('\n')) {
    const { tokens, ruleStack } = grammar.tokenizeLine(line, state);
    state = ruleStack;
    for (const token of tokens) {
      const piece = line.slice(token.startIndex, token.endIndex);
      if (texts.includes(piece) && !(piece in found)) found[piece] = token.scopes[token.scopes.length - 1];
    }
  }
  return found;
}

const cases = [
  ['!!VR$GOLD$:S1000;', { GOLD: 'variable.other.varnel', VR: 'entity.name.function.receiver.erm' }],
  ['!!VR$BONUS[2]$:S@BONUS[-1]@;', { BONUS: 'variable.other.varnel', '2': 'constant.numeric.index.varnel' }],
  ['!?OB@OBJ_X@/@OBJ_Y@;', { OBJ_X: 'variable.other.number.varnel', OBJ_Y: 'variable.other.number.varnel' }],
  ['!!IF:M^(GREETING) $HERO_GOLD$^;', { GREETING: 'variable.other.constant.varnel', HERO_GOLD: 'variable.other.varnel' }],
  ['~GOLD_LEFT = v130', { '~': 'keyword.control.local.varnel', GOLD_LEFT: 'entity.name.variable.local.varnel', v130: 'constant.numeric.register.varnel' }],
  ['~~', { '~~': 'keyword.control.scope-end.varnel' }],
  ['`', { '`': 'keyword.control.compaction.varnel' }],
  ['; Квест для героя (HERO)', { HERO: 'variable.other.constant.varnel' }],
  ['!!VR$A$:S1; [у героя $GOLD$]', { GOLD: 'variable.other.varnel' }],
];

test('each construct gets its scope', async () => {
  const grammar = await loadGrammar('source.erm');
  for (const [line, expected] of cases) {
    assert.deepStrictEqual(scopesOf(grammar, line, Object.keys(expected)), expected, line);
  }
});

const declarationCases = [
  ['GOLD = v100', { GOLD: 'entity.name.variable.varnel', v: 'storage.type.register.varnel', '100': 'constant.numeric.register.varnel' }],
  ['BONUS[4] = v110 ;; ячейки', { BONUS: 'entity.name.variable.varnel', '4': 'constant.numeric.count.varnel', ';; ячейки': 'comment.line.double-semicolon.varnel' }],
  ['REPLY = z-1', { REPLY: 'entity.name.variable.varnel', '-1': 'constant.numeric.register.varnel' }],
  ['FLAG = f$1A', { '$1A': 'constant.numeric.register.varnel' }],
  ['A = v1; B = v2', { ';': 'punctuation.separator.declaration.varnel', B: 'entity.name.variable.varnel' }],
  ['; Объявления квеста', { '; Объявления квеста': 'comment.line.semicolon.varnel' }],
  // A constant's text goes on over the line end; what follows its quote is code again.
  ["(GREETING) = 'Привет,\nпутник!'\nGOLD = v1", {
    GREETING: 'entity.name.constant.varnel',
    'путник!': 'string.quoted.single.varnel',
    GOLD: 'entity.name.variable.varnel',
  }],
  // Not a declaration: its words get no scope of ours.
  ['GOLD v100', {}, ['GOLD', 'v100']],
];

test('the declaration file gets its scopes', async () => {
  const grammar = await loadGrammar('source.varnel-declarations');
  for (const [text, expected, unscoped = []] of declarationCases) {
    const found = scopesOf(grammar, text, Object.keys(expected).concat(unscoped));
    for (const word of unscoped) {
      if (found[word] === 'source.varnel-declarations') delete found[word];
    }
    assert.deepStrictEqual(found, expected, text);
  }
});
