// A render while a run goes gives way to the run's steps. It draws in
// rounds (a time line, a layer of cells, a few base ticks, one overlay), and
// between two rounds, when a step waits for gModelLock or gPictureLock and
// the render has held them a while, it lets both go, waits until the step
// has taken the one it wants, and takes them again, gPictureLock first.
// With no run going the rounds cost one test each and nothing gives way.
#pragma once
#include <chrono>
#include <mutex>
#include <shared_mutex>

#include "display/lockwait.h"
#include "model/steplock.h"
#include "platform/surface.h"

// Forwards every call to the surface it wraps and keeps what was last
// selected and the current position, so that after another thread drew
// into the same surface (the live plot into gPicture) the render goes on
// with its own selections.
class KeptStateSurface : public DrawSurface {
 public:
  explicit KeptStateSurface(DrawSurface& target) : target_(target) {}
  // Selects again what was selected through this surface; moves to the
  // current position.
  void Restore();

  void SelectBrush(const Brush& brush) override;
  void SelectPen(const Pen& pen) override;
  void SelectFont(const Font& font) override;
  void SetTextAlign(int flags) override;
  void SetTextColour(Colour colour) override;
  void SetBackground(Colour colour, int opaque) override;
  void Polygon(const PointI* points, int count) override { target_.Polygon(points, count); }
  void Polyline(const PointI* points, int count) override { target_.Polyline(points, count); }
  void Rectangle(int left, int top, int right, int bottom) override {
    target_.Rectangle(left, top, right, bottom);
  }
  void FillRect(int left, int top, int right, int bottom, const Brush& brush) override {
    target_.FillRect(left, top, right, bottom, brush);
  }
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void TextOut(int x, int y, const char* text) override { target_.TextOut(x, y, text); }
  int TextHeight() override { return target_.TextHeight(); }

 private:
  enum Kept { kBrush = 1, kPen = 2, kFont = 4, kAlign = 8, kTextColour = 16, kBackground = 32, kAt = 64 };
  DrawSurface& target_;
  int kept_ = 0;  // the Kept items selected through this surface
  Brush brush_{};
  Pen pen_{};
  Font font_{};
  int align_ = 0;
  Colour textColour_ = 0, background_ = 0;
  int opaque_ = 0;
  PointI at_{0, 0};
};

class RenderTurns {
 public:
  // Gives way only when active (a run is going) and the render holds
  // gPictureLock through picture; kept, when not null, is the surface the
  // render draws through into gPicture.
  RenderTurns(bool active, std::unique_lock<std::mutex>* picture, KeptStateSurface* kept);
  bool Active() const { return active_; }
  // Takes gModelLock exclusively through model (made with std::defer_lock)
  // while gPictureLock is held; DropModel lets it go again.
  void TakeModel(std::unique_lock<std::shared_mutex>& model);
  void DropModel();
  // The point between two rounds.
  void Between() {
    if (active_ && (ModelLockWanted() || PictureLockWanted())) GiveWayAfterHold();
  }
  int TimesGiven() const { return given_; }

 private:
  void GiveWayAfterHold();

  bool active_;
  std::unique_lock<std::mutex>* picture_;
  std::unique_lock<std::shared_mutex>* model_ = nullptr;
  KeptStateSurface* kept_;
  std::chrono::steady_clock::time_point heldSince_;
  int given_ = 0;
};
