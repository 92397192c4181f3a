-- Drives the built Varnel_LS from a real Neovim (0.7, headless): runs the one
-- case of cases.lua named by VARNEL_CASE in the pair's folder, then quits
-- with status 0 when it held and 1 when it failed. Every wait has a deadline,
-- so a silent or dead server fails the case instead of hanging it.
local H = {}

local here = vim.fn.fnamemodify(debug.getinfo(1, 'S').source:sub(2), ':h')
local server = os.getenv('VARNEL_LS')
local case_name = os.getenv('VARNEL_CASE')

H.wait_ms = 10000
H.server = server
H.source_dir = vim.fn.fnamemodify(here, ':h:h')

function H.fail(format, ...)
  error(string.format(format, ...), 0)
end

function H.check(condition, format, ...)
  if not condition then H.fail(format, ...) end
end

function H.equal(expected, actual, what)
  if not vim.deep_equal(expected, actual) then
    H.fail('%s: expected %s, got %s', what, vim.inspect(expected), vim.inspect(actual))
  end
end

-- Waits until predicate() is true; vim.wait runs the event loop meanwhile,
-- so the server's messages are handled.
function H.wait(what, predicate)
  if not vim.wait(H.wait_ms, predicate, 20) then
    local exit = H.exit and string.format(' (the server ended: code %s, signal %s)', H.exit.code, H.exit.signal) or ''
    H.fail('timed out waiting for %s%s', what, exit)
  end
end

-- A file of the pair as a modder's setup opens it: Windows-1251, CR LF.
function H.open(name)
  vim.cmd('edit ++enc=cp1251 ++ff=dos ' .. vim.fn.fnameescape(name))
  return vim.api.nvim_get_current_buf()
end

-- Starts the server with these initializationOptions and attaches buffers.
function H.start(options, buffers)
  H.messages = {}
  local id = vim.lsp.start_client({
    name = 'Varnel_LS',
    cmd = { server },
    root_dir = vim.fn.getcwd(),
    init_options = options,
    flags = { debounce_text_changes = 0 },
    handlers = {
      ['window/showMessage'] = function(_, result) table.insert(H.messages, result) end,
    },
    on_exit = function(code, signal) H.exit = { code = code, signal = signal } end,
  })
  H.check(id, 'vim.lsp.start_client refused to start %s', server)
  H.client = vim.lsp.get_client_by_id(id)
  for _, buffer in ipairs(buffers) do vim.lsp.buf_attach_client(buffer, id) end
  H.wait('the server to answer initialize', function() return H.client.initialized end)
  return H.client
end

function H.lines(buffer)
  return vim.api.nvim_buf_get_lines(buffer, 0, -1, true)
end

function H.set_line(buffer, row, text)
  vim.api.nvim_buf_set_lines(buffer, row, row + 1, true, { text })
end

-- The byte column in the buffer where needle starts on row (0-based), plus offset.
function H.column(buffer, row, needle, offset)
  local line = H.lines(buffer)[row + 1]
  local at = line:find(needle, 1, true)
  H.check(at, 'no %q on line %d: %q', needle, row, line)
  return at - 1 + (offset or 0)
end

-- The protocol's position there (UTF-16 code units, which Neovim 0.7 speaks).
function H.position(buffer, row, needle, offset)
  local line = H.lines(buffer)[row + 1]
  local column = H.column(buffer, row, needle, offset)
  return {
    textDocument = { uri = vim.uri_from_bufnr(buffer) },
    position = { line = row, character = vim.str_utfindex(line, column) },
  }
end

-- Puts the cursor of the current window there, showing that buffer.
function H.cursor(buffer, row, needle, offset)
  vim.api.nvim_set_current_buf(buffer)
  vim.api.nvim_win_set_cursor(0, { row + 1, H.column(buffer, row, needle, offset) })
end

-- One request and its answer: result, error.
function H.request(buffer, method, params)
  H.check(H.client.supports_method(method), 'Varnel_LS does not offer %s', method)
  local answers, failure = vim.lsp.buf_request_sync(buffer, method, params, H.wait_ms)
  H.check(answers, '%s got no answer: %s', method, tostring(failure))
  local answer = answers[H.client.id]
  H.check(answer, '%s got no answer from Varnel_LS', method)
  return answer.result, answer.error
end

function H.read_file(path)
  local file = io.open(path, 'rb')
  if not file then return nil end
  local bytes = file:read('*a')
  file:close()
  return bytes
end

local cases = dofile(here .. '/cases.lua')(H)
local case = cases[case_name or '']
local ok, failure
if not server or server == '' then
  ok, failure = false, 'VARNEL_LS names no server'
elseif not case then
  ok, failure = false, string.format('no case %q in cases.lua', tostring(case_name))
else
  ok, failure = xpcall(function() case(H) end, debug.traceback)
end
if _G.T then _G.T("end of case") end
if ok then
  io.stdout:write(case_name .. ': passed\n')
  vim.cmd('qall!')
else
  io.stderr:write(case_name .. ': ' .. tostring(failure) .. '\n')
  vim.cmd('cquit 1')
end
