Content-Length: 232

{"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///m/src/quest.erm","version":2},"contentChanges":[{"range":{"start":{"line":0,"character":4},"end":{"line":0,"character":8}},"text":"NOPE"}]}}Content-Length: 155

{"jsonrpc":"2.0","id":1,"method":"textDocument/completion","params":{"textDocument":{"uri":"file:///m/src/quest.erm"},"position":{"line":2,"character":7}}}Content-Length: 151

{"jsonrpc":"2.0","id":2,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///m/src/quest.erm"},"position":{"line":2,"character":16}}}Content-Length: 156

{"jsonrpc":"2.0","id":3,"method":"textDocument/definition","params":{"textDocument":{"uri":"file:///m/src/quest.erm"},"position":{"line":2,"character":16}}}Content-Length: 194

{"jsonrpc":"2.0","id":4,"method":"textDocument/references","params":{"textDocument":{"uri":"file:///m/src/quest.erm"},"position":{"line":2,"character":16},"context":{"includeDeclaration":true}}}Content-Length: 123

{"jsonrpc":"2.0","id":5,"method":"textDocument/documentSymbol","params":{"textDocument":{"uri":"file:///m/src/quest.txt"}}}Content-Length: 177

{"jsonrpc":"2.0","id":6,"method":"textDocument/rename","params":{"textDocument":{"uri":"file:///m/src/quest.erm"},"position":{"line":2,"character":16},"newName":"ЗОЛОТО"}}Content-Length: 222

{"jsonrpc":"2.0","id":7,"method":"textDocument/codeAction","params":{"textDocument":{"uri":"file:///m/src/quest.erm"},"range":{"start":{"line":0,"character":4},"end":{"line":0,"character":8}},"context":{"diagnostics":[]}}}Content-Length: 138

{"jsonrpc":"2.0","id":8,"method":"workspace/executeCommand","params":{"command":"varnel.compile","arguments":["file:///m/src/quest.erm"]}}Content-Length: 183

{"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///m/src/quest.txt","languageId":"txt","version":1,"text":"GOLD = v100\r\n(X) = 'Жё😀'\r"}}}Content-Length: 110

{"jsonrpc":"2.0","method":"textDocument/didClose","params":{"textDocument":{"uri":"file:///m/src/quest.erm"}}}Content-Length: 44

{"jsonrpc":"2.0","id":9,"method":"shutdown"}Content-Length: 33

{"jsonrpc":"2.0","method":"exit"}