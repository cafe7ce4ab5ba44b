#pragma once

#include "platform/mpris_root_adaptor.h"

class PlatformRegistry;

// Registers the platform services App talks to, in a fixed order. The media controls may raise
// the window and quit through applicationActions.
void registerPlatformPlugins(PlatformRegistry& registry,
                             MprisApplicationActions applicationActions);
