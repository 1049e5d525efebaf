// Starts fsm-language-server for FSM descriptions and stops it with the editor. The server
// publishes fsmcheck's diagnostics with their quick fixes, and answers outline, navigation,
// rename, hover, completion, semantic colouring, folding, inlay hints and formatting; the
// program is found on the PATH unless fsm.server.path names another. With fsm.format.onSave,
// a description is formatted as it is saved; one that does not parse is saved as it is.
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;

// The edits that format the document, or none when the server refuses (the description does
// not parse) or does not answer in time: a save is never held up for long.
async function formattingEdits(document) {
  const answer = client.sendRequest('textDocument/formatting', {
    textDocument: { uri: document.uri.toString() },
    options: { tabSize: 2, insertSpaces: true },
  });
  const timeout = new Promise((resolve) => setTimeout(() => resolve(null), 5000));
  try {
    const edits = await Promise.race([answer, timeout]);
    return edits ? await client.protocol2CodeConverter.asTextEdits(edits) : [];
  } catch (refused) {
    return [];
  }
}

function formatOnSave(event) {
  if (event.document.languageId !== 'fsm' ||
      !vscode.workspace.getConfiguration('fsm', event.document.uri).get('format.onSave', false)) {
    return;
  }
  event.waitUntil(formattingEdits(event.document));
}

function activate(context) {
  const command = vscode.workspace.getConfiguration('fsm').get('server.path', 'fsm-language-server');
  const serverOptions = { command, args: [] };
  const clientOptions = {
    documentSelector: [{ language: 'fsm' }],
    diagnosticCollectionName: 'fsmcheck',
  };
  client = new LanguageClient('fsm', 'FSM descriptions', serverOptions, clientOptions);
  context.subscriptions.push(client);
  context.subscriptions.push(vscode.workspace.onWillSaveTextDocument(formatOnSave));
  return client.start();
}

function deactivate() {
  return client === undefined ? undefined : client.stop();
}

module.exports = { activate, deactivate };
