/*
 * Reads a whole file through zlib's gz reader, which also reads a file that is not
 * gzip-compressed, in 16 KiB chunks into one byte vector. Failing to open or to read becomes a
 * FontError naming the path: for example, a 40000-byte file takes three reads of 16384, 16384 and
 * 7232 bytes, then a read of 0.
 */
#include "fontgen/GzipFile.h"

#include <zlib.h>

#include <memory>

#include "fontgen/PsfFont.h"

namespace duomaze {
namespace {

struct GzCloser {
  void operator()(gzFile file) const { gzclose(file); }
};

}  // namespace

std::vector<std::uint8_t> readPossiblyGzippedFile(const std::filesystem::path& path) {
  // The unique_ptr calls gzclose on every way out of the function, the throws below included.
  const std::unique_ptr<gzFile_s, GzCloser> file(gzopen(path.c_str(), "rb"));
  if (!file) {
    throw FontError("cannot open " + path.string());
  }
  std::vector<std::uint8_t> content;
  std::uint8_t buffer[16384];
  while (true) {
    const int count = gzread(file.get(), buffer, sizeof buffer);
    if (count < 0) {
      int code = 0;
      throw FontError("cannot read " + path.string() + ": " + gzerror(file.get(), &code));
    }
    if (count == 0) {
      break;
    }
    content.insert(content.end(), buffer, buffer + count);
  }
  return content;
}

}  // namespace duomaze
