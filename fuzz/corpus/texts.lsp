Content-Length: 311

{"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///m/src/quest.erm","version":2},"contentChanges":[{"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":2}},"text":"!!VR$\u0416\u00e9\ud83d\ude00\"\\\/\b\f\n\r\t$:S1;"},{"text":"~L = v5\r\n$L$ Ð–â‚ ÿ"}]}}Content-Length: 196

{"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///m/src/quest.erm","version":3},"contentChanges":[{"t\u0065xt":"!!VR$GOLD$:S1;\r\n","text":"$ST\ud83d"}]}}Content-Length: 189

{"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///m/src/quest.txt","version":1,"text":"GOLD = v100\r\n(HERO) = \u0027\u0421\u044d\u0440\u0027\r\n"}}}Content-Length: 155

{"jsonrpc":"2.0","id":7,"method":"textDocument/completion","params":{"textDocument":{"uri":"file:///m/src/quest.erm"},"position":{"line":0,"character":5}}}