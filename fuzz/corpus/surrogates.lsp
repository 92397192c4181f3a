Content-Length: 347

{"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///m/src/quest.erm","version":2},"contentChanges":[{"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":0}},"text":"\ud800"},{"range":{"start":{"line":0,"character":6},"end":{"line":0,"character":10}},"text":"ST\udfff\ud83d\ud83d\ude00"}]}}Content-Length: 156

{"jsonrpc":"2.0","id":7,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///m/src/quest.erm\udc00"},"position":{"line":0,"character":1}}}Content-Length: 185

{"jsonrpc":"2.0","id":"\ud83d","method":"textDocument/rename","params":{"textDocument":{"uri":"file:///m/src/quest.erm"},"position":{"line":0,"character":6},"newName":"G\\ud800\ud800"}}