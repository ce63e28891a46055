/*
 * Provides an ostream over a streambuf with no put area, so every write reaches xsputn or
 * overflow. Both hash the bytes and copy them to copyTo when it is set, and sync flushes that
 * copy.
 */
#include "net/TraceDigest.h"

namespace duomaze {

TraceDigest::TraceDigest(std::ostream* copyTo) : buffer_(copyTo), stream_(&buffer_) {}

TraceDigest::HashingBuffer::int_type TraceDigest::HashingBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) {
    // An eof passed in means there is nothing to write; not_eof reports success.
    return traits_type::not_eof(c);
  }
  const char byte = traits_type::to_char_type(c);
  return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

std::streamsize TraceDigest::HashingBuffer::xsputn(const char* bytes, std::streamsize count) {
  hash.update({bytes, static_cast<std::size_t>(count)});
  if (copyTo != nullptr) {
    copyTo->write(bytes, count);
  }
  return count;
}

int TraceDigest::HashingBuffer::sync() {
  // The trace writer flushes every record so that a file follows the game live.
  if (copyTo != nullptr) {
    copyTo->flush();
    // A failed copy reports -1, which the ostream takes as a failed flush.
    return copyTo->good() ? 0 : -1;
  }
  return 0;
}

}  // namespace duomaze
