#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/AddressRange.h"

namespace duomaze::testing_support {

// Ranges written as an operator writes them on the command line; each must parse.
inline std::vector<AddressRange> addressRanges(const std::vector<std::string>& texts) {
  std::vector<AddressRange> parsed;
  for (const std::string& text : texts) {
    const auto range = parseAddressRange(text);
    EXPECT_TRUE(range) << text;
    if (range) {
      parsed.push_back(*range);
    }
  }
  return parsed;
}

}  // namespace duomaze::testing_support
