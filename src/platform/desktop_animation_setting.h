#pragma once

// Whether the desktop wants interface animations, as its settings portal reports it. True when
// there is no portal or it does not know the setting.
bool desktopAnimationsEnabled();
