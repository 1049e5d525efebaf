-- Starts fsm-language-server for every buffer of filetype "fsm" (editors/vim/ftdetect sets it),
-- one server for all of them, with Neovim's built-in client (0.7 and later). To use it, put
-- this folder and editors/vim on the 'runtimepath', or copy this file into
-- ~/.config/nvim/plugin/. Set vim.g.fsm_language_server to the program when it is not on PATH.
local client_id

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
    if client_id ~= nil then
      vim.lsp.buf_attach_client(args.buf, client_id)
    end
  end,
})
