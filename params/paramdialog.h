// The "Edit parameters" dialog (resource 2).
#pragma once
#include "model/parameters.h"
#include "platform/window.h"

int ParameterDialogProc(WindowHandle dialog, unsigned message, int id);
void FillParameterControls(WindowHandle dialog);
// 1 with gEditParams from the controls; 0 after a box when a value does not
// fit its field (gEditParams then unchanged).
int ReadParameterControls(WindowHandle dialog);
// The thirteen controls read into p as ReadParameterControls reads them
// into gEditParams; report 0 shows no box for a value out of range (the
// plots read the typed values as they are typed, without applying them).
int ReadParameterControlsInto(WindowHandle dialog, EditableParameters& p, int report);
int ChooseParameterFile(WindowHandle owner, const char* title, int save);

// What OK does after the controls are read: free the arrays, apply
// gEditParams to the model, keep the wells inside the new grid, prepare the
// state. The caller resets the view and redraws (the dialog's OK returns 1).
void ApplyEditParams();
