// What the declaration parser and the script pass met, for a tool that wants
// to know more than the translation (the language server). Every text is a
// view into the file being scanned, so its place is its offset there; values
// may also lie in a table's own store.
//
// A run with a listener takes every construct the general way: the fast
// paths are off, so the listener hears each construct from its handler, in
// order. The script pass and the reference handlers take the listener as a
// template parameter (kListen), and a compile runs the instances without
// one, which pay nothing for it; the declaration parser and the "~" parser
// test the pointer once per item.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace varnel {

class PassListener {
 public:
  virtual ~PassListener() = default;

  // The declaration file. whole runs from the first byte of the item to the
  // end of its value (the closing quote of a constant).
  virtual void ConstantDeclared(std::string_view whole, std::string_view name, std::string_view text) = 0;
  virtual void VariableDeclared(std::string_view whole, std::string_view name, std::string_view value) = 0;

  // The script: a "~" declaration ("~" to the end of its value), and "~~".
  virtual void LocalDeclared(std::string_view whole, std::string_view name, std::string_view value) = 0;
  virtual void LocalsCleared(std::string_view tildes) = 0;

  // A reference, sigil to closing byte. name is without its [index]; value
  // (kind byte and number text) or text is nullopt for an undeclared name,
  // reported just before the run ends on it.
  virtual void VariableReferenced(std::string_view whole, std::string_view name, std::int32_t index,
                                  std::optional<std::string_view> value) = 0;
  virtual void ConstantReferenced(std::string_view whole, std::string_view name,
                                  std::optional<std::string_view> text) = 0;
};

}  // namespace varnel
