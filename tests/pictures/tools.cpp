/*
 * Gives the picture tests a known picture and ways to read back what the writers saved.
 * MemoryPicture keeps its pixels in one array, which Set fills and PixelAt and ScanLine read. The
 * temporary folders lie under one run folder per process. External readers are found with FindTool
 * and run through RunCommand; ImageMagickRgb and PictureRgb give the same byte layout, so a saved
 * file and its source compare with ==.
 */
#include "tests/pictures/tools.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "files/textfile.h"

MemoryPicture::MemoryPicture(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width * height), 0xffffffffu) {}

// x and y must lie inside the picture; FillRect clips before it calls this. Pure red is stored as
// 0xffff0000.
void MemoryPicture::Set(int x, int y, Colour c) {
  pixels_[static_cast<size_t>(y * width_ + x)] =
      0xff000000u | (static_cast<uint32_t>(RedOf(c)) << 16) |
      (static_cast<uint32_t>(GreenOf(c)) << 8) | static_cast<uint32_t>(BlueOf(c));
}

// Red gives x, and blue minus red gives y (mod 256), so no colour repeats in a picture up to 256 x
// 256. Pixel (200, 122) is (200, 244, 66), as 322 wraps to 66.
void MemoryPicture::FillPattern() {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) Set(x, y, MakeRgb(x % 256, (2 * y) % 256, (x + y) % 256));
}

// Right and bottom are exclusive. Only the brush's colour counts, so a hatch fills solid.
void MemoryPicture::FillRect(int left, int top, int right, int bottom, const Brush& brush) {
  for (int y = std::max(top, 0); y < std::min(bottom, height_); ++y)
    for (int x = std::max(left, 0); x < std::min(right, width_); ++x) Set(x, y, brush.colour);
}

Colour MemoryPicture::PixelAt(int x, int y) const {
  uint32_t v = pixels_[static_cast<size_t>(y * width_ + x)];
  return MakeRgb(static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff),
                 static_cast<int>(v & 0xff));
}

const uint32_t* MemoryPicture::ScanLine(int y) const {
  return pixels_.data() + static_cast<size_t>(y * width_);
}

namespace {

std::filesystem::path RunFolder() {
  return std::filesystem::path(testing::TempDir()) / ("tarnek_pictures_" + std::to_string(getpid()));
}

// Removes the run's files at the end unless TARNEK_KEEP_PICTURES is set (to
// look at the pictures).
class RemoveRunFolder : public testing::Environment {
 public:
  void TearDown() override {
    if (!std::getenv("TARNEK_KEEP_PICTURES")) std::filesystem::remove_all(RunFolder());
  }
};
// Registered during static initialisation, so no main has to do it; googletest takes ownership and
// runs the TearDown after the last test.
const testing::Environment* const gRemoveRunFolder =
    testing::AddGlobalTestEnvironment(new RemoveRunFolder);

}  // namespace

std::string TempFolder(const std::string& name) {
  std::filesystem::path path = RunFolder() / name;
  // Clears what an earlier test of the same name left, for instance when the tests are repeated in
  // one process.
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path.string();
}

std::string FindTool(const char* name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    std::string candidate = folder + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// The status is -1 when the pipe cannot be opened or the command is killed by a signal; a program
// the shell cannot find gives 127.
std::string RunCommand(const std::string& command, int* status) {
  std::string output;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) {
    if (status) *status = -1;
    return output;
  }
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  int result = pclose(pipe);
  if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return output;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string ReadFileText(const std::string& path) {
  return ReadWholeFile(path);
}

int FileExists(const std::string& path) { return std::filesystem::exists(path) ? 1 : 0; }

std::vector<uint8_t> ImageMagickRgb(const std::string& path, int width, int height) {
  std::string convert = FindTool("convert");
  if (convert.empty()) return {};
  std::string raw = path + ".rgb";
  int status = 0;
  RunCommand("'" + convert + "' '" + path + "' -depth 8 'rgb:" + raw + "'", &status);
  std::vector<uint8_t> bytes = ReadFileBytes(raw);
  // The raw file has no header, so its size alone shows whether the pixel count is right: 800 x
  // 450 needs 1080000 bytes.
  if (status != 0 || bytes.size() != static_cast<size_t>(width * height * 3)) return {};
  return bytes;
}

std::vector<uint8_t> PictureRgb(const PictureSurface& picture, int left, int top, int width,
                                int height) {
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<size_t>(width * height * 3));
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x) {
      Colour c = picture.PixelAt(x, y);
      rgb.push_back(static_cast<uint8_t>(RedOf(c)));
      rgb.push_back(static_cast<uint8_t>(GreenOf(c)));
      rgb.push_back(static_cast<uint8_t>(BlueOf(c)));
    }
  return rgb;
}

long CountTags(const std::string& text, const std::string& tag) {
  long n = 0;
  std::string open = "<" + tag;
  for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
    // The character after the name must end it: "<rect " counts for "rect", "<rectangle" does not.
    // Closing tags never match, as "/" follows their "<".
    char next = at + open.size() < text.size() ? text[at + open.size()] : '\0';
    n += next == ' ' || next == '>' || next == '/' || next == '\n';
  }
  return n;
}
