#include "speech/uSpVOICEROIDEx.h"

#include "Lib/uFileUtils.h"
#include "platform/Platform.h"
#include "speech/uVOICEROIDPlus.h"
#include "text/uMessages.h"

using platform::TWindowHandle;
using platform::TWindowMessage;

const std::vector<std::u16string> VoiceroidExNames = {u"琴葉葵", u"琴葉茜", u"結月ゆかり EX",
                                                      u"鷹の爪 吉田くん EX"};

const std::vector<std::u16string> VoiceroidExClassSuffixes = {u"0.378734a", u"0.33c0d9d"};

namespace {

using namespace std::chrono_literals;

// Paths from the main window M, f = first child, n = next sibling:
// R = n(f(f(M))), Q = f(f(f(f(f(R))))), the text box = f(Q), the play
// button = f(n(Q)) and the stop button the one after it.
constexpr char16_t kTextBoxPath[] = u"ffnffffff";
constexpr char16_t kPlayPath[] = u"ffnfffffnf";
constexpr char16_t kStopPath[] = u"ffnfffffnfn";

std::optional<TWindowHandle> Walk(TWindowHandle from, std::u16string_view path) {
  auto &windows = platform::Windows();
  std::optional<TWindowHandle> window = from;
  for (const char16_t step : path) {
    window = step == u'f' ? windows.FirstChild(*window) : windows.NextSibling(*window);
    if (!window)
      return std::nullopt;
  }
  return window;
}

std::optional<TWindowHandle> StopButton(std::int32_t i) {
  const auto window = FindVoiceroidExWindow(i);
  return window ? Walk(*window, kStopPath) : std::nullopt;
}

} // namespace

std::optional<TWindowHandle> FindVoiceroidExWindow(std::int32_t i) {
  const std::u16string caption = VoiceroidCaption(VoiceroidExNames.at(i));
  auto &windows = platform::Windows();
  for (const auto &suffix : VoiceroidExClassSuffixes) {
    const std::u16string className = u"WindowsForms10.Window.8.app." + suffix;
    if (auto window = windows.FindWindow(className, caption))
      return window;
    // The program marks unsaved text with a "*" after its caption.
    if (auto window = windows.FindWindow(className, caption + u"*"))
      return window;
  }
  return std::nullopt;
}

bool VoiceroidExSpeak(TWindowHandle window, const std::u16string &text) {
  auto &windows = platform::Windows();
  const auto stop = Walk(window, kStopPath);
  if (!stop)
    return false;
  windows.Post(*stop, TWindowMessage::Click);
  VoiceroidWait(100ms);
  TClipboardLoan loan(text);
  const auto caret = static_cast<std::int64_t>(text.size());
  const auto textBox = Walk(window, kTextBoxPath);
  const auto play = Walk(window, kPlayPath);
  if (!textBox || !play)
    return false;
  windows.Post(*textBox, TWindowMessage::SetSelection, 0, -1);
  windows.Post(*textBox, TWindowMessage::Paste);
  VoiceroidWait(100ms);
  windows.Post(*textBox, TWindowMessage::SetSelection, caret, caret);
  VoiceroidWait(100ms);
  windows.Post(*play, TWindowMessage::Click);
  VoiceroidWait(100ms);
  return true;
}

std::u16string VoiceroidExSpeakLine(std::int32_t i, const std::u16string &text) {
  const auto window = FindVoiceroidExWindow(i);
  if (window && VoiceroidExSpeak(*window, StripTags(text)))
    return text;
  return CantSpeakMessage() + text;
}

std::u16string VoiceroidExTest(std::int32_t i) {
  const auto window = FindVoiceroidExWindow(i);
  if (window && VoiceroidExSpeak(*window, ConnectedMessage()))
    return {};
  return PleaseBootMessage(VoiceroidCaption(VoiceroidExNames.at(i)));
}

void VoiceroidExSkip(std::int32_t i) {
  if (const auto stop = StopButton(i))
    platform::Windows().Post(*stop, TWindowMessage::Click);
}

void VoiceroidExStart(std::int32_t i) {
  VoiceroidStartProgram(FindVoiceroidExWindow(i), VoiceroidExShortcut(i));
}

void VoiceroidExClose(std::int32_t i) { VoiceroidCloseWindow(FindVoiceroidExWindow(i)); }

std::u16string VoiceroidExShortcut(std::int32_t i) {
  return VoiceroidShortcutOf(VoiceroidExNames.at(i));
}

bool VoiceroidExInstalled(std::int32_t i) { return FileExists(VoiceroidExShortcut(i)); }
