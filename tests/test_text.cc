/*
 * Both overloads end in Utf8ToCp1251; the u8 one first views its char8_t bytes as char.
 */
#include "test_text.h"

#include "text/cp1251.h"

namespace varnel {

std::string W(std::string_view utf8) { return Utf8ToCp1251(utf8); }

std::string W(std::u8string_view utf8) {
  return Utf8ToCp1251(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

}  // namespace varnel
