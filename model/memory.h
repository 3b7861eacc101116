// How much memory this process may still take: the least of the system's
// MemAvailable, the room left under RLIMIT_AS and the room left under the
// process's cgroup memory limit. The model's memory check refuses a set
// larger than that, naming both figures, before the kernel's OOM killer
// would end the run.
#pragma once

struct MemoryRoom {
  double bytes = 0;          // 0: not known, no refusal
  const char* limit = "";    // which limit gave it ("MemAvailable", "RLIMIT_AS", "cgroup memory.max")
};

MemoryRoom AvailableMemory();

// The parts, for tests: MemAvailable of a /proc/meminfo text (0 when
// absent); the room under a cgroup limit from the texts of memory.max and
// memory.current (0 when "max" or unreadable, i.e. no limit).
double MemAvailableOf(const char* meminfo);
double CgroupRoomOf(const char* maxText, const char* currentText);

// Test hook: AvailableMemory answers room (bytes 0: the real figures again).
void SetMemoryRoomForTest(MemoryRoom room);

// "1.5 GB", "300.0 MB", "12.0 KB": sizes in refusals.
void FormatBytes(double bytes, char* text, int size);
