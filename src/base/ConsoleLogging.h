#pragma once

// Leaves on the console of both loggers (the process logger and the QuickTime
// layer's) only what needs the user's attention: errors and warnings. Traces
// and information are not printed; the QuickTime layer's log file still gets
// them. For interactive programs, called once at start.
void showOnlyProblemsOnConsole();
