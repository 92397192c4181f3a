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

local function wait_for_diagnostic(buffer, what)
  H.wait('a diagnostic ' .. what, function() return #vim.diagnostic.get(buffer) > 0 end)
  local shown = vim.diagnostic.get(buffer)
  H.equal(1, #shown, 'diagnostics ' .. what)
  return shown[1]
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
  -- A change to the declarations checks the script again.
  H.set_line(txt, 2, 'GOLDEN = v100')
  diagnostic = wait_for_diagnostic(erm, 'in quest.erm after GOLD left quest.txt')
  check_error(diagnostic, 3, 'Переменной $GOLD$ не существует!')
  check_covers(diagnostic, erm, '$GOLD$')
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
function cases.ShippedConfiguration()
  vim.env.PATH = vim.fn.fnamemodify(H.server, ':h') .. ':' .. vim.env.PATH
  vim.cmd('luafile ' .. vim.fn.fnameescape(H.source_dir .. '/editors/neovim/varnel.lua'))
  vim.cmd('edit quest.txt')
  local txt = vim.api.nvim_get_current_buf()
  vim.cmd('edit quest.erm')
  local erm = vim.api.nvim_get_current_buf()
  for _, buffer in ipairs({ txt, erm }) do
    H.equal('cp1251', vim.bo[buffer].fileencoding, 'encoding of ' .. vim.api.nvim_buf_get_name(buffer))
    H.equal('dos', vim.bo[buffer].fileformat, 'line ends of ' .. vim.api.nvim_buf_get_name(buffer))
  end
  H.equal('erm', vim.bo[erm].filetype, 'file type of quest.erm')
  H.equal('Сэр Гавейн', H.lines(txt)[2]:match("'(.*)'"), 'the constant as read')
  H.wait('Varnel_LS to attach to both files', function()
    return vim.tbl_count(vim.lsp.buf_get_clients(txt)) == 1 and vim.tbl_count(vim.lsp.buf_get_clients(erm)) == 1
  end)
  H.client = vim.lsp.buf_get_clients(erm)[next(vim.lsp.buf_get_clients(erm))]
  H.check(vim.lsp.buf_get_clients(txt)[H.client.id], 'two clients for the pair')
  H.set_line(erm, 7, '!!VR$NOPE$:S1;')
  check_error(wait_for_diagnostic(erm, 'in quest.erm'), 7, 'Переменной $NOPE$ не существует!')
end

return function(harness)
  H = harness
  return cases
end
