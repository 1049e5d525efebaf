" Vim file type plugin for FSM descriptions: gq lays the description out with fsmfmt, the
" formatter of fsm2cpp's descriptions, and :FsmFormat does the same for the whole buffer.
" fsmfmt formats whole descriptions, so gq on any lines formats the whole buffer. A description
" that does not parse stays as it is, and fsmfmt's message is shown.
if exists('b:did_ftplugin')
  finish
endif
let b:did_ftplugin = 1

setlocal comments=s1:/*,mb:*,ex:*/,:// commentstring=//\ %s
setlocal formatexpr=FsmFormatExpr()
command! -buffer -bar FsmFormat call s:FormatBuffer()
let b:undo_ftplugin = 'setlocal comments< commentstring< formatexpr< | delcommand FsmFormat'

if exists('*FsmFormatExpr')
  finish
endif

" formatexpr: fsmfmt for gq; Vim's own formatting while typing past 'textwidth'.
function FsmFormatExpr() abort
  if mode() =~# '[iR]'
    return 1
  endif
  call s:FormatBuffer()
  return 0
endfunction

" Runs fsmfmt on the buffer and puts its output in place, changing only the lines that differ,
" so that the cursor and the marks stay where they can.
function s:FormatBuffer() abort
  if !executable('fsmfmt')
    echohl ErrorMsg | echomsg 'fsmfmt: not found on the PATH' | echohl None
    return
  endif
  let l:errors = tempname()
  let l:output = systemlist('fsmfmt 2>' . shellescape(l:errors), getline(1, '$'))
  let l:status = v:shell_error
  let l:messages = filereadable(l:errors) ? readfile(l:errors) : []
  call delete(l:errors)
  if l:status != 0
    call s:ShowErrors(l:messages)
    return
  endif
  let l:view = winsaveview()
  let l:old = getline(1, '$')
  let l:first = 0
  while l:first < len(l:old) && l:first < len(l:output) && l:old[l:first] ==# l:output[l:first]
    let l:first += 1
  endwhile
  if l:first == len(l:old) && l:first == len(l:output)
    return
  endif
  if l:first < len(l:old)
    silent execute (l:first + 1) . ',$delete _'
  endif
  call append(l:first, l:output[l:first :])
  if l:first == 0 && len(l:old) > 0 && getline('$') ==# '' && line('$') > len(l:output)
    silent $delete _
  endif
  call winrestview(l:view)
endfunction

" fsmfmt's errors, each by its first line, naming the buffer's file: Vim leaves the last message
" in view, so the source and caret lines under each, which repeat the buffer, are left out.
function s:ShowErrors(messages) abort
  let l:errors = filter(copy(a:messages), 'v:val =~# ": error: "')
  if empty(l:errors)
    let l:errors = filter(copy(a:messages), 'v:val !~# "^\\s"')
  endif
  let l:name = expand('%') ==# '' ? '<stdin>' : expand('%')
  echohl ErrorMsg
  for l:line in l:errors
    echomsg substitute(l:line, '^<stdin>:', escape(l:name, '\&~') . ':', '')
  endfor
  echohl None
endfunction
