// Helpers of the picture tests: a picture filled by the test, temporary
// folders, the external readers and their output.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/picture.h"
#include "tests/support/null_surface.h"

// A PictureSurface over a plain pixel array; only FillRect draws.
class MemoryPicture : public NullSurface<PictureSurface> {
 public:
  MemoryPicture(int width, int height);
  void Set(int x, int y, Colour c);
  // Every pixel a different colour: red x, green 2y, blue x + y (mod 256).
  void FillPattern();

  void FillRect(int left, int top, int right, int bottom, const Brush& brush) override;
  int TextHeight() override { return 12; }

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  Colour PixelAt(int x, int y) const override;
  int SaveImage(const char*) const override { return 0; }
  void Flush() override {}
  const uint32_t* ScanLine(int y) const override;

 private:
  int width_, height_;
  std::vector<uint32_t> pixels_;  // 0xffRRGGBB
};

// A fresh empty folder for one test.
std::string TempFolder(const std::string& name);
// Full path of a program on PATH, "" when absent.
std::string FindTool(const char* name);
// Runs a shell command; its standard output, and the exit status in *status.
std::string RunCommand(const std::string& command, int* status = nullptr);
std::vector<uint8_t> ReadFileBytes(const std::string& path);
std::string ReadFileText(const std::string& path);
int FileExists(const std::string& path);
// Pixels of an image file read by ImageMagick's convert: width * height *
// 3 bytes, red, green, blue, top row first; empty when it cannot be read.
std::vector<uint8_t> ImageMagickRgb(const std::string& path, int width, int height);
// The same pixels of a picture.
std::vector<uint8_t> PictureRgb(const PictureSurface& picture, int left, int top, int width,
                                int height);
// Elements <tag ...> in an XML text.
long CountTags(const std::string& text, const std::string& tag);
