#pragma once

class BlessingAudioHandler;
class StateScope;

// The one session sequencer. Startup overrides it with the handler the media session got;
// otherwise it is the handler's single instance.
BlessingAudioHandler& audioHandlerProvider(StateScope& scope);
