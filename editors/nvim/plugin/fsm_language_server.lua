-- Starts fsm-language-server for every buffer of filetype "fsm" (editors/vim/ftdetect sets it),
-- one server for all of them, with Neovim's built-in client (0.7 and later). To use it, put
-- this folder and editors/vim on the 'runtimepath', or copy this file into
-- ~/.config/nvim/plugin/. Set vim.g.fsm_language_server to the program when it is not on PATH.
--
-- In an attached buffer, gq formats through the server (fsmfmt's layout, only the lines that
-- change), and where Neovim folds by the language server (0.11 and later), the state list,
-- the blocks and runs of comments fold by the server's ranges. Neovim 0.9 and later colour the
-- names by the server's semantic tokens by themselves.
local client_id

local function use_server_for(buffer)
  vim.bo[buffer].formatexpr = 'v:lua.vim.lsp.formatexpr()'
  if vim.lsp.foldexpr ~= nil then
    for _, window in ipairs(vim.fn.win_findbuf(buffer)) do
      vim.wo[window].foldmethod = 'expr'
      vim.wo[window].foldexpr = 'v:lua.vim.lsp.foldexpr()'
    end
  end
end

vim.api.nvim_create_autocmd('FileType', {
  pattern = 'fsm',
  callback = function(args)
    if client_id == nil or vim.lsp.client_is_stopped(client_id) then
      client_id = vim.lsp.start_client({
        name = 'fsm-language-server',
        cmd = { vim.g.fsm_language_server or 'fsm-language-server' },
        root_dir = vim.fn.fnamemodify(args.file, ':p:h'),
      })
    end
    if client_id ~= nil and vim.lsp.buf_attach_client(args.buf, client_id) then
      use_server_for(args.buf)
    end
  end,
})
