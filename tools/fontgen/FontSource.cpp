#include "fontgen/FontSource.h"

#include <cstdio>

namespace duomaze {
namespace {

void appendTable(std::string& out, const char* name, int height, const Cp437GlyphSet& glyphs) {
  out +=
      "constexpr std::array<std::uint8_t, 256 * " + std::to_string(height) + "> " + name + " = {\n";
  for (std::size_t code = 0; code < glyphs.size(); ++code) {
    char line[32];
    std::snprintf(line, sizeof line, "    // 0x%02X ", static_cast<unsigned>(code));
    out += line + glyphs[code].origin + "\n   ";
    for (const std::uint8_t row : glyphs[code].rows) {
      std::snprintf(line, sizeof line, " 0x%02X,", row);
      out += line;
    }
    out += "\n";
  }
  out += "};\n\n";
}

}  // namespace

std::string fontSource(const Cp437GlyphSet& glyphs8x16, const Cp437GlyphSet& glyphs8x8) {
  std::string out =
      "// Generated at build time by duomaze-fontgen from the console fonts of Debian's\n"
      "// console-setup-linux package. Do not edit; the build writes it anew.\n"
      "#include <array>\n"
      "#include <cstdint>\n"
      "\n"
      "#include \"textmode/Font.h\"\n"
      "\n"
      "namespace duomaze {\n"
      "namespace {\n"
      "\n";
  appendTable(out, "kGlyphs8x16", 16, glyphs8x16);
  appendTable(out, "kGlyphs8x8", 8, glyphs8x8);
  out +=
      "constexpr Font kFont8x16{16, kGlyphs8x16};\n"
      "constexpr Font kFont8x8{8, kGlyphs8x8};\n"
      "\n"
      "}  // namespace\n"
      "\n"
      "const Font& font8x16() { return kFont8x16; }\n"
      "const Font& font8x8() { return kFont8x8; }\n"
      "\n"
      "}  // namespace duomaze\n";
  return out;
}

}  // namespace duomaze
