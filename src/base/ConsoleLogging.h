#pragma once

// Leaves on the process logger's console only what needs the user's
// attention: errors and warnings. Messages and debug lines are not printed.
// For interactive programs, called once at start.
void showOnlyProblemsOnConsole();
