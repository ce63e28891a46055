// duomaze-fontgen: converts console fonts into the code page 437 glyph tables of the 640x480
// and 320x200 screens, as C++ source.
//
//   duomaze-fontgen OUTPUT.cpp --8x16 FONT... --8x8 FONT... [--squeeze-8x8 CODE...]
//
// Each FONT is a PSF console font with a Unicode table, gzip-compressed or not; the fonts of a
// size are searched in the order given. A character missing from every 8x8 font, and each code
// page 437 CODE (hexadecimal) given after --squeeze-8x8, is squeezed from its 8x16 glyph. Exit
// status 1 when a font cannot be read or lacks a glyph.
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <vector>

#include "fileio/OutputFile.h"
#include "fontgen/Cp437Glyphs.h"
#include "fontgen/FontSource.h"
#include "fontgen/GzipFile.h"
#include "fontgen/PsfFont.h"

namespace {

using duomaze::NamedFont;

struct Arguments {
  std::filesystem::path output;
  std::vector<std::filesystem::path> fonts8x16;
  std::vector<std::filesystem::path> fonts8x8;
  std::vector<std::uint8_t> squeeze8x8;
};

bool parseCode(std::string_view text, std::vector<std::uint8_t>& codes) {
  unsigned code = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code, 16);
  if (error != std::errc{} || end != text.data() + text.size() || code > 255) {
    return false;
  }
  codes.push_back(static_cast<std::uint8_t>(code));
  return true;
}

bool parseArguments(int argc, char** argv, Arguments& arguments) {
  if (argc < 2) {
    return false;
  }
  arguments.output = argv[1];
  std::vector<std::filesystem::path>* group = nullptr;
  bool codes = false;
  for (int i = 2; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--8x16" || argument == "--8x8") {
      group = argument == "--8x16" ? &arguments.fonts8x16 : &arguments.fonts8x8;
      codes = false;
    } else if (argument == "--squeeze-8x8") {
      codes = true;
    } else if (codes) {
      if (!parseCode(argument, arguments.squeeze8x8)) {
        return false;
      }
    } else if (group == nullptr) {
      return false;
    } else {
      group->emplace_back(argument);
    }
  }
  return !arguments.fonts8x16.empty() && !arguments.fonts8x8.empty();
}

std::vector<NamedFont> loadFonts(const std::vector<std::filesystem::path>& paths) {
  std::vector<NamedFont> fonts;
  for (const auto& path : paths) {
    try {
      fonts.push_back(
          {path.filename().string(), duomaze::parsePsf(duomaze::readPossiblyGzippedFile(path))});
    } catch (const duomaze::FontError& error) {
      throw duomaze::FontError(path.string() + ": " + error.what());
    }
  }
  return fonts;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  if (!parseArguments(argc, argv, arguments)) {
    std::cerr << "usage: duomaze-fontgen OUTPUT.cpp --8x16 FONT... --8x8 FONT... "
                 "[--squeeze-8x8 CODE...]\n";
    return 1;
  }
  try {
    const auto glyphs8x16 = duomaze::chooseCp437Glyphs(loadFonts(arguments.fonts8x16), 16, nullptr);
    const auto glyphs8x8 = duomaze::chooseCp437Glyphs(loadFonts(arguments.fonts8x8), 8, &glyphs8x16,
                                                      arguments.squeeze8x8);
    const std::string source = duomaze::fontSource(glyphs8x16, glyphs8x8);
    duomaze::OutputFile out(arguments.output, arguments.output.string());
    out.write(source);
    if (!out.commit()) {
      std::cerr << "duomaze-fontgen: " << out.error() << '\n';
      return 1;
    }
  } catch (const duomaze::FontError& error) {
    std::cerr << "duomaze-fontgen: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
