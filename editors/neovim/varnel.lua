-- Varnel_LS in Neovim 0.7 and later, for ERM script pairs (quest.erm with
-- quest.txt beside it). Copy this file into ~/.config/nvim/plugin/ (on
-- Windows %LOCALAPPDATA%\nvim\plugin\), or paste it into init.lua.

-- Where Varnel_LS is; the name alone looks it up on PATH.
local server = 'Varnel_LS'
-- true: every save compiles the pair, as Varnel_2B run in the script's folder.
local compile_on_save = false

local group = vim.api.nvim_create_augroup('varnel', { clear = true })

-- The pair's files are Windows-1251: read them so, whatever they hold, and
-- write them back so. A .txt is one only with its .erm beside it.
local function in_pair(file)
  return file:match('%.erm$') or vim.fn.filereadable((file:gsub('%.txt$', '.erm'))) == 1
end
local default_encodings = vim.o.fileencodings
vim.api.nvim_create_autocmd('BufReadPre', {
  group = group,
  pattern = { '*.erm', '*.txt' },
  callback = function(event)
    if in_pair(vim.fn.fnamemodify(event.file, ':p')) then vim.o.fileencodings = 'cp1251' end
  end,
})
vim.api.nvim_create_autocmd('BufReadPost', {
  group = group,
  pattern = { '*.erm', '*.txt' },
  callback = function() vim.o.fileencodings = default_encodings end,
})
vim.api.nvim_create_autocmd('BufNewFile', {
  group = group,
  pattern = '*.erm',
  callback = function()
    vim.bo.fileencoding = 'cp1251'
    vim.bo.fileformat = 'dos'
  end,
})
vim.api.nvim_create_autocmd({ 'BufRead', 'BufNewFile' }, {
  group = group,
  pattern = '*.erm',
  callback = function() vim.bo.filetype = 'erm' end,
})

local function config(file)
  return {
    name = 'Varnel_LS',
    cmd = { server },
    root_dir = vim.fn.fnamemodify(file, ':h'),
    init_options = { compileOnSave = compile_on_save },
  }
end

local clients = {} -- Neovim 0.7: one client per folder, started by hand
vim.api.nvim_create_autocmd({ 'BufReadPost', 'BufNewFile' }, {
  group = group,
  pattern = { '*.erm', '*.txt' },
  callback = function(event)
    local file = vim.fn.fnamemodify(event.file, ':p')
    if not in_pair(file) then return end
    if vim.lsp.start then -- 0.8 and later
      vim.lsp.start(config(file), { bufnr = event.buf })
      return
    end
    local settings = config(file)
    local client = clients[settings.root_dir]
    if not (client and vim.lsp.get_client_by_id(client)) then
      client = vim.lsp.start_client(settings)
      clients[settings.root_dir] = client
    end
    vim.lsp.buf_attach_client(event.buf, client)
  end,
})

-- :VarnelCompile compiles the pair of the current file.
vim.api.nvim_create_user_command('VarnelCompile', function()
  vim.lsp.buf.execute_command({ command = 'varnel.compile', arguments = { vim.uri_from_bufnr(0) } })
end, {})
