" A file whose name ends in .fsm is an FSM description, the input of fsm2cpp and fsm2dot.
autocmd BufNewFile,BufRead *.fsm setfiletype fsm
