// varnel-bench: whole runs of Varnel_2B over generated inputs, timed side by
// side with dd (the floor: read, write, flush), cat and sed, and printed as
// tables of medians and ratios. bench/run builds and starts it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bench/corpus.h"

extern char** environ;

namespace varnel::bench {
namespace {

namespace fs = std::filesystem;

constexpr double kMiB = 1024.0 * 1024.0;

struct Settings {
  std::string compiler;
  std::string before;  // another build of the compiler, timed in the same rounds; empty: none
  // With names: only those of the runs against the floor (typical128m,
  // plain128m, typical8m, typical100k, sound100k), and nothing else.
  std::vector<std::string> only;
  std::string corpus_tool;  // varnel-corpus, beside this program
  std::string alsa_config;
  fs::path sound;  // success.wav, for the run that finds one and no device
  fs::path work;
  int runs = 5;  // rounds for the large cases; the small ones get three times as many
  std::uint64_t seed = 1;
};

struct Command {
  std::vector<std::string> argv;
  fs::path cwd;
  fs::path stdout_path;  // empty: /dev/null
};

struct Sample {
  double seconds = 0;
  double peak_mib = 0;
};

struct Stats {
  double median = 0;  // seconds
  // Runs of 90, 100 and 120 ms give 30 / 2 / 100 = 0.15, which Time shows as ±15%.
  double spread = 0;  // (max - min) / 2 / median
  double peak_mib = 0;
};

// std::exit does not unwind the callers, so the files of the failed case stay in the work
// directory until MakeCase clears them in a later run.
[[noreturn]] void Fail(const std::string& problem) {
  std::cerr << "varnel-bench: " << problem << "\n";
  std::exit(1);
}

// The returned pointers lead into storage, which the caller has to keep alive and unchanged until
// the child is started.
std::vector<char*> Environment(const Settings& settings, std::vector<std::string>& storage) {
  storage.clear();
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // Inherited values of the two names set below are dropped, so that neither name stands in the
    // list twice with two values.
    if (entry.starts_with("ALSA_CONFIG_PATH=") || entry.starts_with("LC_ALL=")) continue;
    storage.push_back(entry);
  }
  // No sound device, so no time goes to the sound; bytes are bytes for sed.
  storage.push_back("ALSA_CONFIG_PATH=" + settings.alsa_config);
  storage.push_back("LC_ALL=C");
  std::vector<char*> pointers;
  // Pointers are taken after the last push_back: a growing vector moves its strings, and a short
  // string can keep its bytes inside itself, so earlier pointers could dangle.
  for (std::string& entry : storage) pointers.push_back(entry.data());
  pointers.push_back(nullptr);
  return pointers;
}

// One run of the command: wall time from spawn to exit, and the child's peak
// resident memory.
Sample RunOnce(const Settings& settings, const Command& command) {
  std::vector<std::string> env_storage;
  std::vector<char*> env = Environment(settings, env_storage);
  std::vector<std::string> args = command.argv;
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child changes directory, not this process. The compiler and varnel-corpus get bare names
  // and find or write their files through it.
  posix_spawn_file_actions_addchdir_np(&actions, command.cwd.c_str());
  const std::string out = command.stdout_path.empty() ? "/dev/null" : command.stdout_path.string();
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Each command starts with nothing of another waiting for the disk: cat
  // leaves its copy to the flusher, which would slow the flush of whatever
  // ran next.
  sync();
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) != 0) Fail("cannot start " + args[0]);
  int status = 0;
  rusage usage{};
  // wait4 reports the usage of this child alone. getrusage with RUSAGE_CHILDREN would give the
  // greatest peak of all children waited for so far, and a small run after a large one would show
  // the large one's memory.
  if (wait4(pid, &status, 0, &usage) != pid) Fail("lost " + args[0]);
  const auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  // A command that fails or is ended by a signal stops the whole benchmark, so no time of a broken
  // run gets into a median.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail(args[0] + " failed in " + command.cwd.string());
  // Linux gives ru_maxrss in KiB: 51200 becomes 50 MiB.
  return {std::chrono::duration<double>(end - start).count(), static_cast<double>(usage.ru_maxrss) / 1024.0};
}

// One warm-up round (the files land in the page cache), then the rounds,
// the commands taking turns so that a disturbance hits them alike.
std::vector<Stats> Measure(const Settings& settings, const std::vector<Command>& commands, int rounds) {
  for (const Command& command : commands) RunOnce(settings, command);
  std::vector<std::vector<Sample>> samples(commands.size());
  for (int round = 0; round < rounds; ++round) {
    // samples[i] belongs to commands[i], and the result keeps that order; callers pick out their
    // commands by index.
    for (std::size_t i = 0; i < commands.size(); ++i) samples[i].push_back(RunOnce(settings, commands[i]));
  }
  std::vector<Stats> stats;
  for (std::vector<Sample>& runs : samples) {
    // Sorted by time, the runs have the fastest at the front and the slowest at the back, which
    // the spread needs.
    std::sort(runs.begin(), runs.end(), [](const Sample& a, const Sample& b) { return a.seconds < b.seconds; });
    Stats s;
    const std::size_t n = runs.size();
    // Of 15 runs the median is index 7; of 4 it is the mean of indices 1 and 2. rounds has to be
    // at least 1, which main ensures by its check of runs.
    s.median = n % 2 == 1 ? runs[n / 2].seconds : (runs[n / 2 - 1].seconds + runs[n / 2].seconds) / 2;
    s.spread = (runs.back().seconds - runs.front().seconds) / 2 / s.median;
    for (const Sample& run : runs) s.peak_mib = std::max(s.peak_mib, run.peak_mib);
    stats.push_back(s);
  }
  return stats;
}

// A generated pair in work/NAME/src, where the compiler runs; its output,
// and the copies made by dd, cat and sed, land in work/NAME.
struct Case {
  std::string name;
  fs::path dir;
  fs::path src;
  std::uintmax_t declaration_bytes = 0;
  std::uintmax_t script_bytes = 0;
  bool has_sed = false;

  fs::path Script() const { return src / (name + ".erm"); }
  fs::path Output() const { return dir / (name + ".erm"); }
  // file_size throws when the file is absent, so this works only between a run of the compiler and
  // Finish.
  std::uintmax_t OutputBytes() const { return fs::file_size(Output()); }

  Command Compiler(const Settings& settings) const { return {{settings.compiler, name + ".erm"}, src, {}}; }
  Command Before(const Settings& settings) const { return {{settings.before, name + ".erm"}, src, {}}; }
  Command Dd() const {
    return {{"dd", "if=" + Script().string(), "of=" + (dir / "dd.out").string(), "bs=1M", "conv=fsync", "status=none"},
            dir,
            {}};
  }
  Command Cat() const { return {{"cat", Script().string()}, dir, dir / "cat.out"}; }
  Command Sed() const { return {{"sed", "-f", (dir / "names.sed").string(), Script().string()}, dir, dir / "sed.out"}; }
};

std::string KindName(ScriptKind kind) {
  switch (kind) {
    case ScriptKind::Typical: return "typical";
    case ScriptKind::Simple: return "simple";
    case ScriptKind::Plain: return "plain";
    case ScriptKind::Compact: return "compact";
    case ScriptKind::Dense: return "dense";
    case ScriptKind::Locals: return "locals";
  }
  return "typical";
}

// The pair is written by varnel-corpus in a process of its own: this one
// stays small, since a child's peak memory as the system reports it starts
// from that of its parent.
Case MakeCase(const Settings& settings, const std::string& name, const CorpusOptions& options) {
  Case c{name, settings.work / name, settings.work / name / "src"};
  fs::remove_all(c.dir);
  fs::create_directories(c.src);
  std::cerr << "  generating " << name << "\n";
  Command generate{{settings.corpus_tool, "--seed", std::to_string(settings.seed), "--declarations",
                    std::to_string(options.Declarations), "--script-bytes", std::to_string(options.ScriptBytes),
                    "--kind", KindName(options.Kind), "--locals", std::to_string(options.Locals), "--clear-every",
                    std::to_string(options.ClearEvery)},
                   c.src,
                   {}};
  if (options.Kind == ScriptKind::Simple) {
    generate.argv.push_back("--sed");
    generate.argv.push_back((c.dir / "names.sed").string());
    c.has_sed = true;
  }
  generate.argv.push_back(name);
  RunOnce(settings, generate);
  // Sizes are read from the files rather than from options, since a Locals script need not have
  // the length asked for.
  c.declaration_bytes = fs::file_size(c.src / (name + ".txt"));
  c.script_bytes = fs::file_size(c.Script());
  return c;
}

// Compares in steps of 1 MiB. A short read sets the stream's fail bit, so for two equal files of
// 2.5 MiB the loop ends after the third step.
bool SameBytes(const fs::path& a, const fs::path& b) {
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  std::vector<char> bx(1 << 20), by(1 << 20);
  while (x && y) {
    x.read(bx.data(), static_cast<std::streamsize>(bx.size()));
    y.read(by.data(), static_cast<std::streamsize>(by.size()));
    // The counts are compared first, and then just that many bytes: past gcount the buffers still
    // hold what the step before left there.
    if (x.gcount() != y.gcount() || !std::equal(bx.begin(), bx.begin() + x.gcount(), by.begin())) return false;
  }
  return !x && !y;
}

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// About three figures are kept: 4.567 ms prints as 4.57, 45.67 as 45.7 and 456.7 as 457.
std::string Time(const Stats& s) {
  const double ms = s.median * 1000;
  return Format(ms < 10 ? "%.2f ms" : ms < 100 ? "%.1f ms" : "%.0f ms", ms) + Format(" ±%.0f%%", s.spread * 100);
}

std::string Size(double bytes) {
  if (bytes >= kMiB) return Format("%.0f MiB", bytes / kMiB);
  return Format("%.0f KB", bytes / 1000);
}

std::string Verdict(bool met) { return met ? "met" : "MISSED"; }

// Peak resident memory of the compiler against the inputs, the output and
// 32 MiB.
std::string MemoryCell(const Case& c, const Stats& compiler) {
  // Inputs of 9 MiB and an output of 7 MiB allow 48 MiB. The output's size is read from disk, so
  // this has to come before Finish.
  const double budget = static_cast<double>(c.declaration_bytes + c.script_bytes + c.OutputBytes()) / kMiB + 32;
  return Format("%.0f", compiler.peak_mib) + Format(" / %.0f MiB ", budget) + Verdict(compiler.peak_mib <= budget);
}

struct FloorRow {
  std::string label;
  Case c;
  std::vector<Stats> stats;  // compiler, dd, cat, and the build before when there is one
  double target;
  std::string memory;
};

// With the sound, success.wav lies in the working directory: the compiler
// goes as far as asking ALSA for the device that is not there.
FloorRow AgainstFloor(const Settings& settings, const std::string& label, const std::string& name,
                      const CorpusOptions& options, int rounds, double target, bool with_sound = false) {
  Case c = MakeCase(settings, name, options);
  if (with_sound) fs::copy_file(settings.sound, c.src / "success.wav");
  std::cerr << "  measuring " << name << "\n";
  std::vector<Command> commands{c.Compiler(settings), c.Dd(), c.Cat()};
  if (!settings.before.empty()) commands.push_back(c.Before(settings));
  std::vector<Stats> stats = Measure(settings, commands, rounds);
  if (options.Kind == ScriptKind::Plain && !SameBytes(c.Script(), c.Output())) Fail(name + ": output differs");
  const std::string memory = MemoryCell(c, stats[0]);
  return {label, c, std::move(stats), target, memory};
}

Stats CompilerOnly(const Settings& settings, const Case& c, int rounds) {
  std::cerr << "  measuring " << c.name << "\n";
  return Measure(settings, {c.Compiler(settings)}, rounds).front();
}

void Finish(const Case& c) { fs::remove_all(c.dir); }

// The runs against the floor, with the build before beside them when there
// is one: both ratios come from the same rounds.
void PrintFloors(const Settings& settings, const std::vector<FloorRow>& floors) {
  const bool before = !settings.before.empty();
  std::cout << "\nWhole runs against the floor (median of " << settings.runs << " runs for 128 MiB, "
            << settings.runs * 3 << " otherwise; ± is half the range):\n\n"
            << "| Script | Size | Varnel_2B | dd floor | cat | Varnel_2B / dd | Target | Verdict |"
            << (before ? " Before | Before / dd |" : "") << "\n|---|---|---|---|---|---|---|---|"
            << (before ? "---|---|" : "") << "\n";
  for (const FloorRow& row : floors) {
    const double ratio = row.stats[0].median / row.stats[1].median;
    std::cout << "| " << row.label << " | " << Size(static_cast<double>(row.c.script_bytes)) << " | "
              << Time(row.stats[0]) << " | " << Time(row.stats[1]) << " | " << Time(row.stats[2]) << " | "
              << Format("%.2f", ratio) << " | <= " << Format("%g", row.target) << " | " << Verdict(ratio <= row.target)
              << " |";
    if (before) {
      std::cout << " " << Time(row.stats[3]) << " | " << Format("%.2f", row.stats[3].median / row.stats[1].median)
                << " |";
    }
    std::cout << "\n";
  }
}

int Main(const Settings& settings) {
  const int large = settings.runs;
  const int small = settings.runs * 3;
  std::vector<std::string> growth_rows;
  std::vector<std::string> memory_rows;

  // Whole runs against the floor.
  std::vector<FloorRow> floors;
  CorpusOptions typical;
  typical.Declarations = 1000;
  typical.ScriptBytes = 128 << 20;
  const auto wanted = [&](const std::string& name) {
    return settings.only.empty() || std::find(settings.only.begin(), settings.only.end(), name) != settings.only.end();
  };
  if (wanted("typical128m")) {
    floors.push_back(AgainstFloor(settings, "typical, 1 000 declarations", "typical128m", typical, large, 1.3));
    Finish(floors.back().c);
  }
  CorpusOptions plain = typical;
  plain.Kind = ScriptKind::Plain;
  if (wanted("plain128m")) {
    floors.push_back(AgainstFloor(settings, "plain text, no special byte", "plain128m", plain, large, 1.1));
    Finish(floors.back().c);
  }
  CorpusOptions typical8 = typical;
  typical8.ScriptBytes = 8 << 20;
  if (wanted("typical8m")) {
    floors.push_back(AgainstFloor(settings, "typical, 1 000 declarations", "typical8m", typical8, small, 1.6));
    Finish(floors.back().c);
  }
  CorpusOptions typical100k;
  typical100k.Declarations = 100;
  typical100k.ScriptBytes = 100000;
  if (wanted("typical100k")) {
    floors.push_back(AgainstFloor(settings, "typical, 100 declarations", "typical100k", typical100k, small, 1.4));
    Finish(floors.back().c);
  }
  if (wanted("sound100k")) {
    floors.push_back(
        AgainstFloor(settings, "the same, success.wav and no device", "sound100k", typical100k, small, 1.5, true));
    Finish(floors.back().c);
  }
  if (!settings.only.empty()) {
    PrintFloors(settings, floors);
    return 0;
  }

  // Per byte: the time above a 1 KiB script with the same declarations.
  CorpusOptions tiny = typical;
  tiny.ScriptBytes = 1024;
  const Case tiny_case = MakeCase(settings, "typical1k", tiny);
  const Stats tiny_stats = CompilerOnly(settings, tiny_case, small);
  Finish(tiny_case);
  {
    const FloorRow& big = floors[0];
    const FloorRow& mid = floors[2];
    const double per_mid = (mid.stats[0].median - tiny_stats.median) / static_cast<double>(mid.c.script_bytes);
    const double per_big = (big.stats[0].median - tiny_stats.median) / static_cast<double>(big.c.script_bytes);
    growth_rows.push_back("| script bytes, typical | 8 MiB | 128 MiB | " + Format("%.2f ns", per_mid * 1e9) + " | " +
                          Format("%.2f ns", per_big * 1e9) + " | " + Format("%.2f", per_big / per_mid) +
                          " | <= 1.2 | " + Verdict(per_big / per_mid <= 1.2) + " |");
  }

  // sed with one s/// per reference form of each declared name.
  std::string sed_row;
  {
    CorpusOptions simple;
    simple.Kind = ScriptKind::Simple;
    simple.Declarations = 100;
    simple.ScriptBytes = 1 << 20;
    const Case c = MakeCase(settings, "sed1m", simple);
    std::cerr << "  measuring sed1m\n";
    const std::vector<Stats> stats = Measure(settings, {c.Compiler(settings), c.Sed(), c.Dd()}, small);
    const bool same = SameBytes(c.Output(), c.dir / "sed.out");
    const double ratio = stats[1].median / stats[0].median;
    // What any program that leaves its output on disk could reach at best.
    const double floor_ratio = stats[1].median / stats[2].median;
    sed_row = "| 100 declarations, " + Size(static_cast<double>(c.script_bytes)) + " script | " + Time(stats[0]) +
              " | " + Time(stats[1]) + " | " + Time(stats[2]) + " | " + Format("%.0f", ratio) + " | " +
              Format("%.0f", floor_ratio) + " | >= 100 | " + Verdict(ratio >= 100) + " | " +
              (same ? "identical" : "DIFFERENT") + " |";
    memory_rows.push_back("| sed corpus | " + MemoryCell(c, stats[0]) + " |");
    Finish(c);
  }

  // Per declaration: the time above 10 declarations with the same script.
  {
    CorpusOptions decl;
    decl.Kind = ScriptKind::Simple;
    decl.ScriptBytes = 16 * 1024;
    std::vector<Stats> stats;
    for (const std::size_t count : {std::size_t{10}, std::size_t{10000}, std::size_t{1000000}}) {
      decl.Declarations = count;
      const Case c = MakeCase(settings, "declarations" + std::to_string(count), decl);
      stats.push_back(CompilerOnly(settings, c, small));
      memory_rows.push_back("| " + std::to_string(count) + " declarations | " + MemoryCell(c, stats.back()) + " |");
      Finish(c);
    }
    const double per_small = (stats[1].median - stats[0].median) / 9990;
    const double per_large = (stats[2].median - stats[0].median) / 999990;
    growth_rows.push_back("| declarations | 10 000 | 1 000 000 | " + Format("%.0f ns", per_small * 1e9) + " | " +
                          Format("%.0f ns", per_large * 1e9) + " | " + Format("%.2f", per_large / per_small) +
                          " | <= 1.5 | " + Verdict(per_large / per_small <= 1.5) + " |");
  }

  // Per script-local declaration, "~~" every 1 000: the time above none.
  {
    CorpusOptions locals;
    locals.Kind = ScriptKind::Locals;
    locals.Declarations = 10;
    std::vector<Stats> stats;
    for (const std::size_t count : {std::size_t{0}, std::size_t{10000}, std::size_t{100000}}) {
      locals.Locals = count;
      const Case c = MakeCase(settings, "locals" + std::to_string(count), locals);
      stats.push_back(CompilerOnly(settings, c, small));
      Finish(c);
    }
    const double per_small = (stats[1].median - stats[0].median) / 10000;
    const double per_large = (stats[2].median - stats[0].median) / 100000;
    growth_rows.push_back("| script-local declarations, ~~ every 1 000 | 10 000 | 100 000 | " +
                          Format("%.0f ns", per_small * 1e9) + " | " + Format("%.0f ns", per_large * 1e9) + " | " +
                          Format("%.2f", per_large / per_small) + " | <= 1.5 | " +
                          Verdict(per_large / per_small <= 1.5) + " |");
  }

  PrintFloors(settings, floors);
  std::cout << "\nAgainst sed -f (one s/// per reference form of each name; outputs compared; the dd floor on the "
               "same script shows what a durable write allows at best):\n\n"
            << "| Corpus | Varnel_2B | sed -f | dd floor | sed / Varnel_2B | sed / dd | Target | Verdict | Outputs |\n"
            << "|---|---|---|---|---|---|---|---|---|\n"
            << sed_row << "\n";
  std::cout << "\nGrowth (time above a small run of the same kind, per unit):\n\n"
            << "| Growing | Small | Large | Per unit, small | Per unit, large | Ratio | Target | Verdict |\n"
            << "|---|---|---|---|---|---|---|---|\n";
  for (const std::string& row : growth_rows) std::cout << row << "\n";
  std::cout << "\nPeak memory of Varnel_2B (peak RSS / inputs + output + 32 MiB):\n\n"
            << "| Run | Peak / budget |\n|---|---|\n";
  for (const FloorRow& row : floors) {
    std::cout << "| " << row.label << ", " << Size(static_cast<double>(row.c.script_bytes)) << " | " << row.memory
              << " |\n";
  }
  for (const std::string& row : memory_rows) std::cout << row << "\n";
  return 0;
}

}  // namespace
}  // namespace varnel::bench

int main(int argc, char** argv) {
  varnel::bench::Settings settings;
  settings.corpus_tool = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "varnel-corpus").string();
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const std::string value = argv[i + 1];
    if (option == "--compiler") {
      settings.compiler = std::filesystem::absolute(value).string();
    } else if (option == "--before") {
      settings.before = std::filesystem::absolute(value).string();
    } else if (option == "--only") {
      for (std::size_t start = 0; start <= value.size();) {
        const std::size_t comma = std::min(value.find(',', start), value.size());
        settings.only.push_back(value.substr(start, comma - start));
        start = comma + 1;
      }
    } else if (option == "--alsa-config") {
      settings.alsa_config = std::filesystem::absolute(value).string();
    } else if (option == "--sound") {
      settings.sound = std::filesystem::absolute(value);
    } else if (option == "--work") {
      settings.work = std::filesystem::absolute(value);
    } else if (option == "--runs") {
      settings.runs = std::atoi(value.c_str());
    } else if (option == "--seed") {
      settings.seed = std::strtoull(value.c_str(), nullptr, 10);
    } else {
      varnel::bench::Fail("unknown option " + option);
    }
  }
  if (argc % 2 == 0 || settings.compiler.empty() || settings.alsa_config.empty() || settings.sound.empty() ||
      settings.work.empty() || settings.runs < 1) {
    varnel::bench::Fail(
        "usage: varnel-bench --compiler PATH --alsa-config FILE --sound WAV --work DIR [--runs N] [--seed N]"
        " [--before PATH] [--only NAME,...]");
  }
  return varnel::bench::Main(settings);
}
