#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A list of chat texts that keeps each multi-line text as one entry: a stored
// entry marks its line breaks with a lone CR, so that the text form of the
// whole list can use LF between entries. The main window keeps its questions
// and answers in two of these; the chat-queue worker reads the conversation
// text back into one of its own.
class TStringListChat {
public:
  // Appends text as one entry, every CR LF and lone LF turned into a CR.
  void AddEx(const std::u16string &text);
  // The entry with its line breaks as CR LF again; empty outside the list.
  std::u16string GetEx(int index) const;

  // Appends an entry as it stands.
  void Add(const std::u16string &entry) { FEntries.push_back(entry); }
  void Delete(std::size_t index);
  void Clear() { FEntries.clear(); }
  int Count() const { return static_cast<int>(FEntries.size()); }
  const std::u16string &operator[](std::size_t index) const { return FEntries[index]; }

  // Every entry followed by one LF; empty for an empty list.
  std::u16string Text() const;
  // Replaces the entries by the pieces of text between LFs; a piece after
  // the last LF counts only when it is not empty. CRs stay in the pieces.
  void SetText(const std::u16string &text);

private:
  std::vector<std::u16string> FEntries;
};

// The conversation that waits for a translation: each answered question
// with its answer, then the oldest question without one, as the text form
// of a TStringListChat. Empty when every question has its answer.
std::u16string BuildChatHistoryText(const TStringListChat &questions,
                                    const TStringListChat &answers);
