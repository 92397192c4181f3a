-- Varnel_LS in Neovim 0.7 and later, for ERM script pairs (quest.erm with
-- quest.txt beside it). Copy this file into ~/.config/nvim/plugin/ (on
-- Windows %LOCALAPPDATA%\nvim\plugin\), or paste it into init.lua.
-- In the pair's buffers: K hover, gd definition, gr references, <leader>rn
-- rename, <leader>ca quick fix, [d and ]d the messages, <C-x><C-o> completion.

-- Where Varnel_LS is; the name alone looks it up on PATH.
local server = 'Varnel_LS'
-- true: every save compiles the pair, as Varnel_2B run in the script's folder.
local compile_on_save = false
-- true: after every reference of the script, in grey, what it becomes
-- ($GOLD$ v100, $KILLS[1]$ v103, a constant's text), kept current as you type.
-- Neovim 0.10 shows each after its reference, older ones at the line's end.
local register_hints = false
-- The game's folder, whose Debug/Era/log.txt the server watches: each ERM
-- error the game reports there shows on its place in the script (source
-- "игра") until the pair is compiled again or :VarnelClearGameErrors. Empty:
-- the nearest folder above the script's that holds Mods and Data.
local game_folder = ''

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

-- The running Varnel_LS (attached to buffer, 0 the current one, when one is
-- given), or nil.
local function varnel_client(buffer)
  for _, client in pairs((vim.lsp.get_clients or vim.lsp.get_active_clients)()) do
    if client.name == 'Varnel_LS' and (not buffer or vim.lsp.buf_is_attached(buffer, client.id)) then
      return client
    end
  end
end

-- A request to the server, every buffer's pending changes sent first;
-- handler(err, result) gets its answer.
local function request(client, method, params, handler)
  if vim.fn.has('nvim-0.11') == 1 then
    client:request(method, params, handler)
  else
    client.request(method, params, handler)
  end
end

-- One of the server's commands.
local function execute(client, command, arguments, handler)
  request(client, 'workspace/executeCommand', { command = command, arguments = arguments }, handler)
end

-- What each reference of a script becomes, from the server's inlay hints,
-- as virtual text: asked again a moment after any change to a pair's buffer
-- (a change to quest.txt changes what quest.erm's references become).
local hint_marks = vim.api.nvim_create_namespace('varnel_hints')
local function hint_colour() vim.cmd('highlight default link VarnelHint Comment') end
hint_colour()
vim.api.nvim_create_autocmd('ColorScheme', { group = group, callback = hint_colour })

-- The byte column of a protocol position's character on line.
local function byte_column(line, character, encoding)
  if encoding == 'utf-8' then return math.min(character, #line) end
  local ok, column = pcall(vim.str_byteindex, line, character, encoding ~= 'utf-32')
  return ok and column or #line
end

-- The reference that ends before byte column finish: $GOLD$, @PAID@, (HERO).
local function reference_before(line, finish)
  local close = line:sub(finish, finish)
  local open = close == ')' and '(' or close
  local start = finish - 1
  while start > 1 and line:sub(start, start) ~= open do start = start - 1 end
  return line:sub(start, finish)
end

local function show_hints(buffer, encoding, hints)
  vim.api.nvim_buf_clear_namespace(buffer, hint_marks, 0, -1)
  local inline = vim.fn.has('nvim-0.10') == 1
  local at_end = {} -- row: "$GOLD$ → v100" of each reference on it, in order
  for _, hint in ipairs(hints) do
    local row = hint.position.line
    local line = vim.api.nvim_buf_get_lines(buffer, row, row + 1, false)[1]
    if line then
      local column = byte_column(line, hint.position.character, encoding)
      local label = hint.label
      if type(label) == 'table' then label = table.concat(vim.tbl_map(function(part) return part.value end, label)) end
      if inline then
        local text = (hint.paddingLeft and ' ' or '') .. label
        vim.api.nvim_buf_set_extmark(buffer, hint_marks, row, column,
          { virt_text = { { text, 'VarnelHint' } }, virt_text_pos = 'inline' })
      else
        at_end[row] = at_end[row] or {}
        table.insert(at_end[row], reference_before(line, column) .. ' → ' .. label)
      end
    end
  end
  for row, texts in pairs(at_end) do
    vim.api.nvim_buf_set_extmark(buffer, hint_marks, row, 0,
      { virt_text = { { table.concat(texts, ', '), 'VarnelHint' } } })
  end
end

local asked = {} -- buffer: the number of its latest question
local function ask_hints(buffer, client)
  asked[buffer] = (asked[buffer] or 0) + 1
  local question = asked[buffer]
  local params = {
    textDocument = { uri = vim.uri_from_bufnr(buffer) },
    range = { start = { line = 0, character = 0 }, ['end'] = { line = vim.api.nvim_buf_line_count(buffer), character = 0 } },
  }
  request(client, 'textDocument/inlayHint', params, function(err, hints)
    -- An answer overtaken by a later question, or to a buffer gone, is dropped.
    if err or asked[buffer] ~= question or not vim.api.nvim_buf_is_loaded(buffer) then return end
    show_hints(buffer, client.offset_encoding, hints or {})
  end)
end

local changes = 0
local function ask_hints_soon()
  changes = changes + 1
  local change = changes
  vim.defer_fn(function()
    if change ~= changes then return end
    for _, buffer in ipairs(vim.api.nvim_list_bufs()) do
      local client = vim.api.nvim_buf_is_loaded(buffer) and varnel_client(buffer)
      if client and vim.api.nvim_buf_get_name(buffer):match('%.erm$') then ask_hints(buffer, client) end
    end
  end, 150)
end

-- Neovim's own keys for the server's features, in the pair's buffers only.
local function on_attach(_, buffer)
  vim.bo[buffer].omnifunc = 'v:lua.vim.lsp.omnifunc' -- <C-x><C-o>: completion
  local keys = {
    { 'K', vim.lsp.buf.hover, 'what the name stands for' },
    { 'gd', vim.lsp.buf.definition, 'to the declaration' },
    { 'gr', vim.lsp.buf.references, 'every use of the name' },
    { '<leader>ws', vim.lsp.buf.workspace_symbol, 'a name of any pair' },
    { '<leader>rn', vim.lsp.buf.rename, 'rename in both files' },
    { '<leader>ca', vim.lsp.buf.code_action, 'quick fix' },
    { '[d', vim.diagnostic.goto_prev, 'previous message' },
    { ']d', vim.diagnostic.goto_next, 'next message' },
  }
  for _, key in ipairs(keys) do
    vim.keymap.set('n', key[1], key[2], { buffer = buffer, silent = true, desc = 'Varnel: ' .. key[3] })
  end
  if register_hints then
    vim.api.nvim_buf_attach(buffer, false, { on_lines = ask_hints_soon })
    ask_hints_soon()
  end
end

local function config(file)
  return {
    name = 'Varnel_LS',
    cmd = { server },
    root_dir = vim.fn.fnamemodify(file, ':h'),
    init_options = { compileOnSave = compile_on_save, gameFolder = game_folder },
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

-- :VarnelCompile compiles the pair of the current file as the buffers show
-- it, unsaved edits included: the request sends every pending change first.
vim.api.nvim_create_user_command('VarnelCompile', function()
  local client = varnel_client(0)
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
  local client = varnel_client()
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
  local client = varnel_client()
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

-- :VarnelClearGameErrors takes away the errors the game reported, in every
-- folder's Varnel_LS.
vim.api.nvim_create_user_command('VarnelClearGameErrors', function()
  for _, client in pairs((vim.lsp.get_clients or vim.lsp.get_active_clients)()) do
    if client.name == 'Varnel_LS' then execute(client, 'varnel.clearGameErrors', {}) end
  end
end, {})
