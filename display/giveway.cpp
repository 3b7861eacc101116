#include "display/giveway.h"

#include <thread>

void KeptStateSurface::Restore() {
  if (kept_ & kBrush) target_.SelectBrush(brush_);
  if (kept_ & kPen) target_.SelectPen(pen_);
  if (kept_ & kFont) target_.SelectFont(font_);
  if (kept_ & kAlign) target_.SetTextAlign(align_);
  if (kept_ & kTextColour) target_.SetTextColour(textColour_);
  if (kept_ & kBackground) target_.SetBackground(background_, opaque_);
  if (kept_ & kAt) target_.MoveTo(at_.x, at_.y);
}

void KeptStateSurface::SelectBrush(const Brush& brush) {
  brush_ = brush;
  kept_ |= kBrush;
  target_.SelectBrush(brush);
}

void KeptStateSurface::SelectPen(const Pen& pen) {
  pen_ = pen;
  kept_ |= kPen;
  target_.SelectPen(pen);
}

void KeptStateSurface::SelectFont(const Font& font) {
  font_ = font;
  kept_ |= kFont;
  target_.SelectFont(font);
}

void KeptStateSurface::SetTextAlign(int flags) {
  align_ = flags;
  kept_ |= kAlign;
  target_.SetTextAlign(flags);
}

void KeptStateSurface::SetTextColour(Colour colour) {
  textColour_ = colour;
  kept_ |= kTextColour;
  target_.SetTextColour(colour);
}

void KeptStateSurface::SetBackground(Colour colour, int opaque) {
  background_ = colour;
  opaque_ = opaque;
  kept_ |= kBackground;
  target_.SetBackground(colour, opaque);
}

void KeptStateSurface::MoveTo(int x, int y) {
  at_ = PointI{x, y};
  kept_ |= kAt;
  target_.MoveTo(x, y);
}

void KeptStateSurface::LineTo(int x, int y) {
  at_ = PointI{x, y};
  kept_ |= kAt;
  target_.LineTo(x, y);
}

namespace {

using Clock = std::chrono::steady_clock;

// Once a step waits, the render goes on until it has held the locks this
// long since it last took them, so that it makes headway between steps
// (each give-way costs it a step and the drawer's stroke); a round (the
// longest, the legend, some 300 us) fits in the rest of the millisecond a
// step may wait.
constexpr auto kHold = std::chrono::microseconds(300);
// Taking the locks again, the render spins this long before it sleeps
// (the step holds gModelLock some 100 us), so that it takes them as soon
// as the step lets go and the step's next wait is no longer than needed.
constexpr auto kSpin = std::chrono::microseconds(1000);
// The render waits until the step has taken its lock: a mutex is no
// hand-over, and a render that took it back before the woken step ran would
// keep it. This long at most, should the step wait for a lock someone else
// holds.
constexpr auto kHandOver = std::chrono::milliseconds(50);

int StepWaits() { return ModelLockWanted() || PictureLockWanted(); }

}  // namespace

RenderTurns::RenderTurns(bool active, std::unique_lock<std::mutex>* picture, KeptStateSurface* kept)
    : active_(active && picture != nullptr && picture->owns_lock()),
      picture_(picture),
      kept_(kept),
      heldSince_(Clock::now()) {}

void RenderTurns::TakeModel(std::unique_lock<std::shared_mutex>& model) {
  model_ = &model;
  if (!active_) {
    model.lock();
    return;
  }
  LockAfterSpin(model, kSpin);
  heldSince_ = Clock::now();
}

void RenderTurns::DropModel() {
  if (model_) model_->unlock();
  model_ = nullptr;
}

void RenderTurns::GiveWayAfterHold() {
  if (Clock::now() - heldSince_ < kHold) return;
  if (model_) model_->unlock();
  picture_->unlock();
  const auto start = Clock::now();
  while (StepWaits() && Clock::now() - start < kHandOver) std::this_thread::yield();
  LockAfterSpin(*picture_, kSpin);
  if (model_) LockAfterSpin(*model_, kSpin);
  heldSince_ = Clock::now();
  ++given_;
  if (kept_) kept_->Restore();
}
