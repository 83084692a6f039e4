#pragma once

// Makes the compiled-in pictures available; safe to call more than once.
void InitResources();

class Tmainform;

// The windows created hidden after the main window: the help window and the DOS conversion
// dialog.
void CreateSecondaryWindows(Tmainform* owner);

// The program from start to end: the main window, the secondary windows, the command line and
// the message loop. Returns the process's exit code.
int RunKulmo(int argc, char** argv);
