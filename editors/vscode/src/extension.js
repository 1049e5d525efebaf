// Starts fsm-language-server for FSM descriptions and stops it with the editor. The server
// publishes fsmcheck's diagnostics and answers outline, navigation, rename, hover and
// completion requests; the program is found on the PATH unless fsm.server.path names another.
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;

function activate(context) {
  const command = vscode.workspace.getConfiguration('fsm').get('server.path', 'fsm-language-server');
  const serverOptions = { command, args: [] };
  const clientOptions = {
    documentSelector: [{ language: 'fsm' }],
    diagnosticCollectionName: 'fsmcheck',
  };
  client = new LanguageClient('fsm', 'FSM descriptions', serverOptions, clientOptions);
  context.subscriptions.push(client);
  return client.start();
}

function deactivate() {
  return client === undefined ? undefined : client.stop();
}

module.exports = { activate, deactivate };
