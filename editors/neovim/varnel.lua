-- Varnel_LS in Neovim 0.7 and later, for ERM script pairs (quest.erm with
-- quest.txt beside it). Copy this file into ~/.config/nvim/plugin/ (on
-- Windows %LOCALAPPDATA%\nvim\plugin\), or paste it into init.lua.
-- In the pair's buffers: K hover, gd definition, gr references, <leader>rn
-- rename, <leader>ca quick fix, [d and ]d the messages, <C-x><C-o> completion.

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
-- A pair's declaration file has a file type and colours of its own; any
-- other .txt stays plain text.
vim.api.nvim_create_autocmd({ 'BufRead', 'BufNewFile' }, {
  group = group,
  pattern = '*.txt',
  callback = function(event)
    if in_pair(vim.fn.fnamemodify(event.file, ':p')) then vim.bo[event.buf].filetype = 'varnel-declarations' end
  end,
})
vim.api.nvim_create_autocmd('Syntax', {
  group = group,
  pattern = 'varnel-declarations',
  callback = function()
    vim.cmd([=[
      syntax clear
      " A comment: ";" first on its line, after blanks only; after a variable ";;".
      syntax match varnelComment /^ *;.*$/
      syntax match varnelComment /;;.*$/
      " (NAME) = 'text', the text running over line ends to its closing quote.
      syntax match varnelConstant /^ *([^)]*)/ nextgroup=varnelConstantAssign skipwhite
      syntax match varnelConstantAssign /=/ contained nextgroup=varnelText skipwhite
      syntax region varnelText start=/'/ end=/'/ contained
      " NAME = v25, NAME[4] = v110, several on a line after ";".
      syntax match varnelVariable /[^=;$@()' ][^=;$@()']\{-}\ze *\(\[[^]]*\]\)\= *=/
      syntax match varnelCount /\[ *\d\+ *\]\ze *=/
      syntax match varnelRegister /= *\zs[A-Za-z]\(\$\x\+\|0[xX]\x\+\|[xX]\x\+\|[-+]\=\d\+\)/
      highlight default link varnelComment Comment
      highlight default link varnelConstant Constant
      highlight default link varnelText String
      highlight default link varnelVariable Identifier
      highlight default link varnelCount Number
      highlight default link varnelRegister Number
    ]=])
    vim.b.current_syntax = 'varnel-declarations'
  end,
})

-- Neovim's own keys for the server's features, in the pair's buffers only.
local function on_attach(_, buffer)
  vim.bo[buffer].omnifunc = 'v:lua.vim.lsp.omnifunc' -- <C-x><C-o>: completion
  local keys = {
    { 'K', vim.lsp.buf.hover, 'what the name stands for' },
    { 'gd', vim.lsp.buf.definition, 'to the declaration' },
    { 'gr', vim.lsp.buf.references, 'every use of the name' },
    { '<leader>rn', vim.lsp.buf.rename, 'rename in both files' },
    { '<leader>ca', vim.lsp.buf.code_action, 'quick fix' },
    { '[d', vim.diagnostic.goto_prev, 'previous message' },
    { ']d', vim.diagnostic.goto_next, 'next message' },
  }
  for _, key in ipairs(keys) do
    vim.keymap.set('n', key[1], key[2], { buffer = buffer, silent = true, desc = 'Varnel: ' .. key[3] })
  end
end

local function config(file)
  return {
    name = 'Varnel_LS',
    cmd = { server },
    root_dir = vim.fn.fnamemodify(file, ':h'),
    init_options = { compileOnSave = compile_on_save },
    on_attach = on_attach,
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

-- The running Varnel_LS (attached to the current buffer when asked), or nil.
local function varnel_client(attached_here)
  for _, client in pairs((vim.lsp.get_clients or vim.lsp.get_active_clients)()) do
    if client.name == 'Varnel_LS' and (not attached_here or vim.lsp.buf_is_attached(0, client.id)) then
      return client
    end
  end
end

-- One of the server's commands; handler(err, result) gets its answer.
local function execute(client, command, arguments, handler)
  local params = { command = command, arguments = arguments }
  if vim.fn.has('nvim-0.11') == 1 then
    client:request('workspace/executeCommand', params, handler)
  else
    client.request('workspace/executeCommand', params, handler)
  end
end

-- :VarnelCompile compiles the pair of the current file as the buffers show
-- it, unsaved edits included: the request sends every pending change first.
vim.api.nvim_create_user_command('VarnelCompile', function()
  local client = varnel_client(true)
  if not client then
    vim.notify('VarnelCompile: этот файл не из пары (quest.erm и quest.txt в одной папке), '
                 .. 'Varnel_LS с ним не работает', vim.log.levels.WARN)
    return
  end
  execute(client, 'varnel.compile', { vim.uri_from_bufnr(0) })
end, {})

-- :VarnelCompileAll compiles every pair below Neovim's working directory, as
-- Varnel_Mod build does, on the files as saved, and shows the summary.
vim.api.nvim_create_user_command('VarnelCompileAll', function()
  local client = varnel_client(false)
  if not client then
    vim.notify('VarnelCompileAll: Varnel_LS не запущен: откройте сначала файл пары', vim.log.levels.WARN)
    return
  end
  vim.cmd('silent! wall')
  execute(client, 'varnel.compileAll', { vim.uri_from_fname(vim.fn.getcwd()) })
end, {})

-- :VarnelWhere quest.erm:120:7 (or the whole "Location:" line of the game's
-- log) opens the script where that place of its output came from, the pairs
-- below Neovim's working directory searched as Varnel_Mod where does.
vim.api.nvim_create_user_command('VarnelWhere', function(command)
  local client = varnel_client(false)
  if not client then
    vim.notify('VarnelWhere: Varnel_LS не запущен: откройте сначала файл пары', vim.log.levels.WARN)
    return
  end
  -- Null when there is no such place: the server has said why.
  local function opened(err, location)
    if err or not location then return end
    if vim.lsp.util.show_document then
      vim.lsp.util.show_document(location, client.offset_encoding, { focus = true })
    else
      vim.lsp.util.jump_to_location(location, client.offset_encoding)
    end
  end
  execute(client, 'varnel.whereFromGame', { command.args, vim.uri_from_fname(vim.fn.getcwd()) }, opened)
end, { nargs = '+' })
