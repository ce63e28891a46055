#pragma once

#include <string_view>
#include <vector>

#include "net/AddressRange.h"

namespace duomaze {

// Whether a peer (as the transport names it: 127.0.0.1, ::1, ::ffff:10.1.2.3) may read the
// operator's pages: loopback always, others only inside one of `allowed` (--status-from). A
// name that is no address may not.
[[nodiscard]] bool mayReadStatus(std::string_view peer, const std::vector<AddressRange>& allowed);

}  // namespace duomaze
