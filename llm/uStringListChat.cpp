#include "llm/uStringListChat.h"

#include "Lib/uStrUtils.h"

void TStringListChat::AddEx(const std::u16string &text) {
  FEntries.push_back(ReplaceAll(ReplaceAll(text, u"\r\n", u"\r"), u"\n", u"\r"));
}

std::u16string TStringListChat::GetEx(int index) const {
  if (index < 0 || index >= Count())
    return {};
  return ReplaceAll(FEntries[static_cast<std::size_t>(index)], u"\r", u"\r\n");
}

void TStringListChat::Delete(std::size_t index) {
  if (index < FEntries.size())
    FEntries.erase(FEntries.begin() + static_cast<std::ptrdiff_t>(index));
}

std::u16string TStringListChat::Text() const {
  std::u16string text;
  for (const std::u16string &entry : FEntries)
    text.append(entry).push_back(u'\n');
  return text;
}

void TStringListChat::SetText(const std::u16string &text) {
  FEntries.clear();
  std::size_t from = 0;
  for (std::size_t lf = text.find(u'\n'); lf != std::u16string::npos; lf = text.find(u'\n', from)) {
    FEntries.push_back(text.substr(from, lf - from));
    from = lf + 1;
  }
  if (from < text.size())
    FEntries.push_back(text.substr(from));
}

std::u16string BuildChatHistoryText(const TStringListChat &questions,
                                    const TStringListChat &answers) {
  const int answered = answers.Count();
  if (questions.Count() == 0 || questions.Count() <= answered)
    return {};
  TStringListChat history;
  for (std::size_t i = 0; i < static_cast<std::size_t>(answered); ++i) {
    history.AddEx(questions[i]);
    history.AddEx(answers[i]);
  }
  history.AddEx(questions[static_cast<std::size_t>(answered)]);
  return history.Text();
}
