#include "fileio/SystemReason.h"

#include <system_error>

namespace duomaze {

std::string systemReason(int errorNumber) {
  // std::generic_category is thread-safe where strerror is not.
  return std::generic_category().message(errorNumber);
}

}  // namespace duomaze
