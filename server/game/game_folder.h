// Where the game is for a workspace, and where its log is in it.
#pragma once

#include <string>

#include "platform/platform.h"

namespace varnel {

// The folder the setting names when it names one; else the nearest folder,
// the workspace's own or one above it, that holds both Mods and Data; ""
// when there is none. Paths UTF-8.
std::string FindGameFolder(const std::string& setting, const std::string& workspace, PathStyle style);

// The log the game appends its errors to: Debug/Era/log.txt of its folder.
std::string GameLogPath(const std::string& game_folder, PathStyle style);

}  // namespace varnel
