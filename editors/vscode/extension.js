// Starts Varnel_LS for ERM scripts and their declaration files. The server
// itself decides which files form a pair (quest.erm with quest.txt beside it);
// a .txt or .erm without its partner gets nothing from it.
'use strict';

const vscode = require('vscode');
const { LanguageClient, TransportKind, ExecuteCommandRequest } = require('vscode-languageclient/node');

let client;

function settings() {
  return vscode.workspace.getConfiguration('varnel');
}

function newClient() {
  // Empty: the name alone, so the system finds Varnel_LS (Varnel_LS.exe) on PATH.
  const command = settings().get('serverPath') || 'Varnel_LS';
  const server = { command, transport: TransportKind.stdio };
  const options = {
    documentSelector: [
      { scheme: 'file', language: 'erm' },
      { scheme: 'file', pattern: '**/*.txt' },
    ],
    initializationOptions: { compileOnSave: settings().get('compileOnSave') },
    // Later changes reach the server as {"varnel": {"compileOnSave": ...}}.
    synchronize: { configurationSection: 'varnel' },
  };
  return new LanguageClient('varnel', 'Varnel', server, options);
}

// The palette's compile: the server's varnel.compile on the file in the editor.
async function compileActive() {
  const editor = vscode.window.activeTextEditor;
  if (!client || !editor) return;
  if (editor.document.isDirty) await editor.document.save();
  await client.sendRequest(ExecuteCommandRequest.type, {
    command: 'varnel.compile',
    arguments: [editor.document.uri.toString()],
  });
}

async function start() {
  client = newClient();
  try {
    await client.start();
  } catch (error) {
    vscode.window.showErrorMessage(
      `Не удалось запустить Varnel_LS (${error.message}). Добавьте его папку в PATH ` +
        'или укажите путь к нему в настройке varnel.serverPath.');
  }
}

async function restart() {
  // A client that never started has nothing to stop.
  if (client) await client.stop().catch(() => {});
  await start();
}

async function activate(context) {
  context.subscriptions.push(
    vscode.commands.registerCommand('varnel.compileActive', compileActive),
    vscode.workspace.onDidChangeConfiguration((change) => {
      if (change.affectsConfiguration('varnel.serverPath')) restart();
    }),
  );
  await start();
}

async function deactivate() {
  if (client) await client.stop().catch(() => {});
}

module.exports = { activate, deactivate };
