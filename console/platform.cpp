/*
 * Holds the process's one Platform, created on the first call with its parts unset.
 */
#include "console/platform.h"

Platform& platform() {
    static Platform thePlatform;
    return thePlatform;
}
