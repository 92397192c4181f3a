// The grammar as VS Code runs it (vscode-textmate over Oniguruma): each of
// our constructs gets its scope, in plain ERM, inside strings and comments.
'use strict';

const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const test = require('node:test');
const oniguruma = require('vscode-oniguruma');
const textmate = require('vscode-textmate');

async function loadGrammar() {
  const wasm = fs.readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm'));
  await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
  const registry = new textmate.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (text) => new oniguruma.OnigString(text),
    }),
    loadGrammar: async () => {
      // The release check points this at the grammar inside the .vsix.
      const file = process.env.VARNEL_GRAMMAR || path.join(__dirname, '..', 'syntaxes', 'erm.tmLanguage.json');
      return textmate.parseRawGrammar(fs.readFileSync(file, 'utf8'), file);
    },
  });
  return registry.loadGrammar('source.erm');
}

// The innermost scope of the first token whose text is each of `texts`.
function scopesOf(grammar, line, texts) {
  const { tokens } = grammar.tokenizeLine(line, textmate.INITIAL);
  const found = {};
  for (const token of tokens) {
    const text = line.slice(token.startIndex, token.endIndex);
    if (texts.includes(text) && !(text in found)) found[text] = token.scopes[token.scopes.length - 1];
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
  const grammar = await loadGrammar();
  for (const [line, expected] of cases) {
    assert.deepStrictEqual(scopesOf(grammar, line, Object.keys(expected)), expected, line);
  }
});
