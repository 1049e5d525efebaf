-- Neovim's own client against fsm-language-server, as a user works: open a description with a
-- mistake and see the diagnostic, jump to a definition, rename a state, apply the quick fix for
-- the mistake, read the semantic tokens and fold a block by the server's ranges, and format the
-- buffer. The server is started by editors/nvim's plugin for the filetype that editors/vim
-- detects. Run headless by neovim_test.sh; exits 0 when all went well.
local directory = assert(os.getenv('WORK_DIRECTORY'))
local failures = {}

local function check(condition, what)
  if not condition then
    table.insert(failures, what)
  end
end

local function finish()
  for _, failure in ipairs(failures) do
    io.stderr:write('FAILED: ' .. failure .. '\n')
  end
  vim.cmd(#failures == 0 and 'qall!' or 'cquit 1')
end

-- "Opend" is never declared; the "é" before it makes its UTF-16 column differ from its byte one.
local lines = {
  'FSMName Door',
  'Context DoorControl',
  'Header door_control.h',
  'Initial Closed',
  '{',
  '  Closed {',
  '    open /* é */ Opend { }',
  '    lock Locked { }',
  '  }',
  '  Locked {',
  '    unlock Closed { }',
  '  }',
  '}',
}
local path = directory .. '/door.fsm'
vim.fn.writefile(lines, path)
vim.cmd('edit ' .. vim.fn.fnameescape(path))
local buffer = vim.api.nvim_get_current_buf()
check(vim.bo.filetype == 'fsm', 'filetype ' .. vim.bo.filetype)
local client_id
vim.wait(10000, function()
  client_id = next(vim.lsp.buf_get_clients(buffer))
  return client_id ~= nil
end, 20)
if client_id == nil then
  check(false, 'no client attached to the description')
  finish()
end
local client = vim.lsp.get_client_by_id(client_id)

local function buffer_lines()
  return vim.api.nvim_buf_get_lines(buffer, 0, -1, false)
end

-- The diagnostic, at the byte column of "Opend".
local published = vim.wait(10000, function() return #vim.diagnostic.get(buffer) > 0 end, 20)
check(published, 'no diagnostic was published')
if published then
  local diagnostic = vim.diagnostic.get(buffer)[1]
  local column = string.find(lines[7], 'Opend', 1, true) - 1
  check(diagnostic.lnum == 6 and diagnostic.col == column,
    string.format('diagnostic at %d:%d, not 6:%d', diagnostic.lnum, diagnostic.col, column))
  check(diagnostic.source == 'fsmcheck', 'diagnostic source ' .. tostring(diagnostic.source))
end

-- Go to definition from the next state "Closed" in Locked to the head of Closed.
vim.api.nvim_win_set_cursor(0, { 11, 12 })
vim.lsp.buf.definition()
local jumped = vim.wait(10000, function()
  local cursor = vim.api.nvim_win_get_cursor(0)
  return cursor[1] == 6 and cursor[2] == 2
end, 20)
local cursor = vim.api.nvim_win_get_cursor(0)
check(jumped, string.format('definition left the cursor at %d:%d', cursor[1], cursor[2]))

-- Rename the state Closed from its head: the Initial, the head and the next state change.
vim.lsp.buf.rename('Shut')
local expected = vim.deepcopy(lines)
expected[4] = 'Initial Shut'
expected[6] = '  Shut {'
expected[11] = '    unlock Shut { }'
local renamed = vim.wait(10000, function()
  return vim.deep_equal(buffer_lines(), expected)
end, 20)
check(renamed, 'after the rename the buffer reads:\n' .. table.concat(buffer_lines(), '\n'))

-- The edit reached the server: the mistake is still reported, now for the new text.
local updated = vim.wait(10000, function()
  local diagnostics = vim.diagnostic.get(buffer)
  return #diagnostics == 1 and diagnostics[1].lnum == 6
end, 20)
check(updated, 'no diagnostics for the renamed text')

-- The quick fix on the diagnostic, chosen from the menu as a user would: a block for Opend.
local offered = {}
vim.ui.select = function(items, options, on_choice)
  for index, item in ipairs(items) do
    local title = options.format_item and options.format_item(item) or tostring(item)
    table.insert(offered, title)
    if title:find("add a block for 'Opend'", 1, true) then
      on_choice(item, index)
      return
    end
  end
  on_choice(nil, nil)
end
vim.api.nvim_win_set_cursor(0, { 7, 19 })
vim.lsp.buf.code_action()
local fixed = vim.wait(10000, function()
  for _, line in ipairs(buffer_lines()) do
    if line:match('^%s*Opend {') then
      return #vim.diagnostic.get(buffer) == 0
    end
  end
  return false
end, 20)
check(fixed, 'the quick fix (offered: ' .. table.concat(offered, '; ') .. ') left:\n' ..
  table.concat(buffer_lines(), '\n'))

-- Semantic tokens, read with the server's legend: each name by its role, in UTF-16 columns.
local legend = client.server_capabilities.semanticTokensProvider.legend
local answer = client.request_sync('textDocument/semanticTokens/full',
  { textDocument = vim.lsp.util.make_text_document_params(buffer) }, 10000, buffer)
local tokens = {}
if answer and answer.result then
  local data, line, start = answer.result.data, 0, 0
  for i = 1, #data, 5 do
    line = line + data[i]
    start = data[i] == 0 and start + data[i + 1] or data[i + 1]
    tokens[line .. ':' .. start] = legend.tokenTypes[data[i + 3] + 1] .. '/' .. data[i + 2]
  end
end
for at, colour in pairs({ ['0:0'] = 'keyword/7', ['0:8'] = 'namespace/4', ['3:8'] = 'class/4',
  ['6:4'] = 'event/4', ['6:9'] = 'comment/7', ['6:17'] = 'class/5' }) do
  check(tokens[at] == colour, 'semantic token at ' .. at .. ': ' .. tostring(tokens[at]) ..
    ', not ' .. colour)
end

-- Folding by the server's ranges: Shut's block folds from its head, its "}" left in sight.
local folds = client.request_sync('textDocument/foldingRange',
  { textDocument = vim.lsp.util.make_text_document_params(buffer) }, 10000, buffer)
vim.wo.foldmethod = 'manual'
for _, range in ipairs(folds and folds.result or {}) do
  vim.cmd(string.format('%d,%dfold', range.startLine + 1, range.endLine + 1))
end
vim.cmd('normal! zR')
vim.api.nvim_win_set_cursor(0, { 6, 2 })
vim.cmd('normal! zc')
check(vim.fn.foldclosed(7) == 6 and vim.fn.foldclosedend(7) == 8,
  string.format('Shut folds as lines %d to %d', vim.fn.foldclosed(7), vim.fn.foldclosedend(7)))
vim.cmd('normal! zR')

-- gq formats through the server in an attached buffer.
check(vim.bo[buffer].formatexpr == 'v:lua.vim.lsp.formatexpr()',
  'formatexpr ' .. vim.bo[buffer].formatexpr)

-- Formatting: the buffer in the layout (the quick fix's block may take another form), then a
-- line written out of it comes back to it, and nothing else changes.
vim.lsp.buf.formatting_sync(nil, 10000)
local formatted = buffer_lines()
check(formatted[8] == '    lock Locked { }', 'formatted, the lock line reads ' .. formatted[8])
vim.api.nvim_buf_set_lines(buffer, 7, 8, false, { '      lock   Locked {}' })
vim.lsp.buf.formatting_sync(nil, 10000)
check(vim.deep_equal(buffer_lines(), formatted),
  'after formatting the buffer reads:\n' .. table.concat(buffer_lines(), '\n'))

vim.lsp.stop_client(client_id)
check(vim.wait(10000, function() return vim.lsp.client_is_stopped(client_id) end, 20),
  'the server did not stop')
finish()
