// workspace/executeCommand: varnel.compile (the pair as the editor shows
// it), varnel.compileAll (every pair of a folder) and varnel.whereFromGame
// (a place the game names, as the source place it came from); each tells
// the user how it went.
#pragma once

#include <string>

#include "server/protocol/feature_context.h"

namespace varnel {

// The commands, for the capabilities the server announces.
Json CommandNames();

Json ExecuteCommand(FeatureContext& context, const Json& params);

// The real compile of the pair of a URI of either file, unsaved edits
// included, and a message of how it went.
void CompilePair(FeatureContext& context, const std::string& uri);

}  // namespace varnel
