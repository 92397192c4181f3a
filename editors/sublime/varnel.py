# "Varnel: Показать в исходнике место из игры" for Sublime Text 4 with the
# LSP package: the place the game names in a compiled script (quest.erm:120:7,
# or the whole "Location:" line of its log) is asked for in the command
# palette, Varnel_LS finds where in the pair's script it came from
# (varnel.whereFromGame, over the pairs below the window's first folder), and
# the script opens there. When there is no such place the server says why.
# Copy this file into the User package beside Varnel.sublime-commands.
import os

import sublime_plugin
from LSP.plugin import filename_to_uri
from LSP.plugin.core.registry import LspWindowCommand


class VarnelPlaceInputHandler(sublime_plugin.TextInputHandler):
    def name(self):
        return 'place'

    def placeholder(self):
        return 'quest.erm:120:7 или строка Location: из log.txt'

    def validate(self, text):
        return bool(text.strip())


class VarnelWhereFromGameCommand(LspWindowCommand):
    session_name = 'varnel'

    def input(self, args):
        return None if 'place' in args else VarnelPlaceInputHandler()

    def input_description(self):
        return 'Место из игры'

    def run(self, place):
        session = self.session()
        if session is None:
            return
        arguments = [place.strip()]
        folder = self.folder()
        if folder:
            arguments.append(filename_to_uri(folder))
        params = {'command': 'varnel.whereFromGame', 'arguments': arguments}
        session.execute_command(params, progress=False).then(lambda result: self.opened(session, result))

    # The pairs are looked for below the window's first folder, else below
    # the folder of the file in view.
    def folder(self):
        folders = self.window.folders()
        if folders:
            return folders[0]
        view = self.window.active_view()
        file = view.file_name() if view else None
        return os.path.dirname(file) if file else None

    # On Sublime's worker thread: the script's place, or null when the server
    # has said why there is none; an error answer goes to the status bar.
    def opened(self, session, result):
        if isinstance(result, dict) and 'uri' in result:
            session.open_location_async(result)
        elif result is not None:
            self.window.status_message('Varnel: {}'.format(result))
