// The workspace's folders as the client names them: from initialize
// (workspaceFolders, else rootUri, else rootPath) and from
// workspace/didChangeWorkspaceFolders; paths in UTF-8. And the file events
// the server asks for to keep them current.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"
#include "server/protocol/json_rpc.h"

namespace varnel {

std::vector<std::string> InitialFolders(const Json& initialize_params, PathStyle style);

// folders with the event's removed ones taken out and its added ones put in.
std::vector<std::string> ChangedFolders(std::vector<std::string> folders, const Json& change_params, PathStyle style);

// Whether the client lets the server ask for file events itself, and the
// request that asks for those of every .erm and .txt of the workspace.
bool WatchesFilesOnRequest(const Json& initialize_params);
Json WatchedFilesRegistration();

}  // namespace varnel
