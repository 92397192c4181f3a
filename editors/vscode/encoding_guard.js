// Pair files and their encoding. A pair's .txt (a .txt with an .erm of the
// same name beside it) gets the language of declaration files, whose
// encoding is Windows-1251. A pair file read in another encoding shows
// U+FFFD for its letters: the author is warned once each time a file
// becomes so, and a save of it leaves the file on disk as it was unless the
// author insists.
//
// What VS Code sends, in order, when it reads a file again in another
// encoding (a new language's, or one chosen with "Reopen with Encoding"): a
// change without content changes, the text still the old one, then the
// edits between the old text and the new. A change of language is a close
// and an open of the same document, and the text read again, if any, comes
// after them.
'use strict';

const path = require('node:path');

const DECLARATIONS = 'varnel-declarations';
const MISREAD = '\uFFFD';
const REOPEN = 'Открыть заново в другой кодировке';
const SAVE_ANYWAY = 'Сохранить со знаками замены';

// Starts the guard; gives back what to dispose of at the end. files is
// node:fs, or what stands for it.
function guardEncoding(vscode, files) {
  const isFile = (file) => {
    try {
      return files.statSync(file).isFile();
    } catch {
      return false;
    }
  };
  const isPairDeclarations = (uri) =>
    uri.scheme === 'file' && /\.txt$/i.test(uri.fsPath) && isFile(uri.fsPath.replace(/\.txt$/i, '.erm'));
  const isPairFile = (document) =>
    document.uri.scheme === 'file' && (document.languageId === 'erm' || document.languageId === DECLARATIONS);
  const encodingOf = (uri, languageId) => vscode.workspace.getConfiguration('files', { uri, languageId }).get('encoding');

  // Pair files last seen misread.
  const misread = new Set();
  // Pair declarations given their language here, which VS Code reads again
  // in its encoding: their text as first read is no sign of a misread file,
  // the text read again is.
  const rereading = new Set();
  // Documents in the middle of that change of language.
  const switching = new Set();

  function checkEncoding(document) {
    const key = document.uri.toString();
    if (!isPairFile(document) || rereading.has(key)) return;
    if (!document.getText().includes(MISREAD)) {
      misread.delete(key);
      return;
    }
    if (misread.has(key)) return;
    misread.add(key);
    vscode.window
      .showWarningMessage(
        `Файл ${path.basename(document.uri.fsPath)} открыт не в кодировке Windows-1251: вместо русских букв в нём ` +
          `знаки «${MISREAD}». Не сохраняйте его так: на диск лягут эти знаки. Откройте его заново в кодировке ` +
          'Windows 1251.',
        REOPEN)
      .then((choice) => {
        if (choice === REOPEN) vscode.commands.executeCommand('workbench.action.editor.changeEncoding');
      });
  }

  async function adopt(document) {
    const key = document.uri.toString();
    if (document.languageId === 'plaintext' && isPairDeclarations(document.uri)) {
      // Read again only when the new language's encoding is another one.
      if (encodingOf(document.uri, 'plaintext') !== encodingOf(document.uri, DECLARATIONS)) rereading.add(key);
      switching.add(key);
      try {
        await vscode.languages.setTextDocumentLanguage(document, DECLARATIONS);
      } catch {
        rereading.delete(key);
      } finally {
        switching.delete(key);
      }
      return;
    }
    checkEncoding(document);
  }

  // Typed text or a text read again. The whole text is looked at only when
  // it was read again after a change of language, when a change brings a
  // replacement character, or may take the last one away.
  function onDidChange(change) {
    if (change.contentChanges.length === 0) return;
    const key = change.document.uri.toString();
    const wasRereading = rereading.delete(key);
    if (wasRereading || misread.has(key) || change.contentChanges.some((edit) => edit.text.includes(MISREAD))) {
      checkEncoding(change.document);
    }
  }

  function onDidClose(document) {
    const key = document.uri.toString();
    if (switching.has(key)) return;
    misread.delete(key);
    rereading.delete(key);
  }

  // A misread pair file saved: VS Code has written the replacement
  // characters, and the file's old bytes go back at once, before the author
  // is asked; only when the author insists do the written bytes return.
  // Nothing waits on the author inside the save, which VS Code would go on
  // with after a moment.
  const keepOnDisk = new Map();

  function onWillSave(event) {
    const document = event.document;
    if (!isPairFile(document) || !document.getText().includes(MISREAD)) return;
    try {
      keepOnDisk.set(document.uri.fsPath, files.readFileSync(document.uri.fsPath));
    } catch {
      // a new file: nothing on disk to keep
    }
  }

  // The editor in front reads its file as it is on disk, so that its next
  // save does not find the file changed behind it. Only that editor can be
  // told.
  async function readAgain(document) {
    const editor = vscode.window.activeTextEditor;
    if (editor && editor.document === document && !document.isDirty) {
      await vscode.commands.executeCommand('workbench.action.files.revert');
    }
  }

  async function onDidSave(document) {
    const file = document.uri.fsPath;
    const before = keepOnDisk.get(file);
    if (!before) return;
    keepOnDisk.delete(file);
    let written;
    try {
      written = files.readFileSync(file);
      files.writeFileSync(file, before);
    } catch {
      return;
    }
    await readAgain(document);
    const choice = await vscode.window.showWarningMessage(
      `В файле ${path.basename(file)} знаки «${MISREAD}» вместо букв: он открыт не в кодировке Windows-1251, ` +
        'и сохранённый так, он потеряет эти буквы. Файл на диске оставлен прежним. ' +
        'Откройте его заново в кодировке Windows 1251.',
      { modal: true },
      SAVE_ANYWAY);
    if (choice !== SAVE_ANYWAY) return;
    files.writeFileSync(file, written);
    await readAgain(document);
  }

  const subscriptions = [
    vscode.workspace.onDidOpenTextDocument(adopt),
    vscode.workspace.onDidChangeTextDocument(onDidChange),
    vscode.workspace.onDidCloseTextDocument(onDidClose),
    vscode.workspace.onWillSaveTextDocument(onWillSave),
    vscode.workspace.onDidSaveTextDocument(onDidSave),
  ];
  for (const document of vscode.workspace.textDocuments) adopt(document);
  return subscriptions;
}

module.exports = { DECLARATIONS, MISREAD, SAVE_ANYWAY, guardEncoding };
