// varnel-corpus: writes a generated declaration file and script pair.
//
//   varnel-corpus [options] DIR/NAME    writes DIR/NAME.txt and DIR/NAME.erm
//     --seed N                 the same seed gives the same bytes (default 1)
//     --declarations N         constants and variables (default 1000)
//     --script-bytes N[K|M]    exact script size (default 1M)
//     --kind K                 typical, simple, plain, compact, dense or locals
//     --bytes-per-reference N  reference density of typical and simple (default 25)
//     --locals N               locals kind: script-local declarations
//     --clear-every N          locals kind: "~~" after this many (default 1000)
//     --sed FILE               simple kind: also write the equivalent sed script
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <string_view>

#include "bench/corpus.h"

namespace {

using varnel::bench::ScriptKind;

[[noreturn]] void Usage(const std::string& problem) {
  std::cerr << "varnel-corpus: " << problem
            << "\nusage: varnel-corpus [--seed N] [--declarations N] [--script-bytes N[K|M]] [--kind K]\n"
               "                     [--bytes-per-reference N] [--locals N] [--clear-every N] [--sed FILE]"
               " DIR/NAME\n";
  std::exit(2);
}

std::size_t Count(const std::string& text) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  std::size_t unit = 1;
  if (*end == 'K') unit = 1024, ++end;
  if (*end == 'M') unit = 1024 * 1024, ++end;
  if (end == text.c_str() || *end != '\0') Usage("not a count: " + text);
  return static_cast<std::size_t>(value) * unit;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) {
    std::cerr << "varnel-corpus: cannot write " << path << "\n";
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  static const std::map<std::string_view, ScriptKind> kKinds = {
      {"typical", ScriptKind::Typical}, {"simple", ScriptKind::Simple}, {"plain", ScriptKind::Plain},
      {"compact", ScriptKind::Compact}, {"dense", ScriptKind::Dense},   {"locals", ScriptKind::Locals}};
  varnel::bench::CorpusOptions options;
  std::string base;
  std::string sed_path;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!arg.starts_with("--")) {
      if (!base.empty()) Usage("more than one output name");
      base = arg;
      continue;
    }
    if (i + 1 >= argc) Usage("missing value after " + std::string(arg));
    const std::string value = argv[++i];
    if (arg == "--seed") {
      options.Seed = Count(value);
    } else if (arg == "--declarations") {
      options.Declarations = Count(value);
    } else if (arg == "--script-bytes") {
      options.ScriptBytes = Count(value);
    } else if (arg == "--bytes-per-reference") {
      options.BytesPerReference = Count(value);
    } else if (arg == "--locals") {
      options.Locals = Count(value);
    } else if (arg == "--clear-every") {
      options.ClearEvery = Count(value);
    } else if (arg == "--kind") {
      const auto kind = kKinds.find(value);
      if (kind == kKinds.end()) Usage("unknown kind " + value);
      options.Kind = kind->second;
    } else if (arg == "--sed") {
      sed_path = value;
    } else {
      Usage("unknown option " + std::string(arg));
    }
  }
  if (base.empty()) Usage("no output name");
  if (options.ClearEvery == 0 || options.BytesPerReference == 0) Usage("counts must not be 0");
  if (!sed_path.empty() && options.Kind != ScriptKind::Simple) Usage("--sed needs --kind simple");
  const varnel::bench::Corpus corpus = varnel::bench::MakeCorpus(options);
  WriteFile(base + ".txt", corpus.Declarations);
  WriteFile(base + ".erm", corpus.Script);
  if (!sed_path.empty()) WriteFile(sed_path, corpus.SedScript);
  return 0;
}
