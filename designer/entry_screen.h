#pragma once

#include "designer/flow_state.h"

namespace yagi {

namespace EntryScreen {
EntryValues show();
}  // namespace EntryScreen

}  // namespace yagi
