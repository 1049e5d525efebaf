" Vim syntax file
" Language:  FSM description, the input of fsm2cpp and fsm2dot
" Filenames: *.fsm
"
" No token of the language spans lines, so every item is a one-line match. Vim takes the item
" that starts first; of items that start at the same column, the one defined last. The name is
" defined first and takes a whole word from its first letter, so no keyword or version word is
" ever found inside a longer name.

if exists("b:current_syntax")
  finish
endif

" A letter followed by letters, digits, "." and "_".
syntax match fsmName "[A-Za-z][A-Za-z0-9._]*"

" Exactly these spellings, and only when no letter, digit, "." or "_" follows: Header.h,
" Headers and FsmName2 are names.
syntax match fsmKeyword "\v%(FSMNAME|fsmname|FSMName|FsmName|CONTEXT|context|Context|HEADER|Header|header|INITIAL|Initial|initial)[A-Za-z0-9._]@!"

" A word that begins with a version keyword takes the rest of its line, comments included.
syntax match fsmVersionKeyword "\v%(Version|version|VERSION)" nextgroup=fsmVersionText
syntax match fsmVersionText ".*$" contained

" "//" to the end of the line; "/*" to the last "*/" on the same line. A "/*" without a "*/"
" after it is no comment.
syntax match fsmLineComment "//.*$"
syntax match fsmBlockComment "/\*.*\*/"

syntax match fsmBrace "[{}]"
syntax match fsmParen "[()]"
syntax match fsmColon ":"
syntax match fsmNoTransition "\*"

highlight default link fsmName Identifier
highlight default link fsmKeyword Keyword
highlight default link fsmVersionKeyword Keyword
highlight default link fsmVersionText String
highlight default link fsmLineComment Comment
highlight default link fsmBlockComment Comment
highlight default link fsmBrace Delimiter
highlight default link fsmParen Delimiter
highlight default link fsmColon Delimiter
highlight default link fsmNoTransition Special

let b:current_syntax = "fsm"
