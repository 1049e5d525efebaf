-- Neovim's own client against fsm-language-server, as a user works: open a description with a
-- mistake and see the diagnostic, jump to a definition, rename a state and read the buffer.
-- The server is started by editors/nvim's plugin for the filetype that editors/vim detects.
-- Run headless by neovim_test.sh; exits 0 when all went well.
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
local client
vim.wait(10000, function()
  local attached = vim.lsp.buf_get_clients(buffer)
  client = next(attached)
  return client ~= nil
end, 20)
if client == nil then
  check(false, 'no client attached to the description')
  finish()
end

-- The diagnostic, at the byte column of "Opend".
local published = vim.wait(10000, function() return #vim.diagnostic.get(buffer) > 0 end, 20)
check(published, 'no diagnostic was published')
if published then
  local diagnostic = vim.diagnostic.get(buffer)[1]
  local column = string.find(lines[5], 'Opend', 1, true) - 1
  check(diagnostic.lnum == 4 and diagnostic.col == column,
    string.format('diagnostic at %d:%d, not 4:%d', diagnostic.lnum, diagnostic.col, column))
  check(diagnostic.source == 'fsmcheck', 'diagnostic source ' .. tostring(diagnostic.source))
end

-- Go to definition from the next state "Closed" in Locked to the head of Closed.
vim.api.nvim_win_set_cursor(0, { 9, 12 })
vim.lsp.buf.definition()
local jumped = vim.wait(10000, function()
  local cursor = vim.api.nvim_win_get_cursor(0)
  return cursor[1] == 4 and cursor[2] == 2
end, 20)
local cursor = vim.api.nvim_win_get_cursor(0)
check(jumped, string.format('definition left the cursor at %d:%d', cursor[1], cursor[2]))

-- Rename the state Closed from its head: the Initial, the head and the next state change.
vim.lsp.buf.rename('Shut')
local expected = vim.deepcopy(lines)
expected[2] = 'Initial Shut'
expected[4] = '  Shut {'
expected[9] = '    unlock Shut { }'
local renamed = vim.wait(10000, function()
  return vim.deep_equal(vim.api.nvim_buf_get_lines(buffer, 0, -1, false), expected)
end, 20)
check(renamed, 'after the rename the buffer reads:\n' ..
  table.concat(vim.api.nvim_buf_get_lines(buffer, 0, -1, false), '\n'))

-- The edit reached the server: the mistake is still reported, now for the new text.
local updated = vim.wait(10000, function()
  local diagnostics = vim.diagnostic.get(buffer)
  return #diagnostics == 1 and diagnostics[1].lnum == 4
end, 20)
check(updated, 'no diagnostics for the renamed text')

vim.lsp.stop_client(client)
check(vim.wait(10000, function() return vim.lsp.client_is_stopped(client) end, 20),
  'the server did not stop')
finish()
