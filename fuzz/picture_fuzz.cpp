// Picture files: showPicture on arbitrary bytes. A run-time error (a file too short for its
// palette) is a normal outcome; a hang or a slow input is a finding, since every window,
// wrapped 16-bit rows included, must decode in time bounded by the file and the screen.
#include "FuzzFolder.h"
#include "hosts/headless/HeadlessHost.h"
#include "picture/ShowPicture.h"
#include "screen/RuntimeError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace duomaze;
  writeFuzzFile("LOST.PCX", data, size);
  HeadlessHost host;
  Services services(host, fuzzFolder());
  PcxDecoderState decoder;
  try {
    showPicture(services, decoder, "lost.pcx");
  } catch (const RuntimeError&) {
  }
  return 0;
}
