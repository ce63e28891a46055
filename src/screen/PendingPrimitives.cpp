// Temporary: the font services are being written on their own branch; these keep the rest
// of the program linking until they land.
#include "screen/Font.h"

namespace duomaze {

namespace {
constexpr std::uint8_t kBlank[256 * 16] = {};
}
const Font& font8x16() {
  static const Font font{16, kBlank};
  return font;
}
const Font& font8x8() {
  static const Font font{8, std::span<const std::uint8_t>(kBlank, 256 * 8)};
  return font;
}

}  // namespace duomaze
