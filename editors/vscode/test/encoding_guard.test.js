// The guard against misread pair files, on a stand-in for VS Code that sends
// its events as the real one was seen to: a .txt opens as plain text in the
// encoding of plain text; a change of language is a close and an open; a
// file read again in another encoding is a change without content, then the
// edits to the new text; the first keystroke in a clean file still says
// "not dirty"; a save is the will-save event, the write, the did-save event.
'use strict';

const assert = require('node:assert');
const test = require('node:test');
const { SAVE_ANYWAY, guardEncoding } = require('../encoding_guard');

const MISREAD = '\uFFFD';
// Each file's text as each encoding reads it; Windows-1251 reads it right.
const TEXTS = {
  '/mod/quest.txt': { utf8: `GOLD = v100 ; ${MISREAD}${MISREAD}`, windows1251: 'GOLD = v100 ; да' },
  '/mod/quest.erm': { utf8: `!!VR$GOLD$:S1; ${MISREAD}`, windows1251: '!!VR$GOLD$:S1; ж' },
  '/mod/notes.txt': { utf8: `${MISREAD} notes`, windows1251: 'ж notes' },
};
const DISK = { '/mod/quest.txt': 'old txt', '/mod/quest.erm': 'old erm', '/mod/notes.txt': 'old notes' };
const ENCODINGS = { plaintext: 'utf8', erm: 'windows1251', 'varnel-declarations': 'windows1251' };

class Document {
  constructor(file, languageId, encoding) {
    this.uri = { scheme: 'file', fsPath: file, toString: () => `file://${file}` };
    this.languageId = languageId;
    this.encoding = encoding;
    this.text = TEXTS[file][encoding];
    this.isDirty = false;
  }
  getText() {
    return this.text;
  }
}

const settle = () => new Promise((resolve) => setImmediate(resolve));

// rereadFirst: the text read again arrives before the change of language
// is answered (seen the other way round, but nothing promises the order).
function fakeVsCode({ encodings = {}, answer, rereadFirst = false } = {}) {
  const encodingOf = (languageId) => ({ ...ENCODINGS, ...encodings })[languageId];
  const handlers = { open: [], change: [], close: [], willSave: [], didSave: [] };
  const on = (kind) => (handler) => {
    handlers[kind].push(handler);
    return { dispose() {} };
  };
  const fire = (kind, value) => handlers[kind].forEach((handler) => handler(value));
  const disk = new Map(Object.entries(DISK).map(([file, text]) => [file, Buffer.from(text)]));
  const documents = new Map();
  const questions = [];
  const commands = [];
  let active;

  const readAgain = (document, encoding) => {
    document.encoding = encoding;
    fire('change', { document, contentChanges: [] });
    document.text = TEXTS[document.uri.fsPath][encoding];
    fire('change', { document, contentChanges: [{ text: document.text }] });
  };

  const vscode = {
    workspace: {
      textDocuments: [],
      getConfiguration: (section, scope) => ({ get: (key) => (section === 'files' && key === 'encoding' ? encodingOf(scope.languageId) : undefined) }),
      onDidOpenTextDocument: on('open'),
      onDidChangeTextDocument: on('change'),
      onDidCloseTextDocument: on('close'),
      onWillSaveTextDocument: on('willSave'),
      onDidSaveTextDocument: on('didSave'),
    },
    languages: {
      async setTextDocumentLanguage(document, languageId) {
        fire('close', document);
        const reopened = new Document(document.uri.fsPath, languageId, document.encoding);
        documents.set(document.uri.fsPath, reopened);
        fire('open', reopened);
        const encoding = encodingOf(languageId);
        if (encoding !== reopened.encoding) {
          if (rereadFirst) readAgain(reopened, encoding);
          else setImmediate(() => readAgain(reopened, encoding));
        }
        return reopened;
      },
    },
    window: {
      get activeTextEditor() {
        return active && { document: active };
      },
      showWarningMessage(text, ...rest) {
        const modal = typeof rest[0] === 'object';
        questions.push({ text, modal, disk: new Map(disk), commands: [...commands] });
        return Promise.resolve(modal ? answer : undefined);
      },
    },
    commands: {
      executeCommand(id) {
        commands.push(id);
        return Promise.resolve();
      },
    },
  };
  const files = {
    statSync(file) {
      if (!disk.has(file)) throw new Error(`ENOENT: ${file}`);
      return { isFile: () => true };
    },
    readFileSync: (file) => Buffer.from(disk.get(file)),
    writeFileSync: (file, bytes) => disk.set(file, Buffer.from(bytes)),
  };
  guardEncoding(vscode, files);

  const editor = {
    disk,
    questions,
    commands,
    document: (file) => documents.get(file),
    warnings: () => questions.filter((question) => !question.modal).map((question) => question.text.split(' ')[1]),
    async open(file) {
      const languageId = file.endsWith('.erm') ? 'erm' : 'plaintext';
      const document = new Document(file, languageId, encodingOf(languageId));
      documents.set(file, document);
      active = document;
      fire('open', document);
      await settle();
      await settle();
    },
    async reopen(file, encoding) {
      readAgain(documents.get(file), encoding);
      await settle();
    },
    async type(file, text) {
      const document = documents.get(file);
      document.text += text;
      // The first keystroke comes before the dirty state.
      fire('change', { document, contentChanges: [{ text }] });
      document.isDirty = true;
      await settle();
    },
    async close(file) {
      fire('close', documents.get(file));
      documents.delete(file);
      await settle();
    },
    async save(file) {
      const document = documents.get(file);
      fire('willSave', { document, waitUntil: () => assert.fail('the save waits on the guard') });
      disk.set(file, Buffer.from(document.text));
      document.isDirty = false;
      fire('didSave', document);
      await settle();
      await settle();
    },
  };
  return editor;
}

test('a pair file is warned of once each time it becomes misread, and only then', async (t) => {
  const cases = [
    { name: "a pair's .txt, read as plain text and again in its language's Windows-1251", warned: [],
      steps: (e) => e.open('/mod/quest.txt') },
    { name: 'the same, read again before the change of language is answered', rereadFirst: true, warned: [],
      steps: (e) => e.open('/mod/quest.txt') },
    { name: "a pair's .txt whose language the author set to UTF-8 as well", encodings: { 'varnel-declarations': 'utf8' },
      warned: ['quest.txt'], steps: (e) => e.open('/mod/quest.txt') },
    { name: 'a .txt with no .erm beside it', warned: [], steps: (e) => e.open('/mod/notes.txt') },
    { name: 'a script the author set to UTF-8', encodings: { erm: 'utf8' }, warned: ['quest.erm'],
      steps: (e) => e.open('/mod/quest.erm') },
    { name: 'a script reopened in UTF-8, then typed in, a replacement character too', warned: ['quest.erm'],
      steps: async (e) => {
        await e.open('/mod/quest.erm');
        await e.reopen('/mod/quest.erm', 'utf8');
        await e.type('/mod/quest.erm', 'x');
        await e.type('/mod/quest.erm', MISREAD);
      } },
    { name: 'a script reopened in UTF-8, in Windows-1251, in UTF-8 again', warned: ['quest.erm', 'quest.erm'],
      steps: async (e) => {
        await e.open('/mod/quest.erm');
        for (const encoding of ['utf8', 'windows1251', 'utf8']) await e.reopen('/mod/quest.erm', encoding);
      } },
    { name: 'a misread script closed and opened again', encodings: { erm: 'utf8' }, warned: ['quest.erm', 'quest.erm'],
      steps: async (e) => {
        await e.open('/mod/quest.erm');
        await e.close('/mod/quest.erm');
        await e.open('/mod/quest.erm');
      } },
  ];
  for (const { name, steps, warned, ...options } of cases) {
    await t.test(name, async () => {
      const editor = fakeVsCode(options);
      await steps(editor);
      assert.deepEqual(editor.warnings(), warned);
    });
  }
  await t.test("the pair's .txt ends in its language, read right", async () => {
    const editor = fakeVsCode();
    await editor.open('/mod/quest.txt');
    assert.equal(editor.document('/mod/quest.txt').languageId, 'varnel-declarations');
    assert.equal(editor.document('/mod/quest.txt').getText(), TEXTS['/mod/quest.txt'].windows1251);
  });
});

test('a misread pair file saved: the old bytes are back before the question, the written ones if insisted on', async (t) => {
  const revert = 'workbench.action.files.revert';
  const cases = [
    { name: 'declined', answer: undefined, onDisk: 'old erm', reverts: 1 },
    { name: 'insisted on', answer: SAVE_ANYWAY, onDisk: TEXTS['/mod/quest.erm'].utf8, reverts: 2 },
  ];
  for (const { name, answer, onDisk, reverts } of cases) {
    await t.test(name, async () => {
      const editor = fakeVsCode({ encodings: { erm: 'utf8' }, answer });
      await editor.open('/mod/quest.erm');
      await editor.save('/mod/quest.erm');
      const asked = editor.questions.filter((question) => question.modal);
      assert.equal(asked.length, 1);
      assert.match(asked[0].text, /оставлен прежним/);
      assert.equal(asked[0].disk.get('/mod/quest.erm').toString(), 'old erm');
      assert.deepEqual(asked[0].commands, [revert], 'the editor reads the file again before the question');
      assert.equal(editor.disk.get('/mod/quest.erm').toString(), onDisk);
      assert.deepEqual(editor.commands, Array(reverts).fill(revert));
    });
  }
  await t.test('a file read right is saved as written, with no question', async () => {
    const editor = fakeVsCode();
    await editor.open('/mod/quest.erm');
    await editor.save('/mod/quest.erm');
    assert.deepEqual(editor.questions, []);
    assert.equal(editor.disk.get('/mod/quest.erm').toString(), TEXTS['/mod/quest.erm'].windows1251);
  });
});
