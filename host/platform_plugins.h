#pragma once

class PlatformRegistry;

// Registers the platform services App talks to, in a fixed order.
void registerPlatformPlugins(PlatformRegistry& registry);
