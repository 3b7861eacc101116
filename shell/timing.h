// Instrumented end-to-end timing of the desktop program: with the
// environment variable TARNEK_TIMING set, the time from the Run command to
// the finished picture on screen is printed to stderr after each run, with
// the simulation thread's longest wait for the picture lock.
#pragma once

// On the user-interface thread: the Run command was given.
void NoteRunCommand();
// On the user-interface thread: the end-of-run refresh has been drawn into
// gPicture; the next paint of the window shows the finished picture. Prints
// the simulation thread's waits for the picture lock during the run.
void NoteRunRefreshed();
// At the end of every paint of the picture view.
void NotePictureShown();
