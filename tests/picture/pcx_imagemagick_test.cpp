// PCX files from an independent encoder (ImageMagick's convert) must show on our screen exactly
// as ImageMagick itself reads them back, and our own encoder's files must read back in
// ImageMagick as the pictures they were made from.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <sstream>

#include "PictureFixture.h"
#include "pictures/PcxWriter.h"

namespace duomaze::testing_pictures {
namespace {

constexpr const char* kConvert = "/usr/bin/convert";
constexpr const char* kIdentify = "/usr/bin/identify";

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.red << "," << c.green << "," << c.blue << ")";
}

// Standard output of a command, or nullopt when it failed.
std::optional<std::string> run(const std::string& command) {
  std::FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) {
    return std::nullopt;
  }
  std::string output;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    output.append(buffer, got);
  }
  return pclose(pipe) == 0 ? std::optional(output) : std::nullopt;
}

std::string quoted(const std::filesystem::path& path) {
  std::string text(1, '\'');
  text.append(path.string()).push_back('\'');
  return text;
}

// A binary PPM (P6) with 8-bit samples.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;
  [[nodiscard]] const Rgb& at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

void writePpm(const std::filesystem::path& path, const RgbImage& image) {
  std::ofstream file(path, std::ios::binary);
  file << "P6\n" << image.width << " " << image.height << "\n255\n";
  for (const Rgb& c : image.pixels) {
    file.put(static_cast<char>(c.red))
        .put(static_cast<char>(c.green))
        .put(static_cast<char>(c.blue));
  }
}

std::optional<RgbImage> parsePpm(const std::string& bytes) {
  std::istringstream in(bytes);
  std::string magic;
  RgbImage image;
  int maximum = 0;
  in >> magic >> image.width >> image.height >> maximum;
  in.get();
  if (magic != "P6" || maximum != 255 || !in) {
    return std::nullopt;
  }
  for (int i = 0; i < image.width * image.height; ++i) {
    const int r = in.get();
    const int g = in.get();
    const int b = in.get();
    image.pixels.push_back({r, g, b});
  }
  return in ? std::optional(image) : std::nullopt;
}

// The pixels ImageMagick reads from a file, as 8-bit RGB.
std::optional<RgbImage> readBack(const std::filesystem::path& file) {
  const auto output = run(std::string(kConvert) + " " + quoted(file) + " -depth 8 ppm:-");
  return output ? parsePpm(*output) : std::nullopt;
}

// The colour map ImageMagick reads from a palette file, entry by entry.
std::vector<Rgb> colourMap(const std::filesystem::path& file) {
  std::vector<Rgb> entries;
  const auto output = run(std::string(kIdentify) + " -verbose " + quoted(file));
  if (!output) {
    return entries;
  }
  std::istringstream lines(*output);
  std::string line;
  bool inMap = false;
  const std::regex entry(R"(^\s+(\d+): \(\s*(\d+),\s*(\d+),\s*(\d+)\))");
  while (std::getline(lines, line)) {
    if (line.find("Colormap:") != std::string::npos) {
      inMap = true;
      continue;
    }
    std::smatch match;
    if (inMap && std::regex_search(line, match, entry) && std::stoul(match[1]) == entries.size()) {
      entries.push_back({std::stoi(match[2]), std::stoi(match[3]), std::stoi(match[4])});
    } else if (inMap) {
      break;
    }
  }
  return entries;
}

Rgb sixBits(const Rgb& c) {
  return {c.red / 4, c.green / 4, c.blue / 4};
}
Rgb shown(const PaletteEntry& e) {
  return {e.red, e.green, e.blue};
}

// Input images with odd sizes: a smooth blend with a few hundred colours that ImageMagick must
// reduce, and one with exactly 256 distinct colours.
RgbImage blend(int width, int height) {
  RgbImage image{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.pixels.push_back({x * 255 / (width - 1), y * 255 / (height - 1), (x * y) % 256});
    }
  }
  return image;
}

RgbImage twoHundredFiftySixColours(int width, int height) {
  RgbImage image{width, height, {}};
  for (int i = 0; i < width * height; ++i) {
    const int c = (i * 7) % 256;
    image.pixels.push_back({(c % 16) * 17, (c / 16) * 17, 255 - c});
  }
  return image;
}

class ImageMagickPcx : public PictureTest {
 protected:
  void SetUp() override {
    if (access(kConvert, X_OK) != 0 || access(kIdentify, X_OK) != 0) {
      GTEST_SKIP() << "ImageMagick's convert is not installed";
    }
  }

  // ImageMagick's 8-bit, one-plane PCX of an image, with a 256-entry palette.
  std::filesystem::path convertToPcx(const RgbImage& image, const std::string& name) {
    const std::filesystem::path ppm = folder_.path() / (name + ".ppm");
    std::filesystem::path pcx = folder_.path() / (name + ".pcx");
    writePpm(ppm, image);
    EXPECT_TRUE(run(std::string(kConvert) + " " + quoted(ppm) +
                    " -colors 256 -type Palette PCX:" + quoted(pcx)));
    return pcx;
  }

  static Bytes readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  // Draws the file and compares every screen pixel and palette entry with what ImageMagick
  // reads from the same file, placed at (left, top).
  void expectShownAsImageMagickReadsIt(const std::filesystem::path& pcx, int left, int top) {
    const Bytes file = readFile(pcx);
    ASSERT_GE(file.size(), 128U + 769U);
    ASSERT_EQ(file[1], 5) << "version byte";
    ASSERT_EQ(file[3], 8) << "bits per pixel";
    ASSERT_EQ(file[65], 1) << "planes";
    ASSERT_EQ(file[file.size() - 769], 12) << "palette marker";

    const auto expected = readBack(pcx);
    ASSERT_TRUE(expected);
    const std::vector<Rgb> map = colourMap(pcx);
    ASSERT_EQ(map.size(), 256U);

    services_.screen = {};
    show(pcx.filename().string());
    for (std::size_t i = 0; i < 256; ++i) {
      ASSERT_EQ(shown(frame().palette[i]), sixBits(map[i])) << "palette entry " << i;
    }
    int inside = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const int ix = x - left;
        const int iy = y - top;
        if (ix >= 0 && iy >= 0 && ix < expected->width && iy < expected->height) {
          ++inside;
          ASSERT_EQ(shown(frame().palette[pixel(x, y)]), sixBits(expected->at(ix, iy)))
              << "pixel " << x << "," << y;
        } else {
          ASSERT_EQ(pixel(x, y), 0) << "outside the window at " << x << "," << y;
        }
      }
    }
    EXPECT_EQ(inside, expected->width * expected->height);
  }
};

TEST_F(ImageMagickPcx, OddSizedBlendShowsAsImageMagickReadsIt) {
  expectShownAsImageMagickReadsIt(convertToPcx(blend(37, 23), "blend"), 0, 0);
}

TEST_F(ImageMagickPcx, TwoHundredFiftySixColoursShowAsImageMagickReadsThem) {
  expectShownAsImageMagickReadsIt(convertToPcx(twoHundredFiftySixColours(41, 17), "colours"), 0, 0);
}

TEST_F(ImageMagickPcx, FullScreenPictureShowsAsImageMagickReadsIt) {
  expectShownAsImageMagickReadsIt(convertToPcx(blend(320, 200), "screen"), 0, 0);
}

TEST_F(ImageMagickPcx, WindowMovedAwayFromTheCornerShowsThere) {
  // ImageMagick writes every window from (0, 0); moving the window in the header of its file
  // moves the picture on our screen, and ImageMagick still reads the same pixels from it.
  const std::filesystem::path pcx = convertToPcx(twoHundredFiftySixColours(37, 23), "moved");
  Bytes file = readFile(pcx);
  const auto shift = [&](std::size_t offset, int by) {
    const int value = file[offset] + 256 * file[offset + 1] + by;
    file[offset] = static_cast<std::uint8_t>(value & 0xFF);
    file[offset + 1] = static_cast<std::uint8_t>(value >> 8);
  };
  shift(4, 10);
  shift(8, 10);
  shift(6, 20);
  shift(10, 20);
  write("moved.pcx", file);
  expectShownAsImageMagickReadsIt(pcx, 10, 20);
}

TEST_F(ImageMagickPcx, OurEncoderReadsBackInImageMagick) {
  for (const int width : {37, 40}) {
    IndexedFrame picture{
        width, 23, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * 23), {}};
    for (int y = 0; y < 23; ++y) {
      for (int x = 0; x < width; ++x) {
        picture.at(x, y) = static_cast<std::uint8_t>(x < 20 ? y * 11 : 200 + x % 3);
      }
    }
    for (std::size_t i = 0; i < 256; ++i) {
      picture.palette[i] = {static_cast<std::uint8_t>(i % 64), static_cast<std::uint8_t>(i / 4),
                            static_cast<std::uint8_t>(63 - i % 64)};
    }
    const std::filesystem::path pcx = folder_.path() / "ours.pcx";
    ASSERT_EQ(writePcx(pcx, picture, {5, 6}), "");
    const auto read = readBack(pcx);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->width, width);
    ASSERT_EQ(read->height, 23);
    for (int y = 0; y < 23; ++y) {
      for (int x = 0; x < width; ++x) {
        ASSERT_EQ(sixBits(read->at(x, y)), shown(picture.palette[picture.at(x, y)]))
            << "width " << width << " pixel " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace duomaze::testing_pictures
