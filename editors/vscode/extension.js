// Starts Varnel_LS for ERM scripts and their declaration files. The server
// itself decides which files form a pair (quest.erm with quest.txt beside it);
// a .txt or .erm without its partner gets nothing from it. A pair's .txt gets
// the language of declaration files, whose encoding is Windows-1251.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const vscode = require('vscode');
const { LanguageClient, TransportKind, ExecuteCommandRequest } = require('vscode-languageclient/node');

const DECLARATIONS = 'varnel-declarations';
const MISREAD = '\uFFFD';

let client;
// Why the server is not running, for the compile command; '' while it runs.
let notRunning = '';

function settings() {
  return vscode.workspace.getConfiguration('varnel');
}

function isFile(file) {
  try {
    return fs.statSync(file).isFile();
  } catch {
    return false;
  }
}

// The program to start, or what was tried in vain.
function locateServer() {
  const configured = settings().get('serverPath');
  if (configured) {
    if (isFile(configured)) return { command: configured };
    return { problem: `в настройке varnel.serverPath указан файл «${configured}», но его нет` };
  }
  const name = process.platform === 'win32' ? 'Varnel_LS.exe' : 'Varnel_LS';
  const folders = (process.env.PATH || '').split(path.delimiter).filter(Boolean);
  for (const folder of folders) {
    if (isFile(path.join(folder, name))) return { command: path.join(folder, name) };
  }
  return { problem: `настройка varnel.serverPath пуста, а ${name} нет ни в одной папке PATH (${folders.join(path.delimiter)})` };
}

const FIX = 'Укажите полный путь к Varnel_LS в настройке varnel.serverPath или добавьте его папку в PATH.';
const OPEN_SETTING = 'Открыть настройку';

async function tellNotRunning(head) {
  const choice = await vscode.window.showErrorMessage(`${head}: ${notRunning}. ${FIX}`, OPEN_SETTING);
  if (choice === OPEN_SETTING) vscode.commands.executeCommand('workbench.action.openSettings', 'varnel.serverPath');
}

function newClient(command) {
  const server = { command, transport: TransportKind.stdio };
  const options = {
    documentSelector: [
      { scheme: 'file', language: 'erm' },
      { scheme: 'file', language: DECLARATIONS },
      { scheme: 'file', pattern: '**/*.txt' },
    ],
    initializationOptions: { compileOnSave: settings().get('compileOnSave') },
    // Later changes reach the server as {"varnel": {"compileOnSave": ...}}.
    synchronize: { configurationSection: 'varnel' },
  };
  return new LanguageClient('varnel', 'Varnel', server, options);
}

// The palette's compile: the server's varnel.compile on the pair of the file
// in the editor, as the editor shows it (the server compiles the open
// documents, unsaved edits included).
async function compileActive() {
  const editor = vscode.window.activeTextEditor;
  if (!editor) return;
  if (!client || notRunning) {
    await tellNotRunning('Компиляция невозможна: Varnel_LS не запущен');
    return;
  }
  try {
    await client.sendRequest(ExecuteCommandRequest.type, {
      command: 'varnel.compile',
      arguments: [editor.document.uri.toString()],
    });
  } catch (error) {
    vscode.window.showErrorMessage(`Varnel_LS не выполнил компиляцию: ${error && error.message ? error.message : error}`);
  }
}

// The palette's compile of every pair: the server's varnel.compileAll on
// the workspace's first folder, after saving what is unsaved, since it
// compiles the files as saved. Named apart from the server's command, which
// the client registers itself.
async function compileAll() {
  if (!client) return;
  await vscode.workspace.saveAll(false);
  const folders = vscode.workspace.workspaceFolders;
  await client.sendRequest(ExecuteCommandRequest.type, {
    command: 'varnel.compileAll',
    arguments: folders && folders.length > 0 ? [folders[0].uri.toString()] : [],
  });
}

// The palette's "Показать в исходнике место из игры": the place the game
// names (quest.erm:120:7, or its whole "Location:" line) asked for in an
// input box, and the script opened where the server maps it; where there is
// no such place the server says why.
async function showGamePlace() {
  if (!client) return;
  const place = await vscode.window.showInputBox({
    prompt: 'Место из сообщения игры или строка Location: из Debug\\Era\\log.txt',
    placeHolder: 'quest.erm:120:7',
  });
  if (!place) return;
  const folders = vscode.workspace.workspaceFolders;
  const location = await client.sendRequest(ExecuteCommandRequest.type, {
    command: 'varnel.whereFromGame',
    arguments: folders && folders.length > 0 ? [place, folders[0].uri.toString()] : [place],
  });
  if (!location) return;
  const at = new vscode.Position(location.range.start.line, location.range.start.character);
  const document = await vscode.workspace.openTextDocument(vscode.Uri.parse(location.uri));
  await vscode.window.showTextDocument(document, { selection: new vscode.Range(at, at) });
}

async function start() {
  client = undefined;
  const found = locateServer();
  if (!found.command) {
    notRunning = found.problem;
    await tellNotRunning('Не удалось запустить Varnel_LS');
    return;
  }
  client = newClient(found.command);
  try {
    await client.start();
    notRunning = '';
  } catch (error) {
    // The client rejects with an Error or with a plain string.
    notRunning = `${found.command}: ${error && error.message ? error.message : error}`;
    await tellNotRunning('Не удалось запустить Varnel_LS');
  }
}

async function restart() {
  // A client that never started has nothing to stop.
  if (client && !notRunning) await client.stop().catch(() => {});
  await start();
}

// A .txt with an .erm of the same name beside it: the pair's declarations.
function isPairDeclarations(uri) {
  return uri.scheme === 'file' && /\.txt$/i.test(uri.fsPath) && isFile(uri.fsPath.replace(/\.txt$/i, '.erm'));
}

function isPairFile(document) {
  return document.uri.scheme === 'file' && (document.languageId === 'erm' || document.languageId === DECLARATIONS);
}

// Pair files last seen misread: each is warned once every time it becomes so.
const misread = new Set();
// Pair declarations whose language this extension has just set, which VS Code
// reads again in that language's encoding: their text as first read is no
// sign of a misread file, the text read again is.
const rereading = new Set();
// Documents in the middle of that change of language, which VS Code makes a
// close and an open of the same document.
const switching = new Set();

const reopen = 'Открыть заново в другой кодировке';

// A Windows-1251 file read in another encoding shows U+FFFD for its letters;
// saved, it would keep those instead of them.
function checkEncoding(document) {
  const key = document.uri.toString();
  if (!isPairFile(document) || rereading.has(key)) return;
  if (!document.getText().includes(MISREAD)) {
    misread.delete(key);
    return;
  }
  if (misread.has(key)) return;
  misread.add(key);
  const name = path.basename(document.uri.fsPath);
  vscode.window
    .showWarningMessage(
      `Файл ${name} открыт не в кодировке Windows-1251: вместо русских букв в нём знаки «${MISREAD}». ` +
        'Не сохраняйте его так: на диск лягут эти знаки. Откройте его заново в кодировке Windows 1251.',
      reopen)
    .then((choice) => {
      if (choice === reopen) vscode.commands.executeCommand('workbench.action.editor.changeEncoding');
    });
}

const encodingOf = (uri, languageId) => vscode.workspace.getConfiguration('files', { uri, languageId }).get('encoding');

async function adopt(document) {
  const key = document.uri.toString();
  if (document.languageId === 'plaintext' && isPairDeclarations(document.uri)) {
    // VS Code reads a file not yet edited again when its new language has
    // another encoding; the open that follows the change is then no check.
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

// A change of text: typed, or the file read again (in another encoding, after
// a revert, or changed on disk), which comes as the edits between the two
// texts. One without content changes (of the encoding or of the dirty state
// alone) comes before the text read again and tells nothing. The whole text
// is looked at only when it was read again after a change of language, when
// a change brings a replacement character, or may take the last one away.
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

// A misread pair file saved: VS Code has written the replacement characters,
// and the file's old bytes go back at once, before anyone is asked; only
// when the author insists do the written bytes return. Nothing waits on the
// author inside the save, which VS Code would go on with after a moment.
const keepOnDisk = new Map();

function onWillSave(event) {
  const document = event.document;
  if (!isPairFile(document) || !document.getText().includes(MISREAD)) return;
  try {
    keepOnDisk.set(document.uri.fsPath, fs.readFileSync(document.uri.fsPath));
  } catch {
    // a new file: nothing on disk to keep
  }
}

// The editor in front reads its file as it is on disk, so that its next
// save does not find the file changed behind it. Only that editor can be told.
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
    written = fs.readFileSync(file);
    fs.writeFileSync(file, before);
  } catch {
    return;
  }
  await readAgain(document);
  const save = 'Сохранить со знаками замены';
  const choice = await vscode.window.showWarningMessage(
    `В файле ${path.basename(file)} знаки «${MISREAD}» вместо букв: он открыт не в кодировке Windows-1251, ` +
      'и сохранённый так, он потеряет эти буквы. Файл на диске оставлен прежним. ' +
      'Откройте его заново в кодировке Windows 1251.',
    { modal: true },
    save);
  if (choice !== save) return;
  fs.writeFileSync(file, written);
  await readAgain(document);
}

async function activate(context) {
  context.subscriptions.push(
    vscode.commands.registerCommand('varnel.compileActive', compileActive),
    vscode.commands.registerCommand('varnel.compileEveryPair', compileAll),
    vscode.commands.registerCommand('varnel.showGamePlace', showGamePlace),
    vscode.workspace.onDidChangeConfiguration((change) => {
      if (change.affectsConfiguration('varnel.serverPath')) restart();
    }),
    vscode.workspace.onDidOpenTextDocument(adopt),
    vscode.workspace.onDidChangeTextDocument(onDidChange),
    vscode.workspace.onDidCloseTextDocument(onDidClose),
    vscode.workspace.onWillSaveTextDocument(onWillSave),
    vscode.workspace.onDidSaveTextDocument(onDidSave),
  );
  for (const document of vscode.workspace.textDocuments) adopt(document);
  await start();
}

async function deactivate() {
  if (client && !notRunning) await client.stop().catch(() => {});
}

module.exports = { activate, deactivate };
