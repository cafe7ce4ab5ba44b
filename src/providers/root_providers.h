#pragma once

class PreferencesService;
class PreferencesStore;
class StateScope;

// The opened preferences store; startup overrides it in the root scope.
PreferencesStore& sharedPreferencesProvider(StateScope& scope);
// The session configuration's load and save, over the store above.
PreferencesService& preferencesServiceProvider(StateScope& scope);
