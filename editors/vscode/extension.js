// Starts Varnel_LS for ERM scripts and their declaration files. The server
// itself decides which files form a pair (quest.erm with quest.txt beside it);
// a .txt or .erm without its partner gets nothing from it. A pair's .txt gets
// the language of declaration files, whose encoding is Windows-1251, from
// encoding_guard.js, which also guards pair files read in another encoding.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const vscode = require('vscode');
const { LanguageClient, TransportKind, ExecuteCommandRequest } = require('vscode-languageclient/node');
const { DECLARATIONS, guardEncoding } = require('./encoding_guard');

let client;
// Why the server is not running, for the commands; '' while it runs.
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
    initializationOptions: { compileOnSave: settings().get('compileOnSave'), gameFolder: settings().get('gameFolder') },
    // Later changes reach the server as {"varnel": {"compileOnSave": ..., "gameFolder": ...}}.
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
  if (!client || notRunning) {
    await tellNotRunning('Компиляция невозможна: Varnel_LS не запущен');
    return;
  }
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
  if (!client || notRunning) {
    await tellNotRunning('Место из игры не найти: Varnel_LS не запущен');
    return;
  }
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

// The palette's clear of the errors the game reported: the server's
// varnel.clearGameErrors, named apart as the client registers that itself.
async function clearErrorsFromGame() {
  if (!client || notRunning) return;
  await client.sendRequest(ExecuteCommandRequest.type, { command: 'varnel.clearGameErrors', arguments: [] });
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

async function activate(context) {
  context.subscriptions.push(
    vscode.commands.registerCommand('varnel.compileActive', compileActive),
    vscode.commands.registerCommand('varnel.compileEveryPair', compileAll),
    vscode.commands.registerCommand('varnel.showGamePlace', showGamePlace),
    vscode.commands.registerCommand('varnel.clearErrorsFromGame', clearErrorsFromGame),
    vscode.workspace.onDidChangeConfiguration((change) => {
      if (change.affectsConfiguration('varnel.serverPath')) restart();
    }),
    ...guardEncoding(vscode, fs),
  );
  await start();
}

async function deactivate() {
  if (client && !notRunning) await client.stop().catch(() => {});
}

module.exports = { activate, deactivate };
