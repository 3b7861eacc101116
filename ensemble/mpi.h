// MPI, only when the program was started by mpirun or srun: rank 0
// coordinates, every rank (rank 0 too) runs members in a local slot.
// Messages carry a tag per kind (ensemble/workers.h) and are received from
// any source, so that a slow member holds up nobody.
#pragma once
#include <string>

#include "ensemble/workers.h"

// 1 when the environment shows a launch by mpirun or srun (OpenMPI's,
// PMI's or PMIx's variables); the program then calls MPI_Init, else never.
int LaunchedByMpi();
// This process's rank as the launcher's environment gives it, before
// MPI_Init (0 when not launched by MPI).
int RankFromEnvironment();

// MPI_Init; the world's rank and size.
int StartMpi(int* argc, char*** argv, int* rank, int* size);
void FinishMpi();
void AbortMpi(int status);

int SendMpiMessage(int rank, const Message& message);
// Blocking receive from rank `from` (any tag).
int ReceiveMpiMessage(int from, Message& message);
// A message from any rank if one is waiting: 1 with it and its rank, else 0.
int PollMpiMessage(Message& message, int* rank);
