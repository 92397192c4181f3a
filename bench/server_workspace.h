// The language server on a whole mod, in process: a generated workspace of
// many pairs from initialized to the last pair's diagnostics, against the
// mod tool's check of the same pairs; then keystrokes in one pair to its
// diagnostics and those of every pair the change touches.
#pragma once

#include <cstdint>

namespace varnel::bench {

// rounds: keystrokes of each kind; runs: opens of the whole workspace.
void RunWorkspaceBench(int rounds, int runs, std::uint64_t seed);

}  // namespace varnel::bench
