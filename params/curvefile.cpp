/*
 * Reads a two-column text file of times and values into a ForcingCurve, checking it byte by byte
 * and then line by line. ReadCurveFile drives the work: it vets the path, gathers a line, has
 * SplitFields cut it into fields and ParseNumber convert them, and appends the point to a local
 * curve. The caller's curve is assigned only after the whole file has passed, so a refused file
 * leaves it as it was. Failures end in Refuse, which shows the message box and returns the 0 that
 * ReadCurveFile hands on; success returns 1.
 */
#include "params/curvefile.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "platform/msgbox.h"
#include "platform/window.h"

namespace {

// The failure box: "Could not read the <kind> curve\n<path>\n<where>: <what>".
int Refuse(CurveKind kind, const std::string& path, int line, const std::string& what) {
  std::string text = "Could not read the ";
  text += CurveKindName(kind);
  text += " curve file\n";
  text += path;
  text += "\n";
  // Zero stands for a failure of the file as a whole, since line numbers start at 1.
  if (line > 0) text += "line " + std::to_string(line) + ": ";
  text += what;
  ShowMessageBox(gMainWindow, text.c_str(), "WARNING", MbOk | MbIconError);
  return 0;
}

int IsBlank(char c) { return c == ' ' || c == '\t'; }

// Parses one number filling [begin, end) exactly; a leading "+" is allowed.
// Locale-independent, so a desktop locale with a decimal comma reads alike.
int ParseNumber(const char* begin, const char* end, double* value) {
  // std::from_chars does not accept a leading plus, so it is stepped over here.
  if (begin < end && *begin == '+') ++begin;
  if (begin == end) return 0;
  const std::from_chars_result result = std::from_chars(begin, end, *value);
  // Stopping short of end means trailing characters: "12abc" converts 12 but is refused.
  return result.ec == std::errc() && result.ptr == end;
}

// Splits a content line into its fields: separated by one comma (with
// blanks around it) or by blanks and tabs alone. Returns the field count
// (at most 3 are recorded).
int SplitFields(const char* text, const char* (&begin)[3], const char* (&end)[3]) {
  // Counting goes on past the three recorded fields, so the caller can report the true number: "1
  // 2 3 4" returns 4. A comma with nothing before it gives an empty field, so ",5" returns 2, and
  // "1,2," returns 3.
  int count = 0;
  const char* c = text;
  for (;;) {
    while (IsBlank(*c)) ++c;
    if (*c == '\0') return count;
    const char* start = c;
    while (*c != '\0' && *c != ',' && !IsBlank(*c)) ++c;
    if (count < 3) {
      begin[count] = start;
      end[count] = c;
    }
    ++count;
    while (IsBlank(*c)) ++c;
    if (*c == ',') {
      ++c;
      while (IsBlank(*c)) ++c;
      if (*c == '\0') {  // a trailing comma leaves an empty field
        if (count < 3) begin[count] = end[count] = c;
        return count + 1;
      }
    }
  }
}

std::string Number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

std::string AbsolutePath(const char* path) {
  std::error_code error;
  // The error_code overload reports failure without throwing; the path is then shown as it was
  // given.
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? std::string(path) : absolute.lexically_normal().string();
}

}  // namespace

const char* CurveKindName(CurveKind kind) {
  return kind == SeaLevelCurve ? "sea-level" : "sediment-supply";
}

int ReadCurveFile(const char* path, CurveKind kind, ForcingCurve* curve) {
  const std::string name = path ? AbsolutePath(path) : std::string();
  if (!path || !*path) return Refuse(kind, name, 0, "no file name given");
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return Refuse(kind, name, 0, "this is a folder, not a file");
  // A device or pipe could block the reader or never end.
  if (std::filesystem::exists(path, error) && !std::filesystem::is_regular_file(path, error))
    return Refuse(kind, name, 0, "not a plain file");
  FILE* file = std::fopen(path, "rb");
  if (!file) return Refuse(kind, name, 0, std::strerror(errno));

  ForcingCurve read;
  read.path = name;
  // Room for the longest allowed line, one carriage return and the terminating NUL.
  char line[kCurveLineChars + 3];
  int lineNumber = 0;
  int contentLines = 0;
  int previousLine = 0;
  for (;;) {
    // Read one line; bytes are checked one by one, so a NUL inside a line
    // is seen as well (fgets would hide what follows it).
    size_t length = 0;
    int c = 0;
    int ended = 0;
    while ((c = std::fgetc(file)) != EOF) {
      if (c == '\n') {
        ended = 1;
        break;
      }
      // Bytes beyond the buffer are counted but not stored, so length still shows that the line is
      // too long.
      if (length < kCurveLineChars + 1) line[length] = static_cast<char>(c);
      ++length;
      const int text = c == '\t' || c == '\r' || (c >= 0x20 && c != 0x7f) || c >= 0x80;
      if (!text) {
        std::fclose(file);
        char what[80];
        std::snprintf(what, sizeof what, "not a text file (byte 0x%02x)", c);
        return Refuse(kind, name, lineNumber + 1, what);
      }
    }
    // A last line without a newline has length above 0 and is still processed; the next pass then
    // ends the loop here.
    if (c == EOF && length == 0 && !ended) break;
    ++lineNumber;
    // One byte over the limit is accepted only if it is the carriage return of a CRLF ending,
    // which is removed below.
    if (length > kCurveLineChars + 1 || (length == kCurveLineChars + 1 && line[length - 1] != '\r')) {
      std::fclose(file);
      return Refuse(kind, name, lineNumber,
                    "the line is longer than " + std::to_string(kCurveLineChars) + " characters");
    }
    if (length > 0 && line[length - 1] == '\r') --length;
    line[length] = '\0';

    const char* start = line;
    while (IsBlank(*start)) ++start;
    if (*start == '\0' || *start == '#') continue;
    ++contentLines;

    const char* begin[3];
    const char* end[3];
    const int fields = SplitFields(start, begin, end);
    double t = 0, v = 0;
    const int timeParses = fields >= 1 && ParseNumber(begin[0], end[0], &t);
    // Blank and # lines are not counted, so a header may follow them. Only the first content line
    // gets this leniency; a later one whose time does not parse is refused.
    if (contentLines == 1 && !timeParses) continue;  // the header line
    if (fields != 2) {
      std::fclose(file);
      return Refuse(kind, name, lineNumber,
                    "expected two columns, time and value, found " + std::to_string(fields));
    }
    if (!timeParses || !ParseNumber(begin[1], end[1], &v)) {
      std::fclose(file);
      const int column = timeParses ? 1 : 0;
      return Refuse(kind, name, lineNumber,
                    std::string(column ? "the value \"" : "the time \"") +
                        std::string(begin[column], end[column]) + "\" is not a number");
    }
    // std::from_chars also accepts "inf" and "nan", which would otherwise pass as numbers.
    if (!std::isfinite(t) || !std::isfinite(v)) {
      std::fclose(file);
      return Refuse(kind, name, lineNumber, "the time and the value must be finite numbers");
    }
    // Equal times are refused too, so the stored times increase strictly.
    if (!read.time.empty() && !(t > read.time.back())) {
      std::fclose(file);
      return Refuse(kind, name, lineNumber,
                    "the time " + Number(t) + " does not follow the time " +
                        Number(read.time.back()) + " of line " + std::to_string(previousLine) +
                        " (times must increase)");
    }
    if (kind == SupplyCurve && v < 0) {
      std::fclose(file);
      return Refuse(kind, name, lineNumber, "a sediment supply cannot be negative");
    }
    read.time.push_back(t);
    read.value.push_back(v);
    previousLine = lineNumber;
  }
  // fgetc returns EOF for a read error as well as at the end; the stream must be asked before it
  // is closed.
  const int failed = std::ferror(file);
  std::fclose(file);
  if (failed) return Refuse(kind, name, 0, "the file could not be read to its end");
  if (read.time.empty()) return Refuse(kind, name, 0, "the file holds no points");
  if (read.time.size() < 2)
    return Refuse(kind, name, previousLine, "only one point; a curve needs at least two");
  *curve = std::move(read);
  return 1;
}
