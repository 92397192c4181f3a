// A listener that hears nothing. A parse or pass with a listener takes
// every construct the general way, through the handlers, so a run with this
// one is the general path that the tests and fuzzers hold the fast paths of
// a run without one to.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "compiler/stage/pass_listener.h"

namespace varnel {

class DeafListener final : public PassListener {
 public:
  void ConstantDeclared(std::string_view, std::string_view, std::string_view) override {}
  void VariableDeclared(std::string_view, std::string_view, std::string_view) override {}
  void LocalDeclared(std::string_view, std::string_view, std::string_view) override {}
  void LocalsCleared(std::string_view) override {}
  void VariableReferenced(std::string_view, std::string_view, std::int32_t, std::optional<std::string_view>) override {}
  void ConstantReferenced(std::string_view, std::string_view, std::optional<std::string_view>) override {}
};

}  // namespace varnel
