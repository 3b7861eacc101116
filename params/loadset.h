// A parameter file applied from outside the dialog: the batch tool's
// --params and the desktop program's file argument.
#pragma once

// As the parameter dialog: open (working copy from the model), Load...,
// then OK. The load checks well and fault positions against the grid in
// force; a user of the dialog can set the grid first, a command line
// cannot, so a first, silent reading learns the file's nx (its first value)
// and the real reading checks the positions against that grid. 1 when the
// file was read and applied (the caller resets the view); 0 after the
// load's own box.
int LoadParameterSet(const char* path);
