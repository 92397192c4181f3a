// A script author's session in a real VS Code (code-server's web client in
// Chromium), with the built extension and Varnel_LS: each test goes on from
// where the one before left the window, and leaves its screenshot in
// VARNEL_ARTEFACTS. The pair (pair/src, Windows-1251, CR LF) lies in mod/src,
// the opened folder; its lines, counted from 1 as VS Code shows them:
//   quest.txt  1 ; comment   2 (HERO) = 'Сэр Гавейн'   3 GOLD = v100   4 STAGE = v101
//   quest.erm  1 ZVSE   2 ; Герой: (HERO)   3 !?PI;   4 !!VR$GOLD$:S1000;
//              5 !!IF:M^Стадия: %$STAGE$^;   6 !!VR$REWARD$:S$GOLD$;  (REWARD undeclared)
// Beside it a second pair, never opened, whose HP holds quest's v100:
//   hero.txt   1 HP = v100                  hero.erm   1 !!VR$HP$:S1;
'use strict';

const { test, before, after, afterEach } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { chromium } = require('playwright-core');

const { VARNEL_URL: url, VARNEL_MOD: mod, VARNEL_LS: server, VARNEL_ARTEFACTS: artefacts } = process.env;
const src = path.join(mod, 'src');
const txtOnDisk = fs.readFileSync(path.join(src, 'quest.txt'));

let browser;
let page;
let shots = 0;

// Polls until check gives something truthy; fails with what it gave last.
async function until(what, check, timeout = 15000) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    last = await check();
    if (last) return last;
    if (Date.now() > end) assert.fail(`${what}: not within ${timeout / 1000} s (last: ${JSON.stringify(last)})`);
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

const activeEditor = () => page.locator('.editor-group-container.active .editor-instance .monaco-editor').first();
// The editor draws a blank as a no-break space.
const editorText = async () => (await activeEditor().locator('.view-lines').innerText()).replace(/\u00a0/g, ' ');
const statusBar = () => page.locator('.statusbar').innerText();

async function pick(rowText) {
  const row = page.locator('.quick-input-list .monaco-list-row.focused', { hasText: rowText }).first();
  await row.waitFor();
  await page.keyboard.press('Enter');
}

async function open(name) {
  await page.keyboard.press('Control+P');
  await page.keyboard.type(name);
  await pick(name);
  await until(`${name} in front`, async () =>
    (await page.locator('.tab.active').innerText()).includes(name));
  await activeEditor().locator('.view-lines').waitFor();
}

// The command whose title is title, not one that starts with it (the
// palette puts the recently run first).
async function runCommand(title) {
  await page.keyboard.press('F1');
  await page.keyboard.type(title);
  const exact = new RegExp(`^${title.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`);
  await page.locator('.quick-input-list .monaco-list-row')
    .filter({ has: page.locator('.label-name', { hasText: exact }) })
    .first()
    .click();
}

// The cursor to a line and column, counted from 1.
async function goTo(line, column) {
  await page.keyboard.press('Control+G');
  await page.keyboard.type(`${line}:${column}`);
  await page.keyboard.press('Enter');
  await until(`the cursor at ${line}:${column}`, async () => (await statusBar()).includes(`Ln ${line}, Col ${column}`));
}

async function problems() {
  const rows = page.locator('.markers-panel .monaco-list-row');
  return (await rows.allInnerTexts()).map((row) => row.replace(/\s+/g, ' '));
}

// The foreground colour of the first token of the active editor whose text
// is text, once the editor has coloured the file.
async function colourOf(text) {
  const tokens = activeEditor().locator('.view-line span > span');
  return until(`a token ${text}`, async () => {
    const colours = await tokens.evaluateAll(
      (spans, wanted) => spans.filter((span) => span.textContent.trim() === wanted).map((span) => getComputedStyle(span).color),
      text);
    return colours[0];
  });
}

// The Varnel_LS processes started for this mod.
function serverProcesses() {
  const found = [];
  for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      if (fs.readlinkSync(`/proc/${pid}/exe`) === server && fs.readlinkSync(`/proc/${pid}/cwd`) === src) found.push(pid);
    } catch {
      // gone, or not ours to read
    }
  }
  return found;
}

before(async () => {
  // Root has no sandbox of its own for Chromium to use.
  const executablePath = process.env.VARNEL_CHROMIUM || '/usr/bin/chromium';
  browser = await chromium.launch({ executablePath, args: ['--no-sandbox'] });
  page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  await page.goto(`${url}?folder=${encodeURIComponent(src)}`);
  await page.locator('.monaco-workbench .part.editor').waitFor({ timeout: 60000 });
  // The extension is up once the server has said something about the pair.
  await until('the workbench ready', async () => (await page.locator('.explorer-folders-view').count()) > 0, 60000);
});

afterEach(async (t) => {
  shots += 1;
  const name = `${String(shots).padStart(2, '0')}-${t.name.replace(/[^\p{L}\p{N}]+/gu, '-')}.png`;
  if (!page.isClosed()) await page.screenshot({ path: path.join(artefacts, name) });
});

after(async () => {
  await browser?.close();
});

// Every notification shown so far, toasts and those the centre keeps.
async function notifications() {
  const toasts = await page.locator('.notifications-toasts .notification-list-item').allInnerTexts();
  await runCommand('Notifications: Show Notifications');
  const centre = page.locator('.notifications-center .notification-list-item');
  await page.locator('.notifications-center').waitFor();
  const kept = await centre.allInnerTexts();
  await runCommand('Notifications: Hide Notifications');
  return [...toasts, ...kept];
}

test('the declarations open as Windows-1251, in their own language, coloured, with no warning', async () => {
  const opened = Date.now();
  await open('quest.txt');
  await until('the Cyrillic of quest.txt', async () => (await editorText()).includes("(HERO) = 'Сэр Гавейн'"));
  // The warning on a misread file would come within a moment of the open.
  await new Promise((resolve) => setTimeout(resolve, Math.max(0, opened + 2000 - Date.now())));
  const shown = await notifications();
  assert.ok(!shown.some((text) => text.includes('не в кодировке')), shown.join('\n'));
  assert.ok(!(await editorText()).includes('\uFFFD'));
  const status = await statusBar();
  assert.ok(status.includes('Windows 1251'), status);
  assert.ok(status.includes('Varnel Declarations'), status);
  const colours = new Set([await colourOf('GOLD'), await colourOf('v'), await colourOf('100')]);
  assert.equal(colours.size, 3, 'a name, its register kind and its number in one colour');
});

test('the script opens as Windows-1251, coloured', async () => {
  await open('quest.erm');
  await until('the Cyrillic of quest.erm', async () => (await editorText()).includes('Стадия'));
  assert.ok((await statusBar()).includes('Windows 1251'));
  const plain = await activeEditor().locator('.view-lines').evaluate((lines) => getComputedStyle(lines).color);
  const variable = await colourOf('GOLD');
  assert.notEqual(variable, plain, 'a named variable looks like plain text');
  assert.notEqual(variable, await colourOf('VR'), 'a named variable looks like a receiver');
});

test("the server's diagnostic is in Problems, on its line, without the compiler's banner", async () => {
  await page.keyboard.press('Control+Shift+M');
  const rows = await until('the diagnostic in Problems', async () => {
    const shown = await problems();
    return shown.some((row) => row.includes('Переменной $REWARD$ не существует!')) && shown;
  });
  const row = rows.find((shown) => shown.includes('$REWARD$'));
  assert.match(row, /\[Ln 6, Col (5|6)\]/);
  assert.ok(!rows.some((shown) => shown.includes('Ошибка в *.ERM')), rows.join('\n'));
});

test('hover shows what a reference stands for, where it is declared and who else holds it', async () => {
  await open('quest.erm');
  await goTo(4, 7);
  await page.keyboard.press('Control+K');
  await page.keyboard.press('Control+I');
  const hover = await until('the hover', async () => {
    const shown = page.locator('.monaco-hover:visible');
    return (await shown.count()) > 0 && (await shown.first().innerText());
  });
  assert.ok(hover.includes('$GOLD$ → v100'), hover);
  assert.ok(hover.includes('Объявлено: quest.txt, строка 3'), hover);
  // and who else in the mod holds the register
  assert.match(hover, /Также занят: HP в .*hero\.txt, строка 1/);
  await page.keyboard.press('Escape');
});

test('completion after $ offers the declared names and inserts the chosen one', async () => {
  await page.keyboard.press('Control+End');
  await page.keyboard.press('Enter');
  await page.keyboard.type('!!VR$');
  const items = await until('the completion list', async () => {
    const rows = page.locator('.suggest-widget .monaco-list-row');
    const labels = await rows.allInnerTexts();
    return labels.some((label) => label.includes('STAGE')) && labels;
  });
  assert.ok(items.some((label) => label.includes('GOLD')), items.join('\n'));
  await page.keyboard.type('GO');
  await until('the list narrowed to GOLD', async () =>
    (await page.locator('.suggest-widget .monaco-list-row.focused').innerText()).includes('GOLD'));
  await page.keyboard.press('Enter');
  await until('GOLD$ inserted', async () => (await editorText()).includes('!!VR$GOLD$'));
  // Back to the file as it is on disk.
  await until('the edit undone', async () => {
    await page.keyboard.press('Control+Z');
    const lines = (await editorText()).trim().split('\n');
    return lines[lines.length - 1].trim() === '!!VR$REWARD$:S$GOLD$;' && !(await page.locator('.tab.active.dirty').count());
  });
});

test('go to definition opens the declaration in quest.txt', async () => {
  await goTo(4, 7);
  await page.keyboard.press('F12');
  await until('quest.txt in front', async () => (await page.locator('.tab.active').innerText()).includes('quest.txt'));
  await until('the cursor on GOLD', async () => (await statusBar()).includes('Ln 3, Col 1'));
});

test("quest.txt's own error is shown in Problems and goes with the edit", async () => {
  await page.keyboard.press('Control+End');
  await page.keyboard.type('BAD = ');
  await until('the declaration error in Problems', async () =>
    (await problems()).some((row) => row.includes('Некорректное значение переменной $BAD$ !') && row.includes('[Ln 5')));
  await until('the edit undone', async () => {
    await page.keyboard.press('Control+Z');
    return !(await page.locator('.tab.active.dirty').count());
  });
  await until('the declaration error gone', async () => !(await problems()).some((row) => row.includes('$BAD$')));
});

test('the quick fix declares the variable in quest.txt', async () => {
  await open('quest.erm');
  await goTo(6, 7);
  await page.keyboard.press('Control+.');
  // The editor speaks English here, and so do the fixes' titles.
  const fix = page.locator('.action-widget .monaco-list-row', { hasText: 'Declare REWARD in quest.txt' });
  await until('the fix chosen', async () => (await fix.getAttribute('class')).includes('focused'));
  await page.keyboard.press('Enter');
  await until('the error gone from Problems', async () => !(await problems()).some((row) => row.includes('$REWARD$')));
  await open('quest.txt');
  await until('the declaration added', async () => (await editorText()).includes('REWARD = v102'));
  assert.ok(await page.locator('.tab.active.dirty').count(), 'quest.txt is not left unsaved');
});

test('compiling compiles what the editor shows, into the folder above, and says so', async () => {
  await runCommand('Varnel: Compile');
  const notice = await until('the compile notice', async () => {
    const toasts = await page.locator('.notifications-toasts .notification-list-item').allInnerTexts();
    return toasts.find((toast) => toast.includes('quest.erm'));
  });
  assert.ok(notice.includes(path.join(mod, 'quest.erm')), notice);
  assert.ok(notice.includes('не сохранённый в файл: quest.txt'), notice);
  assert.deepEqual(fs.readFileSync(path.join(mod, 'quest.erm')), fs.readFileSync(process.env.VARNEL_EXPECTED));
  assert.deepEqual(fs.readFileSync(path.join(src, 'quest.txt')), txtOnDisk, 'quest.txt was saved');
});

test("two pairs on one register: the ledger's warning on the declaration of each", async () => {
  await page.keyboard.press('Control+Shift+M');
  const rows = await until('the ledger warnings in Problems', async () => {
    const shown = (await problems()).filter((row) => row.includes('v100 также занят'));
    return shown.length === 2 && shown;
  });
  const gold = rows.find((row) => row.includes('HP в'));
  const hp = rows.find((row) => row.includes('GOLD в'));
  assert.ok(gold && gold.includes('hero.txt, строка 1') && gold.includes('[Ln 3, Col 1]'), rows.join('\n'));
  assert.ok(hp && hp.includes('quest.txt, строка 3') && hp.includes('[Ln 1, Col 1]'), rows.join('\n'));
});

test("a name of the other pair by Go to Symbol in Workspace, and every holder of quest's v100 by Peek References", async () => {
  await open('quest.erm');
  await page.keyboard.press('Control+T');
  await page.keyboard.type('HP');
  await pick('hero.txt');
  await until('hero.txt in front, on HP', async () =>
    (await page.locator('.tab.active').innerText()).includes('hero.txt') && (await statusBar()).includes('Ln 1, Col 1'));
  await page.keyboard.press('Control+W');
  await open('quest.erm');
  await goTo(4, 7);
  await page.keyboard.press('Shift+F12');
  const files = await until('the references in four files', async () => {
    const rows = await page.locator('.peekview-widget .ref-tree .monaco-list-row[aria-level="1"]').allInnerTexts();
    const names = rows.map((row) => row.replace(/\s+/g, ' ').trim()).sort();
    return names.length === 4 && names;
  });
  assert.deepEqual(files.map((row) => row.split(' ')[0]), ['hero.erm', 'hero.txt', 'quest.erm', 'quest.txt'], files.join('\n'));
  await page.keyboard.press('Escape');
});

test('a misspelt name is fixed by the preferred fix, the declared name', async () => {
  await open('quest.erm');
  await goTo(4, 6);
  for (let i = 0; i < 4; i += 1) await page.keyboard.press('Delete');
  await page.keyboard.type('GLOD');
  await until('the error on GLOD', async () => (await problems()).some((row) => row.includes('Переменной $GLOD$ не существует!')));
  // Auto Fix applies the one preferred fix, and only a preferred one.
  await goTo(4, 7);
  await runCommand('Auto Fix...');
  await until('GLOD replaced with GOLD', async () => (await editorText()).includes('!!VR$GOLD$:S1000;'));
  await until('the error gone', async () => !(await problems()).some((row) => row.includes('$GLOD$')));
  // The fix's title, first in the list, in the editor's English.
  // One step at a time, and back again when a late redraw let it undo the
  // typing too.
  await until('the edit undone', async () => {
    const text = await editorText();
    if (text.includes('$GLOD$')) return true;
    await page.keyboard.press(text.includes('$GOLD$:S1000') ? 'Control+Z' : 'Control+Shift+Z');
    await new Promise((resolve) => setTimeout(resolve, 500));
    return false;
  });
  // The list is asked for once the error is back: before, it has no fix to show.
  await until('the error on GLOD again', async () => (await problems()).some((row) => row.includes('$GLOD$')));
  const first = page.locator('.action-widget .monaco-list-row.action').first();
  await until('the list of fixes', async () => {
    await goTo(4, 7);
    await page.keyboard.press('Control+.');
    try {
      await first.waitFor({ timeout: 3000 });
      return true;
    } catch {
      await page.keyboard.press('Escape');
      return false;
    }
  }, 30000);
  assert.equal((await first.innerText()).trim(), 'Replace with GOLD');
  await page.keyboard.press('Escape');
  await until('back to the file as on disk', async () => {
    await page.keyboard.press('Control+Z');
    return !(await page.locator('.tab.active.dirty').count());
  });
});

test("hero.txt changed on disk updates quest.txt's warnings", async () => {
  fs.writeFileSync(path.join(src, 'hero.txt'), 'HP = v105\r\n');
  await until('the ledger warnings gone', async () => !(await problems()).some((row) => row.includes('также занят')), 30000);
});

test('compiling every pair saves, builds both pairs as on disk, then finds nothing to do', async () => {
  await runCommand('Notifications: Clear All Notifications');
  await runCommand('Varnel: Compile every pair');
  await notice('2 пары: 2 собрано, 0 с ошибкой, 0 без изменений');
  assert.deepEqual(fs.readFileSync(path.join(mod, 'quest.erm')), fs.readFileSync(process.env.VARNEL_EXPECTED));
  assert.equal(fs.readFileSync(path.join(mod, 'hero.erm'), 'latin1'), '!!VRv105:S1;\r\n', 'hero.txt as changed on disk');
  assert.equal(await page.locator('.tab.dirty').count(), 0, 'an editor left unsaved');
  await runCommand('Notifications: Clear All Notifications');
  await runCommand('Varnel: Compile every pair');
  await notice('2 пары: 0 собрано, 0 с ошибкой, 2 без изменений');
  await runCommand('Notifications: Clear All Notifications');
});

test("a name typed onto hero's register is moved off it by the preferred fix", async () => {
  await open('quest.txt');
  await page.keyboard.press('Control+End');
  await page.keyboard.type('BONUS = v105');
  await until('the ledger warning on BONUS', async () =>
    (await problems()).some((row) => row.includes('v105 также занят: HP в')));
  await goTo(6, 1);
  await runCommand('Auto Fix...');
  await until('BONUS on another register', async () => {
    const register = (await editorText()).match(/BONUS = v(\d+)\s*$/m)?.[1];
    return register && register !== '105';
  });
  await until('the warning gone', async () => !(await problems()).some((row) => row.includes('также занят')));
  await until('back to the file as on disk', async () => {
    await page.keyboard.press('Control+Z');
    return !(await page.locator('.tab.active.dirty').count());
  });
});

// The game, in the folder of the setting varnel.gameFolder, reports an error
// in its log while the editor runs: Problems shows it on the script's place
// the failing bytes came from (the output's line 6, pos 5 is $REWARD$), until
// the palette's command clears it.
test('an error the game writes to its log shows on its place in the script, until cleared', async () => {
  // The map holds while the output is what the files on disk compile to:
  // every pair saved and compiled first.
  await runCommand('Notifications: Clear All Notifications');
  await runCommand('Varnel: Compile every pair');
  await notice('2 пары:');
  await runCommand('Notifications: Clear All Notifications');
  const record = Buffer.concat([
    Buffer.from('>> ErmEngine: ReportErmError\r\n   Error: '),
    // "Неверный индекс" in Windows-1251, as the game writes it.
    Buffer.from([0xcd, 0xe5, 0xe2, 0xe5, 0xf0, 0xed, 0xfb, 0xe9, 0x20, 0xe8, 0xed, 0xe4, 0xe5, 0xea, 0xf1]),
    Buffer.from('\r\n   Location: quest.erm:6:5\r\n   Context:\r\n   \r\n   !!VRv102:Sv100;\r\n\r\n'),
  ]);
  fs.appendFileSync(path.join(process.env.VARNEL_GAME, 'Debug', 'Era', 'log.txt'), record);
  const fromGame = (rows) => rows.find((row) => row.includes('Неверный индекс'));
  const row = await until('the error from the game in Problems', async () => fromGame(await problems()));
  assert.match(row, /Неверный индекс \(в игре, \d\d:\d\d:\d\d\) .*игра.*\[Ln 6, Col 5\]/);
  await runCommand('Varnel: Clear the errors from the game');
  await until('the error from the game gone', async () => !fromGame(await problems()));
});

// Types the server's path into the Settings editor, as the guide says; the
// setting belongs to the machine, which code-server's is.
async function setServerPath(value) {
  await runCommand('Preferences: Open User Settings');
  const search = page.locator('.settings-editor .suggest-input-container textarea, .settings-editor .suggest-input-container input').first();
  await search.waitFor();
  await search.fill('varnel.serverPath');
  await page.locator('.settings-editor .settings-tabs-widget .action-label', { hasText: 'Remote' }).click();
  const input = page.locator('.settings-editor .setting-item-contents', { hasText: 'Server Path' }).locator('input').first();
  await input.waitFor();
  await input.fill(value);
  await input.press('Tab');
  await page.keyboard.press('Control+W');
}

async function notice(text) {
  return until(`a notice with ${text}`, async () =>
    (await page.locator('.notifications-toasts .notification-list-item').allInnerTexts()).find((toast) => toast.includes(text)));
}

test('a wrong varnel.serverPath is explained, and so is a compile without the server', async () => {
  await runCommand('Notifications: Clear All Notifications');
  await setServerPath('/nowhere/Varnel_LS');
  await notice('в настройке varnel.serverPath указан файл «/nowhere/Varnel_LS», но его нет');
  for (const command of ['Varnel: Compile', 'Varnel: Compile every pair']) {
    await runCommand('Notifications: Clear All Notifications');
    await runCommand(command);
    const told = await notice('Компиляция невозможна');
    assert.ok(told.includes('varnel.serverPath'), `${command}: ${told}`);
  }
  await runCommand('Notifications: Clear All Notifications');
  await setServerPath(server);
  await until('Varnel_LS started again', async () => serverProcesses().length === 1);
});

test('a pair file read in another encoding warns, and its save keeps the file on disk unless insisted on', async () => {
  const file = path.join(src, 'quest.erm');
  const ermOnDisk = fs.readFileSync(file);
  await open('quest.erm');
  await runCommand('Change File Encoding');
  await pick('Reopen with Encoding');
  await page.locator('.quick-input-list .monaco-list-row', { hasText: 'utf16le' }).waitFor();
  await page.keyboard.type('UTF-8');
  await pick('utf8');
  await notice('Файл quest.erm открыт не в кодировке Windows-1251');
  const dialog = page.locator('.monaco-dialog-box');
  // The question comes once the old bytes are back, however long it waits.
  await page.keyboard.press('Control+S');
  await dialog.waitFor();
  assert.ok((await dialog.innerText()).includes('на диске оставлен прежним'));
  assert.deepEqual(fs.readFileSync(file), ermOnDisk);
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'hidden' });
  assert.deepEqual(fs.readFileSync(file), ermOnDisk);
  // Insisted on, the replacement characters are written as VS Code wrote them.
  await goTo(1, 1);
  await page.keyboard.type(';');
  await page.keyboard.press('Control+S');
  await dialog.locator('.monaco-button', { hasText: 'Сохранить со знаками замены' }).click();
  const replaced = await until('the replacement characters on disk', async () => {
    const bytes = fs.readFileSync(file);
    return bytes.includes(Buffer.from('\uFFFD')) && bytes;
  });
  assert.ok(replaced.subarray(0, 5).equals(Buffer.from(';ZVSE')), replaced.subarray(0, 5).toString());
});

test('the server ends with the window', async () => {
  assert.equal(serverProcesses().length, 1, 'one Varnel_LS for the window');
  await page.close({ runBeforeUnload: false });
  await until('Varnel_LS ended', async () => serverProcesses().length === 0, 20000);
});
