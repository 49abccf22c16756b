#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Lib/uStrUtils.h"
#include "llm/uStringListChat.h"

namespace {

TStringListChat List(const std::vector<std::u16string> &entries) {
  TStringListChat list;
  for (const std::u16string &entry : entries)
    list.AddEx(entry);
  return list;
}

std::vector<std::u16string> Entries(const TStringListChat &list) {
  std::vector<std::u16string> entries;
  for (int i = 0; i < list.Count(); ++i)
    entries.push_back(list[static_cast<std::size_t>(i)]);
  return entries;
}

} // namespace

TEST(StringListChat, KeepsEveryLineBreakOfATextInOneEntry) {
  const TStringListChat list = List({u"a\r\nb\nc\rd"});
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0], u"a\rb\rc\rd");
  EXPECT_EQ(list.GetEx(0), u"a\r\nb\r\nc\r\nd");
  EXPECT_EQ(list.GetEx(-1), u"");
  EXPECT_EQ(list.GetEx(1), u"");
}

TEST(StringListChat, TextFormHasOneLineFeedAfterEveryEntry) {
  EXPECT_EQ(List({}).Text(), u"");
  EXPECT_EQ(List({u"a", u"", u"b\nc"}).Text(), u"a\n\nb\rc\n");

  const struct {
    std::u16string Text;
    std::vector<std::u16string> Entries;
  } cases[] = {
      {u"", {}},
      {u"a\n", {u"a"}},
      {u"a\nb", {u"a", u"b"}},
      {u"a\n\nb\n", {u"a", u"", u"b"}},
      {u"\n", {u""}},
      {u"a\rb\r\n", {u"a\rb\r"}},
  };
  for (const auto &c : cases) {
    TStringListChat list = List({u"left over"});
    list.SetText(c.Text);
    EXPECT_EQ(Entries(list), c.Entries) << Utf16ToUtf8(c.Text);
  }
}

TEST(StringListChat, HistoryPairsTheAnsweredQuestionsAndEndsWithTheFirstOpenOne) {
  const struct {
    std::vector<std::u16string> Questions, Answers;
    std::u16string Text;
  } cases[] = {
      {{u"q0"}, {}, u"q0\n"},
      {{u"q0", u"q1"}, {u"a0"}, u"q0\na0\nq1\n"},
      {{u"q0", u"q1", u"q2"}, {u"a0"}, u"q0\na0\nq1\n"},
      {{u"q0"}, {u"a0"}, u""},
      {{}, {u"a0"}, u""},
      {{}, {}, u""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(BuildChatHistoryText(List(c.Questions), List(c.Answers)), c.Text)
        << Utf16ToUtf8(c.Text);
}

TEST(StringListChat, AMultiLineQuestionTravelsThroughTheHistoryAsOneEntry) {
  TStringListChat history;
  history.SetText(BuildChatHistoryText(List({u"one\r\ntwo", u"three"}), List({u"eins\nzwei"})));
  EXPECT_EQ(Entries(history), (std::vector<std::u16string>{u"one\rtwo", u"eins\rzwei", u"three"}));
  EXPECT_EQ(history.GetEx(0), u"one\r\ntwo");
}
