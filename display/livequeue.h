// The live plot pipelined: after each step the simulation thread copies
// what the step draws (the topography, sea level and shoreline of this and
// the step before, the time) into a bounded queue and goes on; a drawer
// thread draws the steps into gPicture in order with DrawLivePlotStep, so
// the picture is the one the steps drawn on the simulation thread give.
// The desktop program installs these four as its run hooks.
//
// The drawer takes gPictureLock only, as the step on the simulation thread
// would, and never waits for another thread. Without memory for the queue
// or a thread to draw on, the steps are drawn on the simulation thread.
#pragma once
#include <cstdint>

#include "model/runcontrol.h"

// At the start of a run, on the simulation thread: LivePlotStart, then the
// drawer starts with an empty queue.
void StartLivePlotDrawer();
// After a step, on the simulation thread: queues the step; waits (and
// records the wait) while the queue is full.
void QueueLivePlotStep(double previousSeaLevel, int16_t previousShoreNode);
// Returns once every step queued so far is drawn and its repaint asked for.
void DrainLivePlot();
// Drains, then ends the drawer and frees the queue. Does nothing without one.
void EndLivePlotDrawer();

// Steps queued and not yet drawn; the queue's length in steps (0 when no
// drawer runs).
int LivePlotStepsQueued();
int LivePlotQueueLength();

// Sets the four live-plot hooks of hooks to the queued live plot; step
// queues each step (a caller may wrap QueueLivePlotStep to time or check it).
void UseQueuedLivePlot(RunHooks& hooks, void (*step)(double, int16_t) = QueueLivePlotStep);
