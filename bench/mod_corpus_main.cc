// varnel-mod-corpus: writes a generated mod of many pairs.
//
//   varnel-mod-corpus [--seed N] [--pairs N] [--script-bytes N] DIR
//     writes DIR/pairNNNN.txt and DIR/pairNNNN.erm for every pair
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "bench/mod_corpus.h"

// Parses the arguments, has MakeMod build the whole mod in memory, then writes it out pair by
// pair. Exits with 2 on bad usage and 1 at the first file that can't be written, leaving the files
// before it in place.
int main(int argc, char** argv) {
  varnel::bench::ModOptions options;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // An option given last, with no value after it, fails this test and ends in the usage message,
    // since the next branch refuses a leading "--".
    if ((argument == "--seed" || argument == "--pairs" || argument == "--script-bytes") && i + 1 < argc) {
      const std::size_t value = std::strtoull(argv[++i], nullptr, 10);
      (argument == "--seed" ? options.Seed : argument == "--pairs" ? options.Pairs : options.ScriptBytes) = value;
    } else if (dir.empty() && !argument.starts_with("--")) {
      dir = argument;
    } else {
      std::cerr << "usage: varnel-mod-corpus [--seed N] [--pairs N] [--script-bytes N] DIR\n";
      return 2;
    }
  }
  if (dir.empty()) {
    std::cerr << "usage: varnel-mod-corpus [--seed N] [--pairs N] [--script-bytes N] DIR\n";
    return 2;
  }
  for (const varnel::bench::ModPair& pair : varnel::bench::MakeMod(options)) {
    // Pointers, so neither string is copied.
    for (const auto& [extension, bytes] : {std::pair{".txt", &pair.Declarations}, std::pair{".erm", &pair.Script}}) {
      // The stream creates the file but not its directory, so DIR must exist already. Binary mode
      // keeps line ends as generated.
      std::ofstream out(dir + "/" + pair.Name + extension, std::ios::binary | std::ios::trunc);
      out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
      // Flushing here brings out errors on buffered bytes, which the destructor would drop
      // silently.
      if (!out.flush()) {
        std::cerr << "varnel-mod-corpus: cannot write " << dir << "/" << pair.Name << extension << "\n";
        return 1;
      }
    }
  }
  return 0;
}
