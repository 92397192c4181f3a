-- What a script author sees in Neovim with Varnel_LS, one case a run. The
-- pair (pair/src, Windows-1251, CR LF) lies in mod/src, the working folder.
-- Rows are 0-based as the protocol counts them; the pair's rows:
--   quest.txt  1 (HERO) = 'Сэр Гавейн'   2 GOLD = v100   3 STAGE = v101
--   quest.erm  3 !!VR$GOLD$:S1000;   4 !!IF:M^Стадия: %$STAGE[2]$^;
--              5 ~PAID = v130   6 !!VR$PAID$:S$GOLD$;   7 (empty)   8 ~~
--              9 !!IF:M^(HERO)^;   10 ~PAID = v140   11 !!VR$PAID$:S0;
local H -- the harness, handed to each case

local expected_output = os.getenv('VARNEL_EXPECTED')

-- Both files open, the script current, the server attached to both.
local function pair(options)
  local txt = H.open('quest.txt')
  local erm = H.open('quest.erm')
  H.start(options, { txt, erm })
  return txt, erm
end

-- The diagnostics of buffer once there are count of them (1 unless said),
-- by line.
local function wait_for_diagnostic(buffer, what, count)
  count = count or 1
  H.wait('a diagnostic ' .. what, function() return #vim.diagnostic.get(buffer) >= count end)
  local shown = vim.diagnostic.get(buffer)
  H.equal(count, #shown, 'diagnostics ' .. what)
  table.sort(shown, function(a, b) return a.lnum < b.lnum end)
  return shown[1], shown
end

local function check_error(diagnostic, row, text)
  H.equal(row, diagnostic.lnum, 'line of ' .. diagnostic.message)
  H.equal(vim.diagnostic.severity.ERROR, diagnostic.severity, 'severity')
  H.equal('Varnel', diagnostic.source, 'source')
  H.check(diagnostic.message:find(text, 1, true), 'message %q lacks %q', diagnostic.message, text)
  H.check(not diagnostic.message:find('Ошибка в строке', 1, true), 'the line suffix is in %q', diagnostic.message)
end

-- The range lies within the reference's delimiters and covers its name.
local function check_covers(diagnostic, buffer, reference)
  local first = H.column(buffer, diagnostic.lnum, reference)
  local last = first + #reference
  H.check(diagnostic.end_lnum == diagnostic.lnum and diagnostic.col <= first + 1 and diagnostic.col >= first
            and diagnostic.end_col >= last - 1 and diagnostic.end_col <= last,
          'range %d..%d does not cover %s at %d..%d', diagnostic.col, diagnostic.end_col, reference, first, last)
end

local function wait_cleared(buffer, what)
  H.wait('the diagnostics of ' .. what .. ' to clear', function() return #vim.diagnostic.get(buffer) == 0 end)
end

local function items_of(result)
  H.check(result, 'no completion list')
  local items = {}
  for _, item in ipairs(result.items or result) do items[item.label] = item end
  return items
end

local function inserted(item)
  return item.textEdit and item.textEdit.newText or item.insertText or item.label
end

-- Hover contents in any of the protocol's three forms, as one text.
local function hover_text(result)
  H.check(result and result.contents, 'no hover')
  return table.concat(vim.lsp.util.convert_input_to_markdown_lines(result.contents), '\n')
end

local function output()
  return H.read_file('../quest.erm')
end

local function wait_message(what)
  H.wait(what .. ' reported by window/showMessage', function() return #H.messages > 0 end)
  H.equal(1, #H.messages, 'messages')
  return H.messages[1]
end

local function check_compiled(message)
  H.check(message.type ~= vim.lsp.protocol.MessageType.Error, 'compile failed: %s', message.message)
  H.check(message.message:find('quest.erm', 1, true), 'the message names no output: %q', message.message)
  H.check(output() == H.read_file(expected_output), 'mod/quest.erm is not the translation of the pair')
end

local cases = {}

function cases.DiagnosticInScript()
  local txt, erm = pair()
  H.set_line(erm, 7, '!!IF:M^Нет: %$NOPE$^;')
  local diagnostic = wait_for_diagnostic(erm, 'in quest.erm')
  check_error(diagnostic, 7, 'Переменной $NOPE$ не существует!')
  check_covers(diagnostic, erm, '$NOPE$')
  H.equal({}, vim.diagnostic.get(txt), 'diagnostics in quest.txt')
  H.set_line(erm, 7, '')
  wait_cleared(erm, 'quest.erm')
end

function cases.DiagnosticInDeclarations()
  local txt, erm = pair()
  H.set_line(txt, 3, 'STAGE = v1x1')
  local diagnostic = wait_for_diagnostic(txt, 'in quest.txt')
  check_error(diagnostic, 3, 'Некорректное значение переменной $STAGE$ !')
  H.equal({}, vim.diagnostic.get(erm), 'diagnostics in quest.erm')
  H.set_line(txt, 3, 'STAGE = v101')
  wait_cleared(txt, 'quest.txt')
  -- A change to the declarations checks the script again: each use of the
  -- name that went is an error of its own.
  H.set_line(txt, 2, 'GOLDEN = v100')
  local shown
  diagnostic, shown = wait_for_diagnostic(erm, 'in quest.erm after GOLD left quest.txt', 2)
  check_error(diagnostic, 3, 'Переменной $GOLD$ не существует!')
  check_covers(diagnostic, erm, '$GOLD$')
  check_error(shown[2], 6, 'Переменной $GOLD$ не существует!')
end

function cases.Completion()
  local _, erm = pair()
  -- Typed in the scope of ~PAID: the declared variables and the live local.
  H.set_line(erm, 7, '!!VR$')
  local items = items_of(H.request(erm, 'textDocument/completion', H.position(erm, 7, '$', 1)))
  H.check(items.GOLD and items.PAID and items.STAGE, 'variables offered: %s', vim.inspect(vim.tbl_keys(items)))
  H.check(not items.HERO, 'the constant HERO offered after $')
  H.equal('v100', items.GOLD.detail, 'detail of GOLD')
  H.equal('v130', items.PAID.detail, 'detail of PAID')
  H.equal('GOLD$', inserted(items.GOLD), 'text inserted for GOLD')
  -- After ( the constants, with their text.
  H.set_line(erm, 7, '!!IF:M^(')
  items = items_of(H.request(erm, 'textDocument/completion', H.position(erm, 7, '(', 1)))
  H.check(items.HERO and not items.GOLD, 'constants offered: %s', vim.inspect(vim.tbl_keys(items)))
  H.check(items.HERO.detail:find('Сэр Гавейн', 1, true), 'detail of HERO: %q', items.HERO.detail)
  H.equal('HERO)', inserted(items.HERO), 'text inserted for HERO')
end

function cases.Hover()
  local _, erm = pair()
  local text = hover_text(H.request(erm, 'textDocument/hover', H.position(erm, 4, 'STAGE', 2)))
  H.check(text:find('v103', 1, true), 'hover on $STAGE[2]$ says %q', text)
  text = hover_text(H.request(erm, 'textDocument/hover', H.position(erm, 9, 'HERO', 1)))
  H.check(text:find('Сэр Гавейн', 1, true), 'hover on (HERO) says %q', text)
end

function cases.Definition()
  local txt, erm = pair()
  -- Neovim's own jump: into the .txt buffer already open, not a second one.
  H.cursor(erm, 6, 'GOLD', 1)
  vim.lsp.buf.definition()
  H.wait('the jump to quest.txt', function() return vim.api.nvim_get_current_buf() == txt end)
  H.equal({ 3, 0 }, vim.api.nvim_win_get_cursor(0), 'cursor on GOLD = v100')
  -- A local: the ~ declaration of its own scope.
  for _, jump in ipairs({ { from = 6, to = 5 }, { from = 11, to = 10 } }) do
    H.cursor(erm, jump.from, 'PAID', 1)
    vim.lsp.buf.definition()
    H.wait(string.format('the jump from row %d to row %d', jump.from, jump.to), function()
      return vim.api.nvim_win_get_cursor(0)[1] == jump.to + 1
    end)
  end
end

function cases.Rename()
  local txt, erm = pair()
  local txt_lines, erm_lines = H.lines(txt), H.lines(erm)
  H.cursor(erm, 3, 'GOLD', 1)
  vim.lsp.buf.rename('TREASURE')
  H.wait('the rename in quest.txt', function() return H.lines(txt)[3] == 'TREASURE = v100' end)
  txt_lines[3] = 'TREASURE = v100'
  erm_lines = vim.tbl_map(function(line) return (line:gsub('%$GOLD%$', '$TREASURE$')) end, erm_lines)
  H.equal(txt_lines, H.lines(txt), 'quest.txt after the rename')
  H.equal(erm_lines, H.lines(erm), 'quest.erm after the rename')
  -- A local within its scope only: the second ~PAID stays.
  H.cursor(erm, 6, 'PAID', 1)
  vim.lsp.buf.rename('COST')
  H.wait('the rename of the local', function() return H.lines(erm)[6] == '~COST = v130' end)
  erm_lines[6], erm_lines[7] = '~COST = v130', '!!VR$COST$:S$TREASURE$;'
  H.equal(erm_lines, H.lines(erm), 'quest.erm after the rename of the local')
  -- A name the compiler would refuse: an error, and nothing changes.
  local params = H.position(erm, 3, 'TREASURE', 1)
  params.newName = 'STAGE'
  local result, failure = H.request(erm, 'textDocument/rename', params)
  H.check(failure and not result, 'renaming TREASURE to STAGE gave %s', vim.inspect(result))
  H.equal(txt_lines, H.lines(txt), 'quest.txt after the refused rename')
  H.equal(erm_lines, H.lines(erm), 'quest.erm after the refused rename')
end

function cases.Compile()
  local txt, erm = pair()
  H.check(not output(), 'mod/quest.erm is there before the compile')
  -- Either file names the pair; this is the .txt, from the script's buffer.
  vim.api.nvim_set_current_buf(erm)
  vim.lsp.buf.execute_command({ command = 'varnel.compile', arguments = { vim.uri_from_bufnr(txt) } })
  check_compiled(wait_message('the compile'))
end

function cases.CompileFailure()
  local _, erm = pair()
  H.set_line(erm, 7, '!!VR$NOPE$:S1;')
  vim.cmd('write')
  vim.lsp.buf.execute_command({ command = 'varnel.compile', arguments = { vim.uri_from_bufnr(erm) } })
  local message = wait_message('the failed compile')
  H.equal(vim.lsp.protocol.MessageType.Error, message.type, 'message type')
  H.check(message.message:find('Переменной $NOPE$ не существует!', 1, true), 'message %q', message.message)
  H.check(not output(), 'a failed compile wrote mod/quest.erm')
end

function cases.CompileOnSave()
  local _, erm = pair({ compileOnSave = true })
  local source = H.read_file('quest.erm')
  vim.api.nvim_set_current_buf(erm)
  vim.cmd('write')
  check_compiled(wait_message('the compile on save'))
  -- Neovim wrote the script back as it read it: Windows-1251, CR LF.
  H.check(H.read_file('quest.erm') == source, 'saving changed the bytes of quest.erm')
end

function cases.CompileOnSaveFromConfiguration()
  local _, erm = pair()
  H.client.notify('workspace/didChangeConfiguration', { settings = { varnel = { compileOnSave = true } } })
  vim.api.nvim_set_current_buf(erm)
  vim.cmd('write')
  check_compiled(wait_message('the compile on save'))
end

-- The lines editors/neovim gives to authors: plain :edit, Varnel_LS from PATH.
-- The server's window/showMessage is recorded in H.messages, its texts kept.
-- settings: { name = value } for the settings at the file's top, as an
-- author sets them there.
local function shipped(settings)
  vim.env.PATH = vim.fn.fnamemodify(H.server, ':h') .. ':' .. vim.env.PATH
  H.messages = {}
  local show = vim.lsp.handlers['window/showMessage']
  vim.lsp.handlers['window/showMessage'] = function(err, result, ctx, config)
    table.insert(H.messages, result)
    return show(err, result, ctx, config)
  end
  local file = H.source_dir .. '/editors/neovim/varnel.lua'
  if settings then
    local text = H.read_file(file)
    for name, value in pairs(settings) do
      local count
      text, count = text:gsub('\nlocal ' .. name .. ' = [^\n]*', '\nlocal ' .. name .. ' = ' .. value, 1)
      H.check(count == 1, 'no setting %s at the top of varnel.lua', name)
    end
    file = vim.fn.tempname() .. '.lua'
    local copy = assert(io.open(file, 'wb'))
    copy:write(text)
    copy:close()
  end
  vim.cmd('luafile ' .. vim.fn.fnameescape(file))
  vim.cmd('edit quest.txt')
  local txt = vim.api.nvim_get_current_buf()
  vim.cmd('edit quest.erm')
  local erm = vim.api.nvim_get_current_buf()
  H.wait('Varnel_LS to attach to both files', function()
    return vim.tbl_count(vim.lsp.buf_get_clients(txt)) == 1 and vim.tbl_count(vim.lsp.buf_get_clients(erm)) == 1
  end)
  H.client = vim.lsp.buf_get_clients(erm)[next(vim.lsp.buf_get_clients(erm))]
  H.check(vim.lsp.buf_get_clients(txt)[H.client.id], 'two clients for the pair')
  H.wait('the server to answer initialize', function() return H.client.initialized end)
  return txt, erm
end

-- Keys typed in normal mode, mappings applied, as the author types them.
local function press(keys)
  vim.api.nvim_feedkeys(vim.api.nvim_replace_termcodes(keys, true, false, true), 'mx', false)
end

-- The text of every floating window, such as the hover's.
local function floating_text()
  local texts = {}
  for _, window in ipairs(vim.api.nvim_list_wins()) do
    if vim.api.nvim_win_get_config(window).relative ~= '' then
      table.insert(texts, table.concat(H.lines(vim.api.nvim_win_get_buf(window)), '\n'))
    end
  end
  return table.concat(texts, '\n')
end

function cases.ShippedConfiguration()
  local txt, erm = shipped()
  for _, buffer in ipairs({ txt, erm }) do
    H.equal('cp1251', vim.bo[buffer].fileencoding, 'encoding of ' .. vim.api.nvim_buf_get_name(buffer))
    H.equal('dos', vim.bo[buffer].fileformat, 'line ends of ' .. vim.api.nvim_buf_get_name(buffer))
  end
  H.equal('erm', vim.bo[erm].filetype, 'file type of quest.erm')
  H.equal('Сэр Гавейн', H.lines(txt)[2]:match("'(.*)'"), 'the constant as read')
  H.set_line(erm, 7, '!!VR$NOPE$:S1;')
  check_error(wait_for_diagnostic(erm, 'in quest.erm'), 7, 'Переменной $NOPE$ не существует!')
end

-- Neovim's own LSP keys in both buffers of the pair, the second attached to
-- the running client, and completion through omnifunc.
function cases.ShippedKeys()
  local txt, erm = shipped()
  for _, buffer in ipairs({ txt, erm }) do
    H.equal('v:lua.vim.lsp.omnifunc', vim.bo[buffer].omnifunc, 'omnifunc of ' .. vim.api.nvim_buf_get_name(buffer))
  end
  -- The prompts answer themselves: the first quick fix, the new name.
  vim.ui.select = function(items, _, choose) choose(items[1], 1) end
  vim.ui.input = function(_, confirm) confirm('TREASURE') end
  local gold_uses = { ['quest.txt'] = { 3 }, ['quest.erm'] = { 4, 7 } } -- 1-based rows
  local steps = {
    { keys = 'K', buffer = erm, row = 4, at = 'STAGE', what = 'the hover of $STAGE[2]$',
      done = function() return floating_text():find('v103', 1, true) end },
    { keys = 'K', buffer = txt, row = 1, at = 'HERO', what = 'the hover of (HERO) in quest.txt',
      done = function() return floating_text():find('Сэр Гавейн', 1, true) end },
    { keys = 'gd', buffer = erm, row = 6, at = 'GOLD', what = 'the jump to GOLD = v100',
      done = function()
        return vim.api.nvim_get_current_buf() == txt and vim.deep_equal(vim.api.nvim_win_get_cursor(0), { 3, 0 })
      end },
    { keys = 'gr', buffer = erm, row = 3, at = 'GOLD', what = 'every use of GOLD in the quickfix list',
      done = function()
        local found = {}
        for _, item in ipairs(vim.fn.getqflist()) do
          local name = vim.fn.fnamemodify(vim.api.nvim_buf_get_name(item.bufnr), ':t')
          found[name] = found[name] or {}
          table.insert(found[name], item.lnum)
        end
        return vim.deep_equal(gold_uses, found)
      end,
      after = function() vim.cmd('cclose') end },
    { before = function() H.set_line(erm, 7, '!!VR$NOPE$:S1;') wait_for_diagnostic(erm, 'in quest.erm') end,
      keys = ']d', buffer = erm, row = 0, at = 'ZVSE', what = ']d to the message on row 7',
      done = function() return vim.api.nvim_win_get_cursor(0)[1] == 8 end },
    { keys = '[d', buffer = erm, row = 11, at = '!!VR', what = '[d back to it',
      done = function() return vim.api.nvim_win_get_cursor(0)[1] == 8 end },
    { keys = '<leader>ca', buffer = erm, row = 7, at = 'NOPE', what = 'the quick fix declaring NOPE',
      done = function()
        return vim.tbl_contains(vim.tbl_map(function(line) return line:match('^NOPE = v%d+$') ~= nil end, H.lines(txt)), true)
      end },
    { keys = '<leader>rn', buffer = erm, row = 3, at = 'GOLD', what = 'the rename of GOLD in both files',
      done = function() return H.lines(txt)[3] == 'TREASURE = v100' and H.lines(erm)[4] == '!!VR$TREASURE$:S1000;' end },
  }
  for _, step in ipairs(steps) do
    if step.before then step.before() end
    H.cursor(step.buffer, step.row, step.at)
    press(step.keys)
    H.wait(step.what .. ' after ' .. step.keys, step.done)
    if step.after then step.after() end
  end
end

-- A pair's .txt is a declaration file with colours of its own; a .txt
-- without its .erm is plain text, and no key of the server is set there.
function cases.ShippedDeclarationFileType()
  vim.cmd('syntax on')
  local file = io.open('notes.txt', 'wb')
  file:write('; notes\r\nGOLD = v1\r\n')
  file:close()
  local txt = shipped()
  H.equal('varnel-declarations', vim.bo[txt].filetype, 'file type of quest.txt')
  H.set_line(txt, 3, "STAGE[4] = v101 ;; стадии; (NOTE) = 'не константа'")
  vim.api.nvim_buf_set_lines(txt, -1, -1, true, { "(LONG) = 'две", "строки'" })
  local groups = { -- 0-based row, text, syntax group
    { 0, ';', 'varnelComment' },
    { 1, 'HERO', 'varnelConstant' },
    { 1, 'Гавейн', 'varnelText' },
    { 2, 'GOLD', 'varnelVariable' },
    { 2, 'v100', 'varnelRegister' },
    { 3, 'STAGE', 'varnelVariable' },
    { 3, '[4]', 'varnelCount' },
    { 3, 'v101', 'varnelRegister' },
    { 3, 'NOTE', 'varnelComment' },
    { 4, 'LONG', 'varnelConstant' },
    { 5, 'строки', 'varnelText' },
  }
  vim.api.nvim_set_current_buf(txt)
  for _, case in ipairs(groups) do
    local row, text, group = unpack(case)
    local column = H.column(txt, row, text) + 1
    H.equal(group, vim.fn.synIDattr(vim.fn.synID(row + 1, column, 1), 'name'), string.format('colour of %q on row %d', text, row))
  end
  vim.cmd('edit notes.txt')
  H.check(vim.bo.filetype ~= 'varnel-declarations', 'notes.txt, with no notes.erm, is a declaration file')
  H.equal({}, vim.lsp.buf_get_clients(0), 'clients of notes.txt')
  H.equal('', vim.fn.maparg('gd', 'n'), 'gd in notes.txt')
end

-- :VarnelCompile compiles what the buffers show, unsaved edits of both
-- files included, even those typed a moment before; outside a pair it says so.
function cases.ShippedCompileShowsTheBuffers()
  local txt, erm = shipped()
  local on_disk = H.read_file('quest.erm')
  H.set_line(txt, 3, 'STAGE = v201')
  vim.api.nvim_set_current_buf(erm)
  H.set_line(erm, 3, '!!VR$GOLD$:S5;')
  vim.cmd('VarnelCompile')
  local message = wait_message('the compile')
  H.check(message.type ~= vim.lsp.protocol.MessageType.Error, 'compile failed: %s', message.message)
  local compiled = output() or ''
  H.check(compiled:find('!!VRv100:S5;', 1, true), 'the script as on disk was compiled: %q', compiled)
  H.check(compiled:find('%v203^', 1, true), 'the declarations as on disk were compiled: %q', compiled)
  H.equal(on_disk, H.read_file('quest.erm'), 'quest.erm on disk')
  H.check(vim.bo[erm].modified and vim.bo[txt].modified, 'the buffers were saved')

  local notices = {}
  vim.notify = function(text, level) table.insert(notices, { text = text, level = level }) end
  vim.cmd('enew')
  vim.cmd('VarnelCompile')
  H.equal(1, #notices, 'notices outside a pair')
  H.equal(vim.log.levels.WARN, notices[1].level, 'level of the notice')
  H.check(notices[1].text:find('не из пары', 1, true), 'the notice says %q', notices[1].text)
  H.equal(1, #H.messages, 'messages of the server')
end

-- The mod's every pair below the working directory, as Varnel_Mod build
-- compiles them: the summary, then nothing to do on a second run.
function cases.ShippedCompileAll()
  shipped()
  vim.cmd('VarnelCompileAll')
  local message = wait_message('the compile of every pair')
  H.equal('1 пара: 1 собрано, 0 с ошибкой, 0 без изменений', message.message, 'the summary')
  H.check(output() == H.read_file(expected_output), 'mod/quest.erm is not the translation of the pair')
  H.messages = {}
  vim.cmd('VarnelCompileAll')
  H.equal('1 пара: 0 собрано, 0 с ошибкой, 1 без изменений', wait_message('the second compile').message,
    'the summary of the second compile')
end

-- :VarnelWhere from a place of the output, as the game names it, to the
-- script: the cursor on the reference its bytes came from, in the letters
-- of the buffer; a place past the end is the server's message.
function cases.ShippedWhere()
  local txt = shipped()
  vim.cmd('VarnelCompileAll')
  wait_message('the compile of every pair')
  vim.api.nvim_set_current_buf(txt)
  vim.cmd('VarnelWhere quest.erm:5:17')
  H.wait('quest.erm at line 5', function()
    return vim.fn.expand('%:t') == 'quest.erm' and vim.api.nvim_win_get_cursor(0)[1] == 5
  end)
  H.equal(22, vim.api.nvim_win_get_cursor(0)[2], 'the column of $STAGE[2]$ after six Russian letters')
  H.messages = {}
  vim.cmd('VarnelWhere quest.erm:99:1')
  local message = wait_message('no such place')
  H.check(message.message:find('нет строки 99', 1, true), 'the message says %q', message.message)
end

-- The register hints of the shipped configuration, as virtual text: none
-- unless the setting asks; then after what each reference of the script
-- becomes, at the line's end in Neovim 0.7, kept current when either file
-- changes.
local function hint_lines(buffer)
  local namespace = vim.api.nvim_get_namespaces().varnel_hints
  local lines = {}
  for _, mark in ipairs(namespace and vim.api.nvim_buf_get_extmarks(buffer, namespace, 0, -1, { details = true }) or {}) do
    local text = lines[mark[2]] or ''
    for _, chunk in ipairs(mark[4].virt_text or {}) do text = text .. chunk[1] end
    lines[mark[2]] = text
  end
  return lines
end

local function wait_hints(buffer, what, expected)
  local ok = vim.wait(H.wait_ms, function() return vim.deep_equal(expected, hint_lines(buffer)) end, 20)
  if not ok then H.equal(expected, hint_lines(buffer), 'the hints ' .. what) end
end

function cases.ShippedRegisterHintsAreOffByDefault()
  local _, erm = shipped()
  H.set_line(erm, 7, '!!VR$NOPE$:S1;')
  wait_for_diagnostic(erm, 'in quest.erm')
  H.equal({}, hint_lines(erm), 'the hints with the setting off')
end

function cases.ShippedRegisterHints()
  local txt, erm = shipped({ register_hints = 'true' })
  local hints = { -- 0-based rows of quest.erm
    [1] = '(HERO) → Сэр Гавейн',
    [3] = '$GOLD$ → v100',
    [4] = '$STAGE[2]$ → v103', -- after six Russian letters: columns in bytes, not in letters
    [6] = '$PAID$ → v130, $GOLD$ → v100',
    [9] = '(HERO) → Сэр Гавейн',
    [11] = '$PAID$ → v140',
  }
  wait_hints(erm, 'of the pair as read', hints)
  H.equal({}, hint_lines(txt), 'the hints in quest.txt')
  -- The declarations edited: what the script's references become changes.
  H.set_line(txt, 2, 'GOLD = v150')
  hints[3], hints[6] = '$GOLD$ → v150', '$PAID$ → v130, $GOLD$ → v150'
  wait_hints(erm, 'after GOLD moved to v150 in quest.txt', hints)
  -- The script edited: a new reference gets its hint, a removed one loses it.
  H.set_line(erm, 7, '!!VR$STAGE$:S$GOLD$;')
  H.set_line(erm, 11, '!!VR$NOPE$:S0;')
  hints[7], hints[11] = '$STAGE$ → v101, $GOLD$ → v150', nil
  wait_hints(erm, 'after the script changed', hints)
end

-- A second pair beside quest whose HP holds quest's v100: the ledger's
-- warning on GOLD in quest.txt, the fix for a misspelt name, and hero.txt
-- changed outside the editor, noticed at the next edit of quest.
local function write_file(path, bytes)
  local file = assert(io.open(path, 'wb'))
  file:write(bytes)
  file:close()
end

local function warnings(buffer)
  return vim.diagnostic.get(buffer, { severity = vim.diagnostic.severity.WARN })
end

function cases.ShippedWorkspaceLedger()
  write_file('hero.txt', 'HP = v100\r\n')
  write_file('hero.erm', '!!VR$HP$:S1;\r\n')
  local txt, erm = shipped()
  H.wait('the ledger warning on GOLD', function() return #warnings(txt) > 0 end)
  local warning = warnings(txt)[1]
  H.equal(2, warning.lnum, 'the line of the warning')
  H.check(warning.message:find('v100 также занят: HP в', 1, true), 'the warning says %q', warning.message)
  H.check(warning.message:find('hero.txt, строка 1', 1, true), 'the warning says %q', warning.message)

  H.set_line(erm, 3, '!!VR$GLOD$:S1000;')
  H.wait('the error on GLOD', function()
    return #vim.diagnostic.get(erm, { severity = vim.diagnostic.severity.ERROR }) > 0
  end)
  local at = H.position(erm, 3, 'GLOD')
  local actions = H.request(erm, 'textDocument/codeAction',
    { textDocument = at.textDocument, range = { start = at.position, ['end'] = at.position },
      context = { diagnostics = {} } })
  H.check(actions and #actions > 0, 'no quick fix for GLOD')
  H.equal('Заменить на GOLD', actions[1].title, 'the first fix')
  H.equal(true, actions[1].isPreferred, 'the first fix preferred')

  write_file('hero.txt', 'HP = v105\r\n')
  vim.fn.system({ 'touch', '-d', '@' .. (os.time() + 10), 'hero.txt' })
  H.set_line(erm, 3, '!!VR$GOLD$:S1000;')
  H.wait('the warning to go with hero.txt on v105', function() return #warnings(txt) == 0 end)
end

-- Two more scripts beside quest on its v100: hero's HP and a raw use in a
-- plain script. The names of every pair by <leader>ws, the register's every
-- use by gr on GOLD, both in the quickfix list.
local function quickfix_places()
  local found = {}
  for _, item in ipairs(vim.fn.getqflist()) do
    table.insert(found, vim.fn.fnamemodify(vim.fn.bufname(item.bufnr), ':t') .. ':' .. item.lnum .. ':' .. item.col)
  end
  table.sort(found)
  return found
end

function cases.ShippedWorkspaceSymbolsAndReferences()
  write_file('hero.txt', '; hero\r\nHP = v100\r\n')
  write_file('hero.erm', '!!VR$HP$:S1;\r\n')
  write_file('old.erm', '; an old script\r\n!!VRv5:S1; !!VRv100:S5;\r\n')
  local txt, erm = shipped()
  vim.fn.setqflist({})
  H.cursor(erm, 3, 'GOLD')
  press('<leader>wshp<CR>') -- the query typed at Neovim's prompt
  H.wait('HP of hero.txt in the quickfix list', function()
    return vim.deep_equal({ 'hero.txt:2:1' }, quickfix_places())
  end)
  vim.cmd('cclose')
  vim.fn.setqflist({})
  H.cursor(txt, 2, 'GOLD')
  press('gr')
  local expected = { 'hero.erm:1:6', 'hero.txt:2:1', 'old.erm:2:16', 'quest.erm:4:6', 'quest.erm:7:14',
                     'quest.txt:3:1' }
  H.wait('every use of v100 in the quickfix list', function() return vim.deep_equal(expected, quickfix_places()) end)
end

-- The pairs of the workspace that are not open say what is wrong with them
-- too, and quest.txt edited outside the editor while closed: Neovim 0.7
-- tells the server of no file events, so it is seen at the next edit of
-- quest.erm.
function cases.ShippedWorkspaceOnDisk()
  write_file('hero.txt', 'HP = v200\r\n')
  write_file('hero.erm', '!!VR$HP$:S1;\r\n!!VR$HPX$:S1;\r\n')
  local txt, erm = shipped()
  local hero = vim.uri_to_bufnr(vim.uri_from_fname(vim.fn.getcwd() .. '/hero.erm'))
  H.wait('the error in hero.erm, which is not open', function() return #vim.diagnostic.get(hero) > 0 end)
  local found = vim.diagnostic.get(hero)[1]
  H.equal(1, found.lnum, 'the line of the error in hero.erm')
  H.equal('Переменной $HPX$ не существует!', found.message, 'the error in hero.erm')

  vim.cmd('bwipeout ' .. txt)
  local declarations = H.read_file('quest.txt'):gsub('GOLD = v100', 'GOLDEN = v100')
  write_file('quest.txt', declarations)
  vim.fn.system({ 'touch', '-d', '@' .. (os.time() + 10), 'quest.txt' })
  H.set_line(erm, 7, '; an edit')
  H.wait('the errors on GOLD, gone from quest.txt on disk', function()
    return #vim.diagnostic.get(erm, { severity = vim.diagnostic.severity.ERROR }) == 2
  end)
  H.equal('Переменной $GOLD$ не существует!',
    vim.diagnostic.get(erm, { severity = vim.diagnostic.severity.ERROR })[1].message, 'the error in quest.erm')
end

-- The game beside the mod: its folder found above the script's (Mods and
-- Data in it), its log watched. The record the game appends while the editor
-- runs lands where the failing bytes came from, source "игра"; the one the
-- log held before does not; :VarnelClearGameErrors takes it away.
local function game_record(error, location)
  return '>> ErmEngine: ReportErmError\r\n   Error: ' .. vim.fn.iconv(error, 'utf-8', 'cp1251')
    .. '\r\n   Location: ' .. location .. '\r\n   Context:\r\n   \r\n   !!IF:M^...^;\r\n\r\n'
end

local function game_errors(buffer)
  return vim.tbl_filter(function(d) return d.source == 'игра' end, vim.diagnostic.get(buffer))
end

function cases.ShippedGameLog()
  local game = vim.fn.fnamemodify(vim.fn.getcwd(), ':h:h')
  for _, folder in ipairs({ 'Mods', 'Data', 'Debug/Era' }) do vim.fn.mkdir(game .. '/' .. folder, 'p') end
  local log = game .. '/Debug/Era/log.txt'
  write_file(log, game_record('Старая ошибка', 'quest.erm:1:1'))
  local _, erm = shipped()
  vim.cmd('VarnelCompileAll')
  wait_message('the compile of every pair')
  local file = assert(io.open(log, 'ab'))
  file:write(game_record('Неверный индекс', 'quest.erm:5:17'))
  file:close()
  local appended = vim.loop.hrtime()
  H.wait('the error from the game on quest.erm', function() return #game_errors(erm) > 0 end)
  io.stdout:write(string.format('the record reached the editor in %.0f ms\n', (vim.loop.hrtime() - appended) / 1e6))
  local errors = game_errors(erm)
  H.equal(1, #errors, 'errors from the game')
  H.equal({ 4, 22, vim.diagnostic.severity.ERROR }, { errors[1].lnum, errors[1].col, errors[1].severity },
    'the line, the column of $STAGE[2]$ after six Russian letters, the severity')
  H.check(errors[1].message:find('^Неверный индекс %(в игре, %d%d:%d%d:%d%d%)$'), 'the message says %q',
    errors[1].message)
  vim.cmd('VarnelClearGameErrors')
  H.wait('the errors from the game to go', function() return #game_errors(erm) == 0 end)
end

return function(harness)
  H = harness
  return cases
end
