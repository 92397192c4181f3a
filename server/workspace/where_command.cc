/*
 * Turns a place named by the game into a script URI and an editor position. A missing folder or a
 * failed search ends early with a message in Text and no Uri, so callers tell success by Uri.
 */
#include "server/workspace/where_command.h"

#include "mod/game_commands.h"
#include "mod/mod_scripts.h"
#include "platform/console_tool.h"
#include "server/workspace/file_uri.h"
#include "text/cp1251.h"
#include "text/terminal_text.h"

namespace varnel {

WhereOutcome WhereFromGame(Platform& system, const std::string& folder, const std::string& place,
                           PositionEncoding encoding) {
  WhereOutcome outcome;
  if (!FolderExists(folder)) {
    static constexpr Cp1251Literal kHead = u8"Папка не найдена: ";
    outcome.Text = MessageLineForTerminal(Message(kHead).Path(folder));
    return outcome;
  }
  const ModScripts mod = FindModScripts(folder, system.Style());
  const WhereAnswer answer = FindWhere(place, mod, system);
  if (answer.Status != 0) {
    outcome.Text = MessageLineForTerminal(answer.Text);
    return outcome;
  }
  // LineMap keeps a reference to its text, so the text needs a name here and must outlive the map.
  const Cp1251Text text = DiskText(answer.ScriptText);
  outcome.At = LineMap(text, encoding).PositionOf(answer.Place.Offset);
  outcome.Uri = FileUriOf(answer.Script, system.Style());
  return outcome;
}

}  // namespace varnel
