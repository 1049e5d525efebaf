Content-Length: 157

{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"processId":null,"rootUri":null,"capabilities":{"general":{"positionEncodings":["utf-8","utf-16"]}}}}Content-Length: 52

{"jsonrpc":"2.0","method":"initialized","params":{}}Content-Length: 370

{"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///tmp/door.fsm","languageId":"fsm","version":1,"text":"FSMName Door\nContext DoorControl\nInitial Closed\nHeader door_control.h\n{\n  (Powered) { fail Closed {} }\n  Closed : Powered { open Opened { startMotor } }\n  Opened : Powered { close Closed { stopMotor ringBell } }\n}\n"}}}Content-Length: 148

{"jsonrpc":"2.0","id":2,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///tmp/door.fsm"},"position":{"line":6,"character":22}}}Content-Length: 153

{"jsonrpc":"2.0","id":3,"method":"textDocument/definition","params":{"textDocument":{"uri":"file:///tmp/door.fsm"},"position":{"line":6,"character":22}}}Content-Length: 191

{"jsonrpc":"2.0","id":4,"method":"textDocument/references","params":{"textDocument":{"uri":"file:///tmp/door.fsm"},"position":{"line":6,"character":22},"context":{"includeDeclaration":true}}}Content-Length: 120

{"jsonrpc":"2.0","id":5,"method":"textDocument/documentSymbol","params":{"textDocument":{"uri":"file:///tmp/door.fsm"}}}Content-Length: 45

{"jsonrpc":"2.0","id":99,"method":"shutdown"}Content-Length: 33

{"jsonrpc":"2.0","method":"exit"}