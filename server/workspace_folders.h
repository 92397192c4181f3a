// The workspace's folders as the client names them: from initialize
// (workspaceFolders, else rootUri, else rootPath) and from
// workspace/didChangeWorkspaceFolders; paths in UTF-8.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"
#include "server/json_rpc.h"

namespace varnel {

std::vector<std::string> InitialFolders(const Json& initialize_params, PathStyle style);

// folders with the event's removed ones taken out and its added ones put in.
std::vector<std::string> ChangedFolders(std::vector<std::string> folders, const Json& change_params, PathStyle style);

}  // namespace varnel
