#!/usr/bin/env python3
# The Sublime Text plugin of editors/sublime against the built Varnel_LS:
# Sublime and its LSP package are stand-ins that speak to the real server
# over its pipes, so what the plugin sends and what it does with the answer
# are checked together. The pair of tests/neovim lies in a fresh mod/src.
# Usage: plugin_test.py VARNEL_LS
import json
import os
import pathlib
import re
import select
import shutil
import subprocess
import sys
import tempfile
import types
import unittest

HERE = pathlib.Path(__file__).resolve().parent
SOURCE = HERE.parent.parent
SUBLIME = SOURCE / 'editors' / 'sublime'
SERVER = None  # from the command line
WAIT_S = 10


class Server:
    """Varnel_LS over its pipes: requests answered in turn, the window/showMessage
    texts kept, every request of the server answered with null."""

    def __init__(self, folder):
        self.process = subprocess.Popen([SERVER], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)
        self.next_id = 0
        self.messages = []
        self.buffer = b''
        uri = pathlib.Path(folder).as_uri()
        self.request('initialize', {'processId': os.getpid(), 'rootUri': uri, 'capabilities': {},
                                    'workspaceFolders': [{'uri': uri, 'name': 'src'}]})
        self.send({'jsonrpc': '2.0', 'method': 'initialized', 'params': {}})

    def close(self):
        self.request('shutdown', None)
        self.send({'jsonrpc': '2.0', 'method': 'exit'})
        self.process.stdin.close()
        self.process.wait(WAIT_S)
        self.process.stdout.close()

    def send(self, message):
        body = json.dumps(message).encode('utf-8')
        self.process.stdin.write(b'Content-Length: %d\r\n\r\n' % len(body) + body)
        self.process.stdin.flush()

    def receive(self):
        while b'\r\n\r\n' not in self.buffer or len(self.buffer) < self.end_of_message():
            ready, _, _ = select.select([self.process.stdout], [], [], WAIT_S)
            if not ready:
                raise AssertionError('Varnel_LS said nothing for %d s' % WAIT_S)
            chunk = os.read(self.process.stdout.fileno(), 65536)
            if not chunk:
                raise AssertionError('Varnel_LS ended')
            self.buffer += chunk
        end = self.end_of_message()
        header_end = self.buffer.index(b'\r\n\r\n') + 4
        message = json.loads(self.buffer[header_end:end].decode('utf-8'))
        self.buffer = self.buffer[end:]
        return message

    def end_of_message(self):
        header, _, _ = self.buffer.partition(b'\r\n\r\n')
        length = int(re.search(rb'Content-Length: *(\d+)', header, re.I).group(1))
        return len(header) + 4 + length

    def request(self, method, params):
        self.next_id += 1
        self.send({'jsonrpc': '2.0', 'id': self.next_id, 'method': method, 'params': params})
        while True:
            message = self.receive()
            if 'method' not in message and message.get('id') == self.next_id:
                return message
            if message.get('method') == 'window/showMessage':
                self.messages.append(message['params']['message'])
            if 'method' in message and 'id' in message:
                self.send({'jsonrpc': '2.0', 'id': message['id'], 'result': None})


class Promise:
    def __init__(self, value):
        self.value = value

    def then(self, continuation):
        continuation(self.value)


class ResponseError(Exception):
    pass


class Session:
    """The LSP package's session of the "varnel" client, as the plugin uses it."""

    def __init__(self, server):
        self.server = server
        self.sent = []
        self.opened = []

    def execute_command(self, params, *, progress=False, view=None, is_refactoring=False):
        self.sent.append(params)
        answer = self.server.request('workspace/executeCommand', params)
        if 'error' in answer:
            return Promise(ResponseError(answer['error']['message']))
        return Promise(answer['result'])

    def open_location_async(self, location, flags=0, group=-1):
        self.opened.append(location)


class View:
    def __init__(self, file):
        self.file = file

    def file_name(self):
        return self.file


class Window:
    def __init__(self, folders, file):
        self.the_folders = folders
        self.view = View(file)
        self.status = []

    def folders(self):
        return self.the_folders

    def active_view(self):
        return self.view

    def status_message(self, text):
        self.status.append(text)


def load_plugin():
    """editors/sublime/varnel.py on stand-ins of sublime, sublime_plugin and LSP."""
    sublime_plugin = types.ModuleType('sublime_plugin')

    class WindowCommand:
        def __init__(self, window):
            self.window = window

    sublime_plugin.WindowCommand = WindowCommand
    sublime_plugin.TextInputHandler = type('TextInputHandler', (), {})
    registry = types.ModuleType('LSP.plugin.core.registry')

    class LspWindowCommand(WindowCommand):
        session_name = ''
        sessions = {}  # session name: its session, in every window

        def session(self):
            return self.sessions.get(self.session_name)

    registry.LspWindowCommand = LspWindowCommand
    plugin = types.ModuleType('LSP.plugin')
    plugin.filename_to_uri = lambda path: pathlib.Path(path).as_uri()
    modules = {'sublime': types.ModuleType('sublime'), 'sublime_plugin': sublime_plugin,
               'LSP': types.ModuleType('LSP'), 'LSP.plugin': plugin,
               'LSP.plugin.core': types.ModuleType('LSP.plugin.core'), 'LSP.plugin.core.registry': registry}
    sys.modules.update(modules)
    namespace = {'__name__': 'varnel'}
    exec(compile((SUBLIME / 'varnel.py').read_text(encoding='utf-8'), str(SUBLIME / 'varnel.py'), 'exec'), namespace)
    return namespace, LspWindowCommand.sessions


class WhereFromGame(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.plugin, cls.sessions = load_plugin()
        cls.scratch = tempfile.mkdtemp()
        cls.src = os.path.join(cls.scratch, 'mod', 'src')
        os.makedirs(cls.src)
        for name in ('quest.txt', 'quest.erm'):
            shutil.copy(HERE.parent / 'neovim' / 'pair' / 'src' / name, cls.src)
        cls.server = Server(cls.src)
        # The output the game would run, mod/quest.erm, as the sources compile.
        cls.server.request('workspace/executeCommand',
                           {'command': 'varnel.compileAll', 'arguments': [pathlib.Path(cls.src).as_uri()]})
        assert os.path.exists(os.path.join(cls.scratch, 'mod', 'quest.erm')), cls.server.messages

    @classmethod
    def tearDownClass(cls):
        cls.server.close()
        shutil.rmtree(cls.scratch)

    def command(self, folders):
        self.session = Session(self.server)
        self.sessions['varnel'] = self.session
        self.server.messages = []
        self.window = Window(folders, os.path.join(self.src, 'quest.txt'))
        return self.plugin['VarnelWhereFromGameCommand'](self.window)

    def test_the_palette_entry_runs_the_plugins_command(self):
        text = (SUBLIME / 'Varnel.sublime-commands').read_text(encoding='utf-8')
        entries = json.loads(re.sub(r'^\s*//.*$', '', text, flags=re.M))
        entry = [e for e in entries if e['caption'] == 'Varnel: Показать в исходнике место из игры']
        self.assertEqual(1, len(entry), entries)
        # Sublime names a command after its class: VarnelWhereFromGameCommand is varnel_where_from_game.
        self.assertEqual('varnel_where_from_game', entry[0]['command'])
        self.assertIn('VarnelWhereFromGameCommand', self.plugin)

    def test_the_palette_asks_for_the_place(self):
        command = self.command([self.src])
        handler = command.input({})
        self.assertEqual('place', handler.name())
        self.assertIn('quest.erm:120:7', handler.placeholder())
        self.assertFalse(handler.validate('  '))
        self.assertTrue(handler.validate('quest.erm:1:1'))
        self.assertIsNone(command.input({'place': 'quest.erm:1:1'}))

    def test_opens_the_script_where_the_place_came_from(self):
        script = pathlib.Path(self.src, 'quest.erm').as_uri()
        # Line 5 of the output is row 4 of the script; byte 17 is its $STAGE[2]$,
        # 16 letters in after six Russian ones.
        for place in ('quest.erm:5:17', '   Location: quest.erm:5:17\r'):
            with self.subTest(place=place):
                command = self.command([self.src])
                command.run(place)
                self.assertEqual([place.strip(), pathlib.Path(self.src).as_uri()], self.session.sent[0]['arguments'])
                self.assertEqual(1, len(self.session.opened), self.server.messages)
                location = self.session.opened[0]
                self.assertEqual(script, location['uri'])
                self.assertEqual({'line': 4, 'character': 16}, location['range']['start'])

    def test_without_a_folder_the_pairs_are_looked_for_beside_the_file(self):
        command = self.command([])
        command.run('quest.erm:4:5')
        self.assertEqual(pathlib.Path(self.src).as_uri(), self.session.sent[0]['arguments'][1])
        self.assertEqual([{'line': 3, 'character': 4}], [o['range']['start'] for o in self.session.opened])

    def test_a_place_that_is_not_there_opens_nothing(self):
        command = self.command([self.src])
        command.run('quest.erm:99:1')
        self.assertEqual([], self.session.opened)
        self.assertTrue(any('нет строки 99' in m for m in self.server.messages), self.server.messages)


if __name__ == '__main__':
    SERVER = sys.argv.pop(1)
    unittest.main(verbosity=2)
