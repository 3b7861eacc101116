// Opaque texts that end in a number, such as the live plot's "Time passed"
// caption, composed from pictures of their pieces as Qt draws them alone:
// the stem before the number, then each digit. Qt shapes and blends the
// whole text on every draw; the composed text needs neither. A text is
// composed only where that is provably what Qt would draw; otherwise the
// caller draws it through QPainter.
#pragma once
#include <QFont>
#include <QImage>
#include <QRgb>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TextCells {
 public:
  // Texts in font (ascent and descent as the painter reports them), ink on
  // an opaque paper box.
  TextCells(const QFont& font, int ascent, int descent, QRgb ink, QRgb paper);
  ~TextCells();
  bool Colours(QRgb ink, QRgb paper) const { return ink == ink_ && paper == paper_; }

  // Lays text out and composes its box of (*width) x (ascent + descent)
  // pixels. 0 when text cannot be composed exactly: Qt then draws it.
  int Compose(const char* text, int* width);
  // Makes ready text's pieces and their pictures without composing it, so
  // that its first Compose composes (one-off stems included).
  void Prepare(const char* text);
  // Copies the box last composed to (left, top) of the 32-bit image rows,
  // clipped to the image.
  void Draw(uint8_t* bits, std::ptrdiff_t bytesPerLine, int imageWidth, int imageHeight, int left, int top) const;

 private:
  struct Piece;
  struct Cell;
  Piece* StemPiece(const std::string& stem, bool prepare);
  int Compose(const char* text, int* width, bool prepare);
  Piece* CharPiece(char c);
  const Cell* CellOf(Piece& piece, int fraction);
  int PairExact(Piece& a, Piece& b);
  int ComposeTouching();
  std::unique_ptr<Piece> MakePiece(const std::string& text) const;

  QFont font_;
  int ascent_, height_;
  QRgb ink_, paper_;
  std::map<std::string, std::unique_ptr<Piece>> stems_;
  std::map<std::string, int> stemsSeen_;  // stems drawn once, composed from the second time
  std::unique_ptr<Piece> chars_[128];
  QImage scratch_[3];             // where the pieces are drawn, on the three backgrounds
  std::vector<uint8_t> touched_;  // and which of their pixels are touched
  // The text last composed: its pieces' pictures and their first columns
  // in the box; whether their boxes lie apart, and if not the box itself.
  static constexpr size_t kMostPieces = 64;
  struct Placed {
    const Cell* cell;
    int left;
  };
  Placed placed_[kMostPieces];
  int pieces_ = 0;
  int boxWidth_ = 0;
  bool apart_ = true;
  std::vector<uint32_t> box_;   // row after row
  std::vector<uint8_t> owner_;  // 1 where a piece of the text wrote the pixel of box_
};
