// Level checker on arbitrary bytes: it never throws, and it reads a file exactly as the
// game's level reader does (the same run-time error, or the same name, parameters and grid).
#include <cstdlib>

#include "FuzzFolder.h"
#include "check/CheckLevel.h"
#include "hosts/headless/HeadlessHost.h"
#include "maze/LoadLevel.h"
#include "screen/RuntimeError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace duomaze;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  LevelContext carriedOver;
  carriedOver.placedBy.fill("lvl01.dat");
  const LevelCheck check = checkLevelBytes(bytes, {});
  const LevelCheck later = checkLevelBytes(bytes, carriedOver);
  if (check.model.has_value() != later.model.has_value()) {
    std::abort();
  }

  writeFuzzFile("lvl01.dat", data, size);
  HeadlessHost host;
  Services services(host, fuzzFolder());
  MazeGrid grid;
  std::string name = "lvl01.dat";
  MonsterParameterSet parameters{};
  bool loaded = true;
  try {
    loadLevel(services, grid, name, parameters);
  } catch (const RuntimeError&) {
    loaded = false;
  }
  if (loaded != check.model.has_value()) {
    std::abort();
  }
  if (loaded) {
    if (check.model->nextLevelName != name || check.model->parameters != parameters) {
      std::abort();
    }
    for (int column = 0; column < MazeGrid::kSize; ++column) {
      for (int row = 0; row < MazeGrid::kSize; ++row) {
        if (check.model->grid.cellAt(column, row) != grid.cellAt(column, row)) {
          std::abort();
        }
      }
    }
  }
  return 0;
}
