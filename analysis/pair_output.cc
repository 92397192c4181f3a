/*
 * Compiles two in-memory texts through the compiler's ordinary file run, with a local string as
 * the output file, and turns its failures into nullopt.
 */
#include "analysis/pair_output.h"

#include <new>
#include <stdexcept>

#include "analysis/pair_platform.h"
#include "compiler/run/run.h"
#include "compiler/stage/compile_error.h"

namespace varnel {

std::optional<std::string> CompilePair(std::string_view declarations, std::string_view script) {
  try {
    std::string output;
    PairPlatform platform(declarations, script, &output);
    RunState state;
    CompileFiles(state, platform);
    return output;
  } catch (const CompileError&) {
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  // Whatever was already written to output is dropped.
  return std::nullopt;
}

}  // namespace varnel
