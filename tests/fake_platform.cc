#include "fake_platform.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "compiler/decl/declarations.h"
#include "compiler/run/run.h"
#include "compiler/stage/run_state.h"
#include "compiler/translate/script_pass.h"

namespace varnel {

std::string W(std::u8string_view utf8) {
  return Utf8ToCp1251(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

LoadStatus FakePlatform::LoadFile(const std::string& path, LoadedFile& file) {
  if (const auto failure = load_failures.find(path); failure != load_failures.end()) return failure->second;
  const auto found = files.find(path);
  if (found == files.end()) return LoadStatus::OpenFailed;
  if (found->second.empty()) return LoadStatus::Empty;
  file.Size = static_cast<std::int32_t>(found->second.size());
  file.Data.reset(new char[found->second.size()]);
  std::memcpy(file.Data.get(), found->second.data(), found->second.size());
  return LoadStatus::Ok;
}

bool FakePlatform::SameFile(const std::string& a, const std::string& b) {
  return a == b || std::find(same_files.begin(), same_files.end(), a) != same_files.end();
}

std::unique_ptr<ReplacementFile> FakePlatform::BeginReplacement(const std::string& path) {
  class Replacement final : public ReplacementFile {
   public:
    Replacement(FakePlatform& platform, std::string path) : platform_(platform), path_(std::move(path)) {}
    void Write(std::string_view bytes) override { bytes_.append(bytes); }
    WriteStatus Commit() override {
      platform_.written.push_back(path_);
      if (platform_.write_status == WriteStatus::Ok) platform_.files[path_] = bytes_;
      return platform_.write_status;
    }

   private:
    FakePlatform& platform_;
    std::string path_;
    std::string bytes_;
  };
  return std::make_unique<Replacement>(*this, path);
}

CompileResult Compile(std::string_view declarations, std::string_view script) {
  FakePlatform platform;
  platform.arguments = {"quest.erm"};
  platform.files["quest.txt"] = std::string(declarations);
  platform.files["quest.erm"] = std::string(script);
  CompileResult result;
  result.status = RunCompiler(platform);
  if (const auto out = platform.files.find("../quest.erm"); out != platform.files.end()) result.output = out->second;
  if (!platform.shown.empty()) result.message = platform.shown.back().Bytes();
  return result;
}

std::string LineTail(int line) { return W(u8"\r\nОшибка в строке №") + std::to_string(line); }

void ExpectTranslations(std::string_view declarations, const std::vector<ScriptCase>& cases) {
  for (const ScriptCase& c : cases) {
    const CompileResult result = Compile(declarations, c.script);
    EXPECT_EQ("", result.message) << c.script;
    EXPECT_EQ(0, result.status) << c.script;
    EXPECT_EQ(c.expected, result.output) << c.script;
  }
}

void ExpectMessages(std::string_view declarations, const std::vector<ScriptCase>& cases) {
  for (const ScriptCase& c : cases) {
    const CompileResult result = Compile(declarations, c.script);
    EXPECT_EQ(c.expected, result.message) << c.script;
    EXPECT_EQ(1, result.status) << c.script;
    EXPECT_EQ("", result.output) << "no output after a failure: " << c.script;
  }
}

CompileError TranslationError(std::string_view declarations, std::string_view script) {
  RunState state;
  try {
    InitCursor(state.Cursor, declarations.data(), static_cast<std::int32_t>(declarations.size()), kLF);
    ParseDeclarations(state.Cursor, state.GlobalVariables, state.Constants);
    InitCursor(state.Cursor, script.data(), static_cast<std::int32_t>(script.size()), kLF);
    ScriptPass pass{state.Cursor, state.GlobalVariables, state.Constants, state.LocalVariables, state.Output};
    TranslateScript(pass);
  } catch (CompileError& error) {
    return std::move(error);
  }
  return {};
}

std::string_view SpannedText(std::string_view file, const ErrorPlace& place) {
  if (place.Begin < 0 || place.Begin > place.End || static_cast<std::size_t>(place.End) > file.size()) {
    return "<outside the file>";
  }
  return file.substr(static_cast<std::size_t>(place.Begin), static_cast<std::size_t>(place.End - place.Begin));
}

}  // namespace varnel
