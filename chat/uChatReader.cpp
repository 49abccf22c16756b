#include "chat/uChatReader.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "Lib/uFileUtils.h"
#include "Lib/uStrUtils.h"
#include "chat/uChatFilter.h"
#include "chat/uNameLists.h"
#include "chat/uSecondLife.h"
#include "platform/File.h"
#include "platform/Locale.h"
#include "platform/Platform.h"
#include "speech/uSpeech.h"

namespace {

// The bytes [position, end) of the file, end -1 meaning its current end.
std::string ReadRange(const std::u16string &fileName, std::int64_t position, std::int64_t end) {
  try {
    const auto file = platform::TFile::OpenRead(ToPath(fileName));
    std::int64_t stop = file.Info().Size;
    if (end >= 0)
      stop = std::min(stop, end);
    position = std::max<std::int64_t>(position, 0);
    return stop > position ? file.ReadAt(position, static_cast<std::size_t>(stop - position))
                           : std::string();
  } catch (const platform::EFileError &e) {
    throw std::runtime_error("Cannot read chat file \"" + Utf16ToUtf8(fileName) +
                             "\": " + e.Reason());
  }
}

// A byte-order mark counts only at the read position: text appended later to
// a UTF-16 file is read in the ANSI code page, as the viewer never writes one.
// In UTF-8 mode only a UTF-8 mark is one.
std::u16string Decode(std::string_view bytes, std::int32_t encodingIndex) {
  if (encodingIndex == 0)
    return FindByteOrderMark(bytes).Kind == TByteOrderMark::Utf8 ? DecodeText(bytes)
                                                                 : Utf8ToUtf16(bytes);
  if (encodingIndex != 1)
    return {};
  return DecodeText(bytes, [](std::string_view ansi) { return platform::Locale().FromAnsi(ansi); });
}

} // namespace

std::u16string ReadAppendedText(const std::u16string &fileName, std::int64_t position,
                                std::int32_t encodingIndex, std::int32_t filterMode,
                                const std::u16string &pattern, std::int64_t end) {
  if (IsFileBlocked(LowerAscii(Trim(FromPath(ToPath(fileName).stem())))))
    return {};
  const auto lines = SplitLines(Decode(ReadRange(fileName, position, end), encodingIndex));
  if (lines.empty())
    return {};
  switch (filterMode) {
  case 0:
    return FilterTimeStampLines(lines);
  case 1:
    return FilterSecondLifeLog(lines, SecondLifeLogOptions);
  default:
    return FilterCustomRegEx(lines, pattern);
  }
}

std::u16string PrepareChatReading(std::int32_t device, std::int32_t volume, std::int32_t rate,
                                  std::int32_t viewer, const std::u16string &avatar) {
  LoadUserLists();
  LoadFileList();
  const auto folder = ViewerFolders[static_cast<size_t>(std::clamp(viewer, 0, 2))];
  SecondLifeLogOptions.UseDisplayNames = ReadUseDisplayNames(folder);
  auto text = CheckListsMessage(avatar);
  if (!text.empty())
    text = SpeakText(device, volume, rate, text);
  return text;
}
