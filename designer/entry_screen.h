#pragma once

#include "designer/flow_state.h"

namespace EntryScreen {
EntryValues show();
}  // namespace EntryScreen
