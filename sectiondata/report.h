// The one box a failed section-data write shows, and the start and end of
// the atomic save both writers make.
#pragma once
#include "files/atomicsave.h"

// "Could not write the <what>\n<path>\n<reason>", caption "WARNING".
void ReportSectionWriteFailure(const char* what, const char* path, const char* reason);

// 1 when there is a section to write and the save of path has begun; else
// 0 after the box (SectionDataAvailable's, or the failure of the <what>).
int BeginSectionSave(AtomicSave& save, const char* what, const char* path);
// 1 when the written file replaced path; else 0 after the failure box.
int CommitSectionSave(AtomicSave& save, const char* what, const char* path);
