/*
 * Parses PSF1 and PSF2 console fonts from a byte span into a PsfFont. parsePsf picks the version
 * from the leading magic bytes, and a ByteReader walks the header, the glyph bitmaps and the
 * Unicode table, turning every overrun into a FontError. Both versions first read all the bitmaps
 * through readGlyphs, which also gives codePoints one empty entry per glyph. They then fill those
 * entries from the table in glyph order, leaving out sequences. glyphOf searches the result
 * linearly.
 */
#include "fontgen/PsfFont.h"

#include <algorithm>
#include <string_view>

#include "textmode/Cp437.h"

namespace duomaze {
namespace {

constexpr std::uint8_t kPsf1Magic[] = {0x36, 0x04};
constexpr std::uint8_t kPsf1Mode512 = 0x01;
constexpr std::uint8_t kPsf1ModeHasTable = 0x02;
constexpr std::uint8_t kPsf1ModeHasSequences = 0x04;
constexpr std::uint16_t kPsf1Separator = 0xFFFF;
constexpr std::uint16_t kPsf1StartSequence = 0xFFFE;

constexpr std::uint8_t kPsf2Magic[] = {0x72, 0xB5, 0x4A, 0x86};
constexpr std::uint32_t kPsf2HasTable = 0x01;
constexpr std::uint8_t kPsf2Separator = 0xFF;
constexpr std::uint8_t kPsf2StartSequence = 0xFE;

// Reads little-endian fields and fails cleanly at the end of the data.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  [[nodiscard]] bool atEnd() const { return position_ >= bytes_.size(); }
  [[nodiscard]] std::size_t position() const { return position_; }
  void seek(std::size_t position) {
    if (position > bytes_.size()) {
      throw FontError("font header points past the end of the file");
    }
    position_ = position;
  }
  std::uint8_t byte() { return take(1)[0]; }
  [[nodiscard]] std::span<const std::uint8_t> rest() const { return bytes_.subspan(position_); }
  std::uint16_t u16() {
    const auto b = take(2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  }
  std::uint32_t u32() {
    const auto b = take(4);
    return std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
           (std::uint32_t{b[3]} << 24);
  }
  // The check compares count with the bytes left, so a huge count cannot wrap around an addition.
  // Because seek and take never move position_ past size, the subtraction never underflows.
  std::span<const std::uint8_t> take(std::size_t count) {
    if (count > bytes_.size() - position_) {
      throw FontError("font file ends early");
    }
    const auto part = bytes_.subspan(position_, count);
    position_ += count;
    return part;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

bool startsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> magic) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

void readGlyphs(ByteReader& reader, PsfFont& font, std::size_t count, std::size_t glyphBytes) {
  font.glyphs.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto rows = reader.take(glyphBytes);
    font.glyphs.emplace_back(rows.begin(), rows.end());
  }
  font.codePoints.resize(count);
}

// One UTF-8 character of a PSF2 table entry.
char32_t readUtf8(ByteReader& reader) {
  const std::span<const std::uint8_t> rest = reader.rest();
  if (rest.empty()) {
    throw FontError("font file ends early");
  }
  // decodeUtf8 reports in length how many bytes the character used, and only after a successful
  // decode are those bytes taken from the reader.
  const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
  std::size_t length = 0;
  const std::optional<char32_t> codePoint = decodeUtf8(text, length);
  if (!codePoint) {
    throw FontError("bad UTF-8 in the font's Unicode table");
  }
  reader.take(length);
  return *codePoint;
}

PsfFont parsePsf1(ByteReader& reader) {
  reader.take(2);
  const std::uint8_t mode = reader.byte();
  const std::uint8_t height = reader.byte();
  // Without either flag there is no table to fill codePoints from, so the font is refused.
  if ((mode & (kPsf1ModeHasTable | kPsf1ModeHasSequences)) == 0) {
    throw FontError("font has no Unicode table");
  }
  if (height == 0) {
    throw FontError("font has glyphs of height 0");
  }
  PsfFont font;
  font.width = 8;
  font.height = height;
  // Mode 0x01 doubles the glyph count: for example, mode 0x03 means 512 glyphs with a table. Each
  // PSF1 glyph is height bytes, one byte per 8-pixel row.
  const std::size_t count = (mode & kPsf1Mode512) != 0 ? 512 : 256;
  readGlyphs(reader, font, count, height);
  for (auto& entry : font.codePoints) {
    bool inSequence = false;
    // Each glyph's entry is a run of 16-bit values up to the separator, and after a start-sequence
    // marker the rest of the entry is skipped. For example, the values A, FFFE, B, C, FFFF add
    // only A.
    for (std::uint16_t value = reader.u16(); value != kPsf1Separator; value = reader.u16()) {
      if (value == kPsf1StartSequence) {
        inSequence = true;
      } else if (!inSequence) {
        entry.push_back(value);
      }
    }
  }
  return font;
}

PsfFont parsePsf2(ByteReader& reader) {
  reader.take(4);
  reader.u32();  // version
  const std::uint32_t headerSize = reader.u32();
  const std::uint32_t flags = reader.u32();
  const std::uint32_t count = reader.u32();
  const std::uint32_t glyphBytes = reader.u32();
  const std::uint32_t height = reader.u32();
  const std::uint32_t width = reader.u32();
  if ((flags & kPsf2HasTable) == 0) {
    throw FontError("font has no Unicode table");
  }
  // A width of 12 needs two bytes per row, so a height of 16 must come with glyphBytes of 32. The
  // 64-pixel and 65536-glyph caps bound the sizes before readGlyphs reserves space.
  if (width == 0 || height == 0 || width > 64 || height > 64 || count > 65536 ||
      glyphBytes != height * ((width + 7) / 8)) {
    throw FontError("font header has inconsistent glyph sizes");
  }
  PsfFont font;
  font.width = static_cast<int>(width);
  font.height = static_cast<int>(height);
  // Glyphs start at headerSize rather than just after the fields read so far, so a longer header's
  // extra bytes are skipped.
  reader.seek(headerSize);
  readGlyphs(reader, font, count, glyphBytes);
  for (auto& entry : font.codePoints) {
    bool inSequence = false;
    while (true) {
      // One byte is read to test for the two one-byte markers. If it is neither, the reader goes
      // back to start and reads the whole UTF-8 character from there.
      const std::size_t start = reader.position();
      const std::uint8_t next = reader.byte();
      if (next == kPsf2Separator) {
        break;
      }
      if (next == kPsf2StartSequence) {
        inSequence = true;
        continue;
      }
      reader.seek(start);
      const char32_t codePoint = readUtf8(reader);
      if (!inSequence) {
        entry.push_back(codePoint);
      }
    }
  }
  return font;
}

}  // namespace

// Returns the lowest glyph index whose entry holds the code point, so a code point listed by
// several glyphs resolves to the first of them.
std::optional<std::size_t> PsfFont::glyphOf(char32_t codePoint) const {
  for (std::size_t i = 0; i < codePoints.size(); ++i) {
    if (std::find(codePoints[i].begin(), codePoints[i].end(), codePoint) != codePoints[i].end()) {
      return i;
    }
  }
  return std::nullopt;
}

PsfFont parsePsf(std::span<const std::uint8_t> bytes) {
  ByteReader reader(bytes);
  if (startsWith(bytes, kPsf1Magic)) {
    return parsePsf1(reader);
  }
  if (startsWith(bytes, kPsf2Magic)) {
    return parsePsf2(reader);
  }
  throw FontError("not a PSF console font");
}

}  // namespace duomaze
