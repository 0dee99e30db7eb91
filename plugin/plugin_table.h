// The tables of C functions through which a host that called CreatePlugin reaches the plug-in object.
#pragma once

#include "zvx/plugin.h"

// The host gets a copy of `plugin`, which points to `codec` here; so the block lives as long as the object.
struct PluginTableBlock {
  zvxPluginTable plugin;
  zvxCodecPluginTable codec;
};
ZVX_ASSERT_SIZE(PluginTableBlock, 160);

void InitPluginTable(PluginTableBlock& block, ZVXEncoderPlugin* plugin);
