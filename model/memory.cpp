/*
 * Estimates how many bytes the process can still take, as the smallest of three figures read anew
 * on each call: system memory, the address-space limit and the cgroup limit. A helper answers 0
 * when its limit is absent or unknown, and Consider skips those. A limit already used up answers 1
 * instead, so it still wins the comparison and is not mistaken for no limit.
 */
#include "model/memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/textfile.h"

namespace {

MemoryRoom gTestRoom;

// The first line of a small file ("" when it cannot be read).
std::string ReadLine(const std::string& path) {
  std::string line;
  FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return line;
  char buffer[4096];
  if (std::fgets(buffer, sizeof buffer, file)) line = buffer;
  std::fclose(file);
  return line;
}

// A "key:   value kB" field of a /proc text, in bytes; 0 when absent.
double ProcField(const char* text, const char* key) {
  const char* at = std::strstr(text, key);
  if (!at) return 0;
  // strtod skips the padding and stops at the unit: "MemAvailable:   2048 kB" gives 2048 * 1024 =
  // 2097152 bytes.
  return std::strtod(at + std::strlen(key), nullptr) * 1024.0;
}

// The room under RLIMIT_AS: the limit less the address space in use.
double AddressSpaceRoom() {
  struct rlimit limit;
  // rlim_cur is the soft limit, the one the kernel enforces.
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  std::string status = ReadWholeFile("/proc/self/status");
  double used = ProcField(status.c_str(), "VmSize:");
  double room = static_cast<double>(limit.rlim_cur) - used;
  return room > 1 ? room : 1;
}

// The room under this process's cgroup limit (v2, else v1).
double CgroupRoom() {
  std::string cgroups = ReadWholeFile("/proc/self/cgroup");
  size_t v2 = cgroups.find("0::");
  if (v2 != std::string::npos) {
    size_t end = cgroups.find('\n', v2);
    // The line "0::/a/b" gives /sys/fs/cgroup/a/b; for the root group "0::/" the trailing slash is
    // dropped below.
    std::string path = "/sys/fs/cgroup" + cgroups.substr(v2 + 3, end == std::string::npos ? end : end - v2 - 3);
    if (!path.empty() && path.back() == '/') path.pop_back();
    double room = CgroupRoomOf(ReadLine(path + "/memory.max").c_str(),
                               ReadLine(path + "/memory.current").c_str());
    // Without a v2 limit the v1 files are tried next.
    if (room > 0) return room;
  }
  return CgroupRoomOf(ReadLine("/sys/fs/cgroup/memory/memory.limit_in_bytes").c_str(),
                      ReadLine("/sys/fs/cgroup/memory/memory.usage_in_bytes").c_str());
}

void Consider(MemoryRoom& room, double bytes, const char* limit) {
  // On a tie the limit considered first keeps its name. Only the pointer is stored, so the name
  // must outlive the room; the callers pass literals.
  if (bytes > 0 && (room.bytes <= 0 || bytes < room.bytes)) room = {bytes, limit};
}

}  // namespace

double MemAvailableOf(const char* meminfo) { return ProcField(meminfo, "MemAvailable:"); }

double CgroupRoomOf(const char* maxText, const char* currentText) {
  // The line still carries its newline, so only the first three characters are compared.
  if (!maxText || !*maxText || std::strncmp(maxText, "max", 3) == 0) return 0;
  char* end = nullptr;
  double limit = std::strtod(maxText, &end);
  if (end == maxText || limit <= 0 || limit >= 9e18) return 0;  // v1 writes "no limit" as ~2^63
  // An empty usage text counts as 0, which leaves the whole limit as room.
  double current = currentText ? std::strtod(currentText, nullptr) : 0;
  double room = limit - current;
  return room > 1 ? room : 1;
}

MemoryRoom AvailableMemory() {
  if (gTestRoom.bytes > 0) return gTestRoom;
  MemoryRoom room;
  Consider(room, MemAvailableOf(ReadWholeFile("/proc/meminfo").c_str()), "MemAvailable");
  Consider(room, AddressSpaceRoom(), "RLIMIT_AS");
  Consider(room, CgroupRoom(), "cgroup memory.max");
  return room;
}

void SetMemoryRoomForTest(MemoryRoom room) { gTestRoom = room; }

void FormatBytes(double bytes, char* text, int size) {
  const char* unit = "bytes";
  double value = bytes;
  // Units are decimal, not powers of 1024: 1500000000 prints "1.5 GB", and 999 stays "999 bytes"
  // without a decimal.
  if (bytes >= 1e9) value = bytes / 1e9, unit = "GB";
  else if (bytes >= 1e6) value = bytes / 1e6, unit = "MB";
  else if (bytes >= 1e3) value = bytes / 1e3, unit = "KB";
  if (unit[0] == 'b') std::snprintf(text, static_cast<size_t>(size), "%.0f %s", value, unit);
  else std::snprintf(text, static_cast<size_t>(size), "%.1f %s", value, unit);
}
