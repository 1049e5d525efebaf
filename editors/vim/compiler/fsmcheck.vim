" Vim compiler plugin for fsmcheck, the checker of fsm2cpp's descriptions.
" Use it with :compiler fsmcheck, then :make to check the current file and fill the quickfix list
" with its errors, warnings and notes.
if exists('current_compiler')
  finish
endif
let current_compiler = 'fsmcheck'

if exists(':CompilerSet') != 2
  command -nargs=* CompilerSet setlocal <args>
endif

" fsmcheck prints GCC's form: FILE:LINE:COLUMN: error|warning|note: TEXT [CODE], then the source
" line and a caret line, which the last pattern skips.
CompilerSet makeprg=fsmcheck\ --color=never\ %:S
CompilerSet errorformat=%f:%l:%c:\ %trror:\ %m,
                       \%f:%l:%c:\ %tarning:\ %m,
                       \%f:%l:%c:\ %tote:\ %m,
                       \%-G%.%#
