#pragma once

#include <string>

namespace duomaze {

// The system's own words for an errno value ("No space left on device"), for messages that
// name a file and why it could not be read or written.
[[nodiscard]] std::string systemReason(int errorNumber);

}  // namespace duomaze
