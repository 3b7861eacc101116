// The finisher: a helper process that writes sensitivity.csv and the
// charts once members.csv is final. It is forked at the start, before
// anything sets Qt up, and readies Qt and the fonts while the members run,
// so that after the last member only the drawing and the files are left.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "ensemble/plan.h"

struct Finisher {
  pid_t pid = -1;  // -1: none (the coordinator then writes the files itself)
  int go = -1;     // write end of its pipe: a byte to follow members.csv, one to start; the end cancels it
};

// Forks the finisher for the plan's sample and output folder. Without one
// (fork failed) the files are still written, by the coordinator.
void StartFinisher(Finisher& finisher, const EnsemblePlan& plan,
                   const std::vector<std::vector<double>>& sample, const std::string& outDir);
// members.csv is open for appending: the finisher reads its rows as they
// come, so that at the end only the last ones are left to read.
void FollowMembersFile(Finisher& finisher);
// Starts the finisher on the rows of outDir/members.csv (each row there is
// whole: the file may be replaced by its sorted copy meanwhile, and either
// holds the same rows). 1 when it runs; 0 when there is none.
int StartFinisherFiles(Finisher& finisher);
// Waits for the files it writes; without a finisher, writes them here. 1 on
// success, else 0 after a box.
int FinishFiles(Finisher& finisher, const EnsemblePlan& plan, const std::vector<std::vector<double>>& sample,
                const std::string& outDir);
// Ends the finisher without files (interrupted, or no members.csv).
void CancelFinisher(Finisher& finisher);
