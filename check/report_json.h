#pragma once

#include <string>

#include "check/report_text.h"

namespace yagi {

// The report's figures as one JSON object (see the manual page for the keys).
std::string reportJson(const CheckRequest& request, const PreparedCheck& prepared,
                       const Analysis& analysis, const CentreReport* centre);

}  // namespace yagi
