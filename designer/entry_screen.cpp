#include "designer/entry_screen.h"

// Placeholder until this screen lands.
namespace EntryScreen {
EntryValues show() {
    return {};
}
}  // namespace EntryScreen
