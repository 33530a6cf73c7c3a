// The file system as the ALSA configuration check sees it. Only plain files are opened, without
// waiting, and checked again once open, should the name have been changed meanwhile: a FIFO or
// a device is looked at, never opened.
#pragma once

#include "console/linux/alsa_config_check.h"

namespace yagi {

ConfigFiles systemConfigFiles();

}  // namespace yagi
