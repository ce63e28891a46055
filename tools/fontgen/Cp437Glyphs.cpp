/*
 * Builds a full code page 437 glyph set from 8-pixel-wide PSF fonts. For each code, the fonts are
 * searched in the given order through their Unicode tables: first only glyphs that no other code
 * page 437 character shares, then any glyph. Codes that no font covers, and codes forced by the
 * caller, are squeezed from the same code's glyph in a taller set. The squeeze is aligned by the
 * baseline of the capital H in both sets. squeezeGlyph shortens a glyph by dropping repeated rows
 * and then merging the most alike neighbouring rows.
 */
#include "fontgen/Cp437Glyphs.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <map>
#include <optional>

#include "textmode/Cp437.h"

namespace duomaze {
namespace {

// Unicode has two black triangles pointing right and left; fonts list code page 437's 0x10
// and 0x11 under either.
constexpr std::pair<char32_t, char32_t> kAlternatives[] = {{0x25BA, 0x25B6}, {0x25C4, 0x25C0}};

// The capital H marks the baseline of both sets.
constexpr std::uint8_t kCapitalH = 'H';

std::string hex(const char* format, unsigned value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The main code point comes first; the two triangle codes also get their alternative code point.
std::vector<char32_t> codePointsFor(std::uint8_t code) {
  const char32_t main = cp437ToUnicode(code);
  std::vector<char32_t> codePoints{main};
  for (const auto& [codePoint, alternative] : kAlternatives) {
    if (codePoint == main) {
      codePoints.push_back(alternative);
    }
  }
  return codePoints;
}

// Which code page 437 character each code point stands for.
std::map<char32_t, std::uint8_t> cp437Codes() {
  std::map<char32_t, std::uint8_t> codes;
  // Code 0 is left out because it is always blank. emplace keeps the first code when two codes
  // share a code point.
  for (int code = 1; code < 256; ++code) {
    codes.emplace(cp437ToUnicode(static_cast<std::uint8_t>(code)), static_cast<std::uint8_t>(code));
  }
  return codes;
}

// True when the glyph's table also lists a code point that belongs to a different code page 437
// code.
bool standsForOthers(const PsfFont& font, std::size_t glyph, std::uint8_t code,
                     const std::map<char32_t, std::uint8_t>& codes) {
  return std::any_of(font.codePoints[glyph].begin(), font.codePoints[glyph].end(),
                     [&](char32_t codePoint) {
                       const auto found = codes.find(codePoint);
                       return found != codes.end() && found->second != code;
                     });
}

// The first font and the first code point that give a glyph win; the origin records both.
std::optional<Cp437Glyph> findGlyph(std::span<const NamedFont> fonts, std::uint8_t code,
                                    const std::map<char32_t, std::uint8_t>& codes,
                                    bool ownGlyphOnly) {
  for (const NamedFont& named : fonts) {
    for (const char32_t codePoint : codePointsFor(code)) {
      const auto glyph = named.font.glyphOf(codePoint);
      if (glyph && !(ownGlyphOnly && standsForOthers(named.font, *glyph, code, codes))) {
        return Cp437Glyph{named.font.glyphs[*glyph],
                          hex("U+%04X", codePoint) + " from " + named.name};
      }
    }
  }
  return std::nullopt;
}

// -1 for a glyph with no ink.
int lastInkRow(std::span<const std::uint8_t> rows) {
  for (auto row = static_cast<int>(rows.size()) - 1; row >= 0; --row) {
    if (rows[static_cast<std::size_t>(row)] != 0) {
      return row;
    }
  }
  return -1;
}

int floorHalf(int value) {
  // Rounds toward minus infinity: 3 gives 1 and -3 gives -2.
  return value >= 0 ? value / 2 : -((1 - value) / 2);
}

void checkFonts(std::span<const NamedFont> fonts, int height) {
  if (fonts.empty()) {
    throw FontError("no font given for the " + std::to_string(height) + "-row glyphs");
  }
  for (const NamedFont& named : fonts) {
    if (named.font.width != 8 || named.font.height != height) {
      throw FontError(named.name + " has " + std::to_string(named.font.width) + "x" +
                      std::to_string(named.font.height) + " glyphs, not 8x" +
                      std::to_string(height));
    }
  }
}

}  // namespace

// Rows of ink above the top row are dropped along with the empty rows, and only the ink from top
// to bottom is fitted.
std::vector<std::uint8_t> squeezeGlyph(std::span<const std::uint8_t> tall, int tallBaseline,
                                       int shortHeight, int shortBaseline) {
  std::vector<std::uint8_t> squeezed(static_cast<std::size_t>(shortHeight), 0);
  const int bottom = lastInkRow(tall);
  if (bottom < 0) {
    return squeezed;
  }
  const auto top = static_cast<std::size_t>(
      std::find_if(tall.begin(), tall.end(), [](std::uint8_t row) { return row != 0; }) -
      tall.begin());
  std::vector<std::uint8_t> ink(tall.begin() + static_cast<std::ptrdiff_t>(top),
                                tall.begin() + bottom + 1);
  // The ink must fit in rows 0 through shortBaseline.
  const auto fitting = static_cast<std::size_t>(shortBaseline) + 1;
  while (ink.size() > fitting) {
    // The longest run of repeated rows loses a row; without repeats, the two neighbouring rows
    // that differ in the fewest pixels become one.
    std::size_t runStart = 0;
    std::size_t runLength = 1;
    // Finds the longest run of equal rows; of equal lengths, the first run wins.
    for (std::size_t i = 0; i < ink.size();) {
      std::size_t j = i + 1;
      while (j < ink.size() && ink[j] == ink[i]) {
        ++j;
      }
      if (j - i > runLength) {
        runStart = i;
        runLength = j - i;
      }
      i = j;
    }
    if (runLength > 1) {
      ink.erase(ink.begin() + static_cast<std::ptrdiff_t>(runStart));
      continue;
    }
    std::size_t closest = 0;
    // Of equally close pairs, the first pair is kept; the pair is merged by OR-ing its pixels, so
    // no ink is lost.
    for (std::size_t i = 1; i + 1 < ink.size(); ++i) {
      if (std::popcount(static_cast<unsigned>(ink[i] ^ ink[i + 1])) <
          std::popcount(static_cast<unsigned>(ink[closest] ^ ink[closest + 1]))) {
        closest = i;
      }
    }
    ink[closest] = static_cast<std::uint8_t>(ink[closest] | ink[closest + 1]);
    ink.erase(ink.begin() + static_cast<std::ptrdiff_t>(closest) + 1);
  }
  const int rows = static_cast<int>(ink.size());
  // tallBaseline - bottom is negative for a descender. Example: a bottom row 3 below the tall
  // baseline gives floorHalf(-3) = -2, so the glyph ends 2 rows below the short baseline. The
  // clamp keeps all rows inside the cell.
  const int shortBottom =
      std::clamp(shortBaseline - floorHalf(tallBaseline - bottom), rows - 1, shortHeight - 1);
  std::copy(ink.begin(), ink.end(),
            squeezed.begin() + (static_cast<std::ptrdiff_t>(shortBottom) - rows + 1));
  return squeezed;
}

Cp437GlyphSet chooseCp437Glyphs(std::span<const NamedFont> fonts, int height,
                                const Cp437GlyphSet* taller,
                                std::span<const std::uint8_t> squeezeAnyway) {
  checkFonts(fonts, height);
  const auto codes = cp437Codes();
  Cp437GlyphSet glyphs;
  // Code 0 is a blank glyph of the requested height.
  glyphs[0] = {std::vector<std::uint8_t>(static_cast<std::size_t>(height), 0), "blank"};
  std::vector<std::uint8_t> toSqueeze;
  for (int code = 1; code < 256; ++code) {
    const auto byte = static_cast<std::uint8_t>(code);
    // Forced codes skip the font search entirely.
    if (std::find(squeezeAnyway.begin(), squeezeAnyway.end(), byte) != squeezeAnyway.end()) {
      toSqueeze.push_back(byte);
      continue;
    }
    // The first pass refuses shared glyphs, so a glyph that a table lets stand for several
    // characters is used only as a last resort.
    auto glyph = findGlyph(fonts, byte, codes, true);
    if (!glyph) {
      glyph = findGlyph(fonts, byte, codes, false);
    }
    if (glyph) {
      glyphs[byte] = std::move(*glyph);
    } else {
      toSqueeze.push_back(byte);
    }
  }
  if (toSqueeze.empty()) {
    return glyphs;
  }
  // Squeezing needs a taller set and a capital H with ink at this height to serve as a baseline;
  // otherwise every missing code is named with its code point.
  if (taller == nullptr || lastInkRow(glyphs[kCapitalH].rows) < 0) {
    std::string list;
    for (const std::uint8_t code : toSqueeze) {
      list += hex(" 0x%02X", code) + hex(" (U+%04X)", cp437ToUnicode(code));
    }
    throw FontError("no usable 8x" + std::to_string(height) + " glyph for" + list);
  }
  const int tallBaseline = lastInkRow((*taller)[kCapitalH].rows);
  const int shortBaseline = lastInkRow(glyphs[kCapitalH].rows);
  for (const std::uint8_t code : toSqueeze) {
    // The taller set's glyph for the same code is used; a blank glyph there gives a blank glyph
    // here.
    glyphs[code] = {squeezeGlyph((*taller)[code].rows, tallBaseline, height, shortBaseline),
                    hex("U+%04X", cp437ToUnicode(code)) + " squeezed from the " +
                        std::to_string((*taller)[code].rows.size()) + "-row glyph"};
  }
  return glyphs;
}

}  // namespace duomaze
