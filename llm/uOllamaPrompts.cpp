#include "llm/uOllamaPrompts.h"

#include "Lib/uRegEx.h"
#include "Lib/uStrUtils.h"

namespace {

constexpr std::u16string_view kTextMark = u"###";
constexpr std::u16string_view kLanguageMark = u"$$$$";

constexpr std::u16string_view kSystemPrompt =
    u"You are a good translator. Please translate the following chat from the Razuvidad "
    u"Izirododir Ezaradidov to $$$$ in a formal format for $$$$ reader. The chat is provided "
    u"in real time, so please translate without omitting any content as much as possible. If "
    u"there are special terms or expressions, please translate them as they are in the "
    u"original. Please only speak the translated $$$$ and do not answer in MarkDown format.";
constexpr std::u16string_view kPrompt = u"###";
constexpr std::u16string_view kPromptTest = u"Please translate the following \"###\" into $$$$.";

} // namespace

std::u16string ApplyPromptTemplate(const std::u16string &templ, const std::u16string &text) {
  const std::size_t mark = templ.find(kTextMark);
  if (mark == std::u16string::npos)
    return templ + text;
  return std::u16string(templ).replace(mark, kTextMark.size(), text);
}

std::u16string CleanResponseText(const std::u16string &reply) {
  const std::vector<std::u16string> lines = SplitLines(reply);
  if (lines.empty())
    return {};
  const std::u16string line = ReplaceAll(ValidUtf16(lines.front()), u"**", u"");
  // A compiled pattern keeps match buffers, so each thread has its own.
  thread_local const TRegEx Brackets(u"^「(.*)」$");
  try {
    return Trim(Brackets.Replace(
        line, [](const TRegExMatch &match, std::u16string &out) { out.append(match.Group(1)); }));
  } catch (const ERegExMatchError &) {
    // A line of millions of characters that opens with 「 but does not end
    // with 」 exhausts the engine's backtracking; it keeps its bracket.
    return Trim(line);
  }
}

std::u16string OllamaLanguageName(std::int32_t index) {
  switch (index) {
  case 1:
    return u"Japanese";
  case 2:
    return u"French";
  case 3:
    return u"German";
  default:
    return u"English";
  }
}

void BuildOllamaPrompts(TIdSetup &record) {
  const std::u16string name = OllamaLanguageName(record.OllamaLanguage);
  record.OllamaSystemPrompt = ReplaceAll(kSystemPrompt, kLanguageMark, name);
  record.OllamaPrompt = ReplaceAll(kPrompt, kLanguageMark, name);
  record.OllamaPromptTest = ReplaceAll(kPromptTest, kLanguageMark, name);
}
