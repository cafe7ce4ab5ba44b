#pragma once

class PreferencesStore;
class StateScope;

// The opened preferences store; startup overrides it in the root scope.
PreferencesStore& sharedPreferencesProvider(StateScope& scope);
