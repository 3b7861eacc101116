// Run control: the Run, Pause, Resume and Stop commands, the simulation
// thread and the "Delay" dialog. The drawing and menu work a run needs
// (live plot, menu greying, the final picture) belongs to other
// subsystems and is reached through RunHooks, which the desktop program
// fills; the batch tool and tests leave them empty.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/window.h"

enum RunState : int32_t { RunIdle = 0, RunRunning = 1, RunPaused = 2 };

extern std::atomic<int32_t> gRunState;  // RunState; written by the commands and the thread
extern std::atomic<int32_t> gSimDone;   // 1 when the model holds a finished or stopped run
extern std::atomic<int16_t> gDelay;     // ms slept after each step; 0 no sleep; Delay dialog
// Set by a signal handler (it cannot take the control lock that Stop
// needs): the run ends at its next safe point, as after Stop.
extern std::atomic<int32_t> gStopSignal;

// The run-thread hooks (livePlotStart, livePlotStep, livePlotEnd,
// setWaitCursor, runFinished) run on the simulation thread and must not
// wait for the user-interface thread: Pause and Stop wait for the
// simulation thread there.
struct RunHooks {
  // At the start of the thread: the live plot starts on an empty picture.
  void (*livePlotStart)();
  // After each time step: draw the live plot, or queue it for a drawer
  // thread; previous sea level and shoreline node are those of the step
  // before.
  void (*livePlotStep)(double previousSeaLevel, int16_t previousShoreNode);
  // Show the wait cursor at the end of the run.
  void (*setWaitCursor)();
  // Menu greying from gRunState (called by the commands on the
  // user-interface thread).
  void (*updateRunMenu)();
  // Full render and copy to the window (called by the commands).
  void (*refreshPicture)();
  // End of a run on the simulation thread: hand the menu update and the
  // final refresh to the user-interface thread; they follow the change to
  // idle.
  void (*runFinished)();
  // Return once every step handed to livePlotStep is drawn and shown: after
  // a step that a delay follows, in Pause before the refresh, and in Stop
  // from a hook on the run thread. Called on any thread.
  void (*livePlotDrain)();
  // Drain and end the drawer: after the last step, before the end of run,
  // and before the run thread turns idle or ends (simulation thread).
  void (*livePlotEnd)();
};

// Installs the hooks; members left nullptr do nothing.
void SetRunHooks(const RunHooks& hooks);

// The end-of-run property pass over the columns first .. last, called on
// the run thread and its helpers with disjoint ranges (the properties
// library's ComputeColumnsProperties). The model knows no properties, so
// the program, the batch tool and tests install it; Run and SimulateRun
// refuse with an "Error" box while none is installed.
using PropertyPass = void (*)(int16_t first, int16_t last);
void SetPropertyPass(PropertyPass pass);
// The same values in two passes that walk memory row by row (the
// properties library's ComputeRowsProperties over time lines [first, end),
// then CompleteEmptyCells over nodes [first, end)), much faster on large
// sections; once both are installed they take the column pass's place.
using RowPropertyPass = void (*)(int first, int end);
void SetRowPropertyPasses(RowPropertyPass rows, RowPropertyPass emptyCells);

// The Run command: prepare, wave-base test, prepare again, start the thread.
void Run();
void Pause();
void Resume();
void Stop();

// The check Run makes between its two preparations: 1 when the wave base meets
// the sea floor inside the grid, else the "Error" box and 0.
int WaveBaseTest();

// Run's road before the thread starts (the batch tool's too): prepare,
// wave-base test, prepare again. 1 when the state is ready for the run.
// The same boxes and the same state as those three calls, but a wave base
// that meets the floor is found from the parameters' slope alone, so the
// set is prepared once.
int PrepareTestedRun();
// The same road for a run that starts next (Run, the batch tool): a kept
// set is cleared by the run instead (PrepareRunForRun).
int PrepareTestedRunForRun();

// The whole run synchronously on the calling thread (time loop and end of
// run, the hooks' live plot included): what the simulation thread does,
// for the batch tool and tests. Expects a prepared state.
void SimulateRun();

// Waits until the simulation thread of the last run has ended (tests, exit).
void WaitForRunThread();

// The "Delay" dialog (resource 4).
int DelayDialogProc(WindowHandle dialog, unsigned message, int id);
// Its controls, shared with the template in the shell's resource script.
namespace DelayDialogId {
constexpr int kDelayEdit = 102;
constexpr int kDelayOn = 104;
constexpr int kNoDelay = 105;
}  // namespace DelayDialogId
