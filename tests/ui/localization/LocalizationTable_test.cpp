// The text table format: ids, texts, the cut at the second bar, line breaks,
// skipped and faulty lines, and line ends.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ui/localization/LocalizationTable.h"

using LumaFox::LocalizationTable;

namespace {

struct TableCase {
  // Also becomes the test's name suffix, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::string file;
  LocalizationTable::Contents expected;
  std::vector<std::string> badIds;  // lines reported as lacking a text
};

class TableFormat : public ::testing::TestWithParam<TableCase> {};

TEST_P(TableFormat, ParsesAsWritten) {
  const TableCase& c = GetParam();
  LocalizationTable::Contents contents;
  std::vector<std::string> bad;
  // For a line without a bar the callback's id is the whole line, which is what `badIds` lists, in
  // file order.
  LocalizationTable::Parse(c.file, contents, [&](const std::string& id, const std::string& message) {
    EXPECT_FALSE(message.empty());
    bad.push_back(id);
  });
  EXPECT_EQ(contents, c.expected);
  EXPECT_EQ(bad, c.badIds);
}

// The less obvious rows: "B|x|y|z" gives "x", as the text ends at the second bar. In
// "A|one\rB|two" no line feed comes before the second bar, so it is one line whose text is
// "one\rB". A line holding just a carriage return is blank and skipped without a report. The two
// characters backslash and n become a line break even after another backslash, so backslash,
// backslash, n gives one backslash and a break: a backslash does not escape the next.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableFormat,
    ::testing::Values(
        TableCase{"IdAndText", "UI_LEVEL|Level {0}\n", {{"UI_LEVEL", "Level {0}"}}, {}},
        TableCase{"LastLineWithoutLineFeed", "A|one\nB|two", {{"A", "one"}, {"B", "two"}}, {}},
        TableCase{"ThirdFieldIsDropped", "A|one|two\nB|x|y|z\n", {{"A", "one"}, {"B", "x"}}, {}},
        TableCase{"EmptyTextAfterTheBar", "A|\nB||note\n", {{"A", ""}, {"B", ""}}, {}},
        TableCase{"BackslashNIsALineBreak", "A|Pull the pin\\nto save him\nB|\\n\\n\n",
                  {{"A", "Pull the pin\nto save him"}, {"B", "\n\n"}}, {}},
        TableCase{"OtherBackslashesStay", "A|C:\\temp\\\nB|\\\\n\n", {{"A", "C:\\temp\\"}, {"B", "\\\n"}}, {}},
        TableCase{"LineWithoutBarIsReportedAndSkipped", "A|one\nNO_BAR_HERE\nB|two\n",
                  {{"A", "one"}, {"B", "two"}}, {"NO_BAR_HERE"}},
        TableCase{"EmptyAndBlankLinesAreSkipped", "\n\nA|one\n   \n\t\n\r\nB|two\n\n",
                  {{"A", "one"}, {"B", "two"}}, {}},
        TableCase{"FirstLineOfAnIdWins", "A|first\nA|second\n", {{"A", "first"}}, {}},
        TableCase{"IdIsNotTrimmed", " |blank id\nA |spaced\n", {{" ", "blank id"}, {"A ", "spaced"}}, {}},
        TableCase{"EmptyId", "|no id\n", {{"", "no id"}}, {}},
        TableCase{"CarriageReturnsStayInTheText", "A|one\r\nB|two\r\n", {{"A", "one\r"}, {"B", "two\r"}}, {}},
        TableCase{"CarriageReturnAloneDoesNotEndALine", "A|one\rB|two\n", {{"A", "one\rB"}}, {}},
        TableCase{"CarriageReturnBeforeTheSecondBarIsDropped", "A|one|x\r\n", {{"A", "one"}}, {}},
        TableCase{"LeadingByteOrderMarkIsNotPartOfTheId", "\xEF\xBB\xBF" "A|one\n", {{"A", "one"}}, {}},
        TableCase{"Utf8TextPassesThrough", "A|Niveau terminé !\nB|第{0}关\n",
                  {{"A", "Niveau terminé !"}, {"B", "第{0}关"}}, {}},
        TableCase{"EmptyFile", "", {}, {}}),
    [](const ::testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

// Entries already in the table win over the file, just as the first line of an id wins within a
// file. A caller that wants a file to replace a language must therefore start from an empty table.
// This plain test can share the suite name because the parameterised cases run as
// "Cases/TableFormat".
TEST(TableFormat, ParsingAddsToWhatIsAlreadyThere) {
  LocalizationTable::Contents contents{{"A", "kept"}};
  LocalizationTable::Parse("A|new\nB|added\n", contents);
  EXPECT_EQ(contents, (LocalizationTable::Contents{{"A", "kept"}, {"B", "added"}}));
}

}  // namespace
