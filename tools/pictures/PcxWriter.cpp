/*
 * Turns an IndexedFrame into PCX bytes and writes them to a file. encodePcx builds the 128-byte
 * header, then copies each row into one reused buffer and run-length encodes it on its own into
 * the same vector. It ends with marker 12 and the whole palette passed through componentTo8Bit.
 * writePcx refuses an empty picture and hands all the bytes to OutputFile in one write.
 */
#include "pictures/PcxWriter.h"

#include <algorithm>

#include "fileio/OutputFile.h"

namespace duomaze {

namespace {

constexpr std::size_t kHeaderSize = 128;
constexpr std::uint8_t kManufacturer = 10;
constexpr std::uint8_t kVersion = 5;  // 256-colour palette at the end of the file
constexpr std::uint8_t kRunLengthEncoding = 1;
constexpr std::uint8_t kBitsPerPixel = 8;
constexpr std::uint8_t kPaletteMarker = 12;
constexpr std::uint8_t kRunFlag = 0xC0;
constexpr int kLongestRun = 63;
constexpr std::uint16_t kDotsPerInch = 72;

// Stores a little-endian 16-bit word; values outside 0 to 65535 wrap, so a left of -1 becomes 0xFF
// 0xFF.
void putWord(std::vector<std::uint8_t>& bytes, std::size_t offset, int value) {
  const auto word = static_cast<std::uint16_t>(value);
  bytes[offset] = static_cast<std::uint8_t>(word & 0xFF);
  bytes[offset + 1] = static_cast<std::uint8_t>(word >> 8);
}

// Rounds the width up to an even byte count: 319 gives 320, and 320 stays 320.
int bytesPerLine(const IndexedFrame& picture) {
  return (picture.width + 1) / 2 * 2;
}

std::vector<std::uint8_t> header(const IndexedFrame& picture, PcxPlacement placement) {
  std::vector<std::uint8_t> bytes(kHeaderSize, 0);
  bytes[0] = kManufacturer;
  bytes[1] = kVersion;
  bytes[2] = kRunLengthEncoding;
  bytes[3] = kBitsPerPixel;
  putWord(bytes, 4, placement.left);
  putWord(bytes, 6, placement.top);
  // The header holds the last column and row, not sizes: at left 0, a 320-wide picture gives xmax
  // 319.
  putWord(bytes, 8, placement.left + picture.width - 1);
  putWord(bytes, 10, placement.top + picture.height - 1);
  putWord(bytes, 12, kDotsPerInch);
  putWord(bytes, 14, kDotsPerInch);
  // The 16-colour palette of the header, for readers that look there.
  for (std::size_t entry = 0; entry < 16; ++entry) {
    const PaletteEntry& colour = picture.palette[entry];
    bytes[16 + 3 * entry] = componentTo8Bit(colour.red);
    bytes[17 + 3 * entry] = componentTo8Bit(colour.green);
    bytes[18 + 3 * entry] = componentTo8Bit(colour.blue);
  }
  bytes[65] = 1;  // planes
  putWord(bytes, 66, bytesPerLine(picture));
  putWord(bytes, 68, 1);  // palette information: colour
  return bytes;
}

// One scanline (pad byte included); runs never cross into the next scanline.
void encodeScanline(const std::vector<std::uint8_t>& line, std::vector<std::uint8_t>& out) {
  std::size_t start = 0;
  while (start < line.size()) {
    const std::uint8_t value = line[start];
    std::size_t length = 1;
    // The count shares its byte with the 0xC0 flag in the low six bits, so a run stops at 63 and
    // the rest starts a new run.
    while (start + length < line.size() && line[start + length] == value && length < kLongestRun) {
      ++length;
    }
    // A lone byte with both top bits set would read as a count, so it goes out as a run of one:
    // 0xC5 becomes 0xC1 0xC5.
    if (length > 1 || (value & kRunFlag) == kRunFlag) {
      out.push_back(static_cast<std::uint8_t>(kRunFlag | length));
    }
    out.push_back(value);
    start += length;
  }
}

}  // namespace

std::vector<std::uint8_t> encodePcx(const IndexedFrame& picture, PcxPlacement placement) {
  std::vector<std::uint8_t> bytes = header(picture, placement);
  // Sized to the padded width and zeroed once; each row overwrites only the first width bytes, so
  // any pad byte stays 0.
  std::vector<std::uint8_t> line(static_cast<std::size_t>(bytesPerLine(picture)), 0);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      line[static_cast<std::size_t>(x)] = picture.at(x, y);
    }
    encodeScanline(line, bytes);
  }
  bytes.push_back(kPaletteMarker);
  for (const PaletteEntry& colour : picture.palette) {
    bytes.push_back(componentTo8Bit(colour.red));
    bytes.push_back(componentTo8Bit(colour.green));
    bytes.push_back(componentTo8Bit(colour.blue));
  }
  return bytes;
}

std::string writePcx(const std::filesystem::path& path, const IndexedFrame& picture,
                     PcxPlacement placement) {
  // Checked before encoding, so no file is opened for an empty picture.
  if (picture.width <= 0 || picture.height <= 0) {
    return "no picture to write";
  }
  const std::vector<std::uint8_t> bytes = encodePcx(picture, placement);
  OutputFile file(path, path.string());
  file.write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  file.commit();
  return file.error();
}

}  // namespace duomaze
