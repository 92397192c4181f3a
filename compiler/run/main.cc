// Entry of Varnel_2B.
#include "compiler/run/run.h"
#include "platform/platform.h"

// The exit status is 0 on success, 1 after a shown message.
int main(int argc, char** argv) {
  const auto platform = varnel::MakeSystemPlatform(argc, argv);
  return varnel::RunCompiler(*platform);
}
