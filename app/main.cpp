#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "game/GameObserver.h"
#include "game/RunGame.h"
#include "platform/sdl/SdlHost.h"
#include "screen/Services.h"

namespace {

void reportFailure(const std::string& what) {
  std::fputs(("duomaze: " + what + "\n").c_str(), stderr);
}

}  // namespace

int main() {
  try {
    const std::unique_ptr<duomaze::Host> host = duomaze::makeSdlHost();
    duomaze::Services services(*host, ".");
    duomaze::GameObserver observer;
    return duomaze::runProgram(services, observer);
  } catch (const duomaze::DisplayError& error) {
    reportFailure(error.what());
  } catch (const std::exception& error) {
    reportFailure(std::string("internal error: ") + error.what());
  }
  return 1;
}
