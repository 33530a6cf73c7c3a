#pragma once

#include "designer/screen_flow.h"

namespace EntryScreen {
EntryValues show();
}  // namespace EntryScreen
