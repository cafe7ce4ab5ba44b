#pragma once

class SessionConfigNotifier;
class StateScope;

// The session settings' state holder, created on first use and kept for the scope's life.
SessionConfigNotifier& sessionConfigProvider(StateScope& scope);
