#pragma once

class RecordingService;
class StateScope;

// The one recording service; its recorder is released when the scope discards it.
RecordingService& recordingServiceProvider(StateScope& scope);
