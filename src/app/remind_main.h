#pragma once

// The program as the desktop's timer runs it (--remind): the daily reminder, then the end.
// Returns the exit status: 0 once the reminder was shown or was not needed.
int remindMain(int argc, char* argv[]);
