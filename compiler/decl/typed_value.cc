/*
 * Kind is set only once the number has parsed, so a failure returns the default value; Text views
 * the caller's bytes.
 */
#include "compiler/decl/typed_value.h"

#include "compiler/scan/text_ops.h"

namespace varnel {

TVar ParseTypedValue(std::string_view text) {
  TVar value;
  if (text.size() < 2) return value;
  const auto number = ParseInteger(text.substr(1));
  if (!number) return value;
  value.Kind = static_cast<unsigned char>(text[0]);
  value.Number = *number;
  value.Text = text.substr(1);
  return value;
}

}  // namespace varnel
