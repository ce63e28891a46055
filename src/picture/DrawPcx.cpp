#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "picture/DecodePcxPixels.h"
#include "picture/ShowPicture.h"
#include "screen/Graphics.h"
#include "screen/TextOps.h"

namespace duomaze {

namespace {

constexpr int kChannel = 1;
constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kPaletteSize = 768;
constexpr std::uint8_t kBlank = 32;
constexpr std::uint8_t kSupportedVersion = 5;
constexpr std::uint8_t kPaletteMarker = 12;
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;

// Channel 1 is closed however drawPcx leaves once the file is open, a run-time error included.
class OpenChannel {
 public:
  explicit OpenChannel(FileChannels& files) : files_(files) {}
  ~OpenChannel() { files_.closeFile(kChannel); }
  OpenChannel(const OpenChannel&) = delete;
  OpenChannel& operator=(const OpenChannel&) = delete;

 private:
  FileChannels& files_;
};

// The next N bytes of channel 1 into a fixed buffer, blanks where the file ends first.
template <std::size_t N>
std::array<std::uint8_t, N> readFixed(FileChannels& files) {
  const std::string bytes = files.readBytes(kChannel, N);
  std::array<std::uint8_t, N> buffer;
  buffer.fill(kBlank);
  std::copy_n(bytes.begin(), std::min(bytes.size(), N), buffer.begin());
  return buffer;
}

// A little-endian 16-bit header field taken as signed: a high byte of 128 or more is negative.
std::int16_t signedField(const std::array<std::uint8_t, kHeaderSize>& header, std::size_t offset) {
  return static_cast<std::int16_t>(
      static_cast<std::uint16_t>(header[offset + 1] * 256 + header[offset]));
}

PcxWindow windowOf(const std::array<std::uint8_t, kHeaderSize>& header) {
  return {signedField(header, 4), signedField(header, 6), signedField(header, 8),
          signedField(header, 10)};
}

// Only the screen-side limits are checked; xmax < xmin or ymax < ymin pass.
bool windowAccepted(const PcxWindow& window) {
  return window.xmax < kScreenWidth && window.xmin >= 0 && window.ymax < kScreenHeight &&
         window.ymin >= 0;
}

// Each 8-bit component keeps its top six bits, the range of the display's palette.
void loadPalette(ScreenState& screen, const std::array<std::uint8_t, kPaletteSize>& bytes) {
  for (std::size_t entry = 0; entry < kPaletteSize / 3; ++entry) {
    const std::int32_t red = bytes[3 * entry] / 4;
    const std::int32_t green = bytes[3 * entry + 1] / 4;
    const std::int32_t blue = bytes[3 * entry + 2] / 4;
    setPaletteEntry(screen, static_cast<int>(entry), 65536 * blue + 256 * green + red);
  }
}

}  // namespace

void drawPcx(Services& services, PcxDecoderState& decoder, std::string& fileName) {
  fileName = upperCase(fileName);
  if (findText(fileName, ".PCX") == 0) {
    fileName += ".PCX";
  }
  FileChannels& files = services.files;
  if (files.openBinaryFile(fileName, kChannel, "picture") == OpenResult::NotFound) {
    return;
  }
  const OpenChannel channel(files);

  const auto header = readFixed<kHeaderSize>(files);
  if (header[1] != kSupportedVersion) {
    return;
  }
  const PcxWindow window = windowOf(header);
  if (!windowAccepted(window)) {
    return;
  }
  // A file shorter than the palette and its marker asks for a position below 1 here, which
  // the file service refuses with error 63.
  const std::int32_t length = files.fileLength(kChannel);
  files.seekPosition(kChannel, length - static_cast<std::int32_t>(kPaletteSize));
  if (readFixed<1>(files)[0] != kPaletteMarker) {
    return;
  }
  loadPalette(services.screen, readFixed<kPaletteSize>(files));
  decodePcxPixels(services.screen, files, decoder, window, length);
}

}  // namespace duomaze
