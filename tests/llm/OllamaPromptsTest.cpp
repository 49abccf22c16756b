#include <string>

#include <gtest/gtest.h>

#include "Lib/uStrUtils.h"
#include "llm/uOllamaPrompts.h"

TEST(OllamaPrompts, TemplateTakesTheTextAtItsFirstMarkOrAtItsEnd) {
  EXPECT_EQ(ApplyPromptTemplate(u"###", u"hi"), u"hi");
  EXPECT_EQ(ApplyPromptTemplate(u"say \"###\" or ###", u"hi"), u"say \"hi\" or ###");
  EXPECT_EQ(ApplyPromptTemplate(u"Translate: ", u"hi"), u"Translate: hi");
  EXPECT_EQ(ApplyPromptTemplate(u"###", u"$$$$ ###"), u"$$$$ ###");
}

TEST(OllamaPrompts, CleanUpKeepsTheFirstLineWithoutMarkupOrEnclosingBrackets) {
  const struct {
    std::u16string Reply, Shown;
  } cases[] = {
      {u"「こんにちは」\r\nThis means hello.", u"こんにちは"},
      {u"**Hello**", u"Hello"},
      {u"", u""},
      {u"\nHello", u""},
      {u"one\rtwo", u"one"},
      {u"  「a」 ", u"「a」"},
      {u"「a」「b」", u"a」「b"},
      {u"**「a」**", u"a"},
      {u"「open", u"「open"},
      {u"\t hi \x01", u"hi"},
      {u"\u3000hi\u3000", u"\u3000hi\u3000"},
      {std::u16string(u"x\xD800y"), u"x\uFFFDy"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(CleanResponseText(c.Reply), c.Shown) << Utf16ToUtf8(c.Reply);

  // Long enough for the bracket search to give up: the answer is kept.
  const std::u16string huge = u"「" + std::u16string(10'000'000, u'a');
  EXPECT_EQ(CleanResponseText(huge + u"\nmore"), huge);
}

TEST(OllamaPrompts, LanguageNames) {
  const char16_t *names[] = {u"English", u"Japanese", u"French", u"German"};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(OllamaLanguageName(i), names[i]);
  EXPECT_EQ(OllamaLanguageName(7), u"English");
  EXPECT_EQ(OllamaLanguageName(-1), u"English");
}

TEST(OllamaPrompts, PromptsNameTheTargetLanguageEverywhere) {
  TIdSetup record;
  record.OllamaLanguage = 1;
  record.OllamaPrompt = u"stale";
  BuildOllamaPrompts(record);
  EXPECT_EQ(record.OllamaPrompt, u"###");
  EXPECT_EQ(record.OllamaPromptTest, u"Please translate the following \"###\" into Japanese.");
  EXPECT_EQ(record.OllamaSystemPrompt.find(u"$$$$"), std::u16string::npos);
  EXPECT_NE(record.OllamaSystemPrompt.find(u"to Japanese in a formal format for Japanese reader"),
            std::u16string::npos);
  EXPECT_NE(record.OllamaSystemPrompt.find(u"only speak the translated Japanese and"),
            std::u16string::npos);
  EXPECT_EQ(ApplyPromptTemplate(record.OllamaPromptTest, u"こんにちは"),
            u"Please translate the following \"こんにちは\" into Japanese.");

  record.OllamaLanguage = 9;
  BuildOllamaPrompts(record);
  EXPECT_EQ(record.OllamaPromptTest, u"Please translate the following \"###\" into English.");
}
