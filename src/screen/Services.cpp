/*
 * Moves pending host input into the keyboard buffer, then takes one key.
 */
#include "screen/Services.h"

namespace duomaze {

std::string pollKey(Services& services) {
  services.host.pumpEvents(services.keyboard);
  return services.keyboard.take();
}

}  // namespace duomaze
