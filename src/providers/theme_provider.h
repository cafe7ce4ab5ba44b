#pragma once

class StateScope;
class ThemePresetNotifier;

// The one holder of the chosen colour preset, kept for the scope's life.
ThemePresetNotifier& themePresetProvider(StateScope& scope);
