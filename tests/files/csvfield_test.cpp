// CSV fields as the ensemble's members.csv and the flow runs' tables write
// them: plain text as it is, a field with a comma, a quote or a line end
// quoted with its quotes doubled.
#include <gtest/gtest.h>

#include <string>

#include "files/textfile.h"

namespace {

TEST(CsvField, QuotesOnlyWhatAReaderWouldSplit) {
  struct Case {
    std::string text, expected;
  };
  const Case cases[] = {
      {"", ""},
      {"run 3: nx 120", "run 3: nx 120"},
      {"failed: a, b", "\"failed: a, b\""},
      {"the \"deck\"", "\"the \"\"deck\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
      {"\"", "\"\"\"\""},
  };
  for (const Case& c : cases) EXPECT_EQ(CsvField(c.text), c.expected) << c.text;
}

}  // namespace
