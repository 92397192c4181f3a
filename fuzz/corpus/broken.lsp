Content-Length: 5

{"a":Content-Type: x

{}Content-Length: 99999999999

Content-Length: 43

{"jsonrpc":"2.0","id":1,"method":"nothing"}