#include "platform/linux/LinuxWindows.h"

#include "platform/linux/LinuxWine.h"
#include "platform/win/HelperProtocol.h"

namespace platform::linux_impl {

namespace {

using helper::NumberField;
using helper::ParseNumber;

std::u16string WindowField(TWindowHandle window) {
  return NumberField(static_cast<std::int64_t>(window));
}

} // namespace

std::optional<std::vector<std::u16string>>
TLinuxWindows::AskOk(const std::vector<std::u16string> &request) {
  if (FWine == nullptr)
    return std::nullopt;
  auto answer = FWine->Ask(request);
  if (!answer || answer->empty() || answer->front() != u"ok")
    return std::nullopt;
  answer->erase(answer->begin());
  return answer;
}

std::optional<TWindowHandle> TLinuxWindows::AskWindow(const std::vector<std::u16string> &request) {
  const auto fields = AskOk(request);
  if (!fields || fields->size() != 1)
    return std::nullopt;
  const auto handle = ParseNumber(fields->front());
  if (!handle || *handle <= 0)
    return std::nullopt;
  return static_cast<TWindowHandle>(*handle);
}

std::optional<TWindowHandle> TLinuxWindows::FindWindow(const std::u16string &className,
                                                       const std::u16string &caption) {
  return AskWindow({u"find", className, caption});
}

std::optional<TWindowHandle> TLinuxWindows::FindChild(TWindowHandle parent,
                                                      std::optional<TWindowHandle> after,
                                                      const std::u16string &className) {
  return AskWindow({u"child", WindowField(parent), WindowField(after.value_or(0)), className});
}

std::optional<TWindowHandle> TLinuxWindows::FirstChild(TWindowHandle window) {
  return AskWindow({u"first", WindowField(window)});
}

std::optional<TWindowHandle> TLinuxWindows::NextSibling(TWindowHandle window) {
  return AskWindow({u"next", WindowField(window)});
}

std::optional<TWindowRect> TLinuxWindows::WindowRect(TWindowHandle window) {
  const auto fields = AskOk({u"rect", WindowField(window)});
  if (!fields || fields->size() != 4)
    return std::nullopt;
  int values[4];
  for (size_t k = 0; k < 4; ++k) {
    const auto value = ParseNumber((*fields)[k]);
    if (!value || *value < -2147483648LL || *value > 2147483647LL)
      return std::nullopt;
    values[k] = static_cast<int>(*value);
  }
  return TWindowRect{values[0], values[1], values[2], values[3]};
}

bool TLinuxWindows::Post(TWindowHandle window, TWindowMessage message, std::int64_t wParam,
                         std::int64_t lParam) {
  return AskOk({u"post", WindowField(window), helper::kMessageNames[static_cast<size_t>(message)],
                NumberField(wParam), NumberField(lParam)})
      .has_value();
}

std::u16string TLinuxWindows::ClipboardText() {
  const auto fields = AskOk({u"clip"});
  return fields && fields->size() == 1 ? fields->front() : std::u16string();
}

void TLinuxWindows::SetClipboardText(const std::u16string &text) { AskOk({u"setclip", text}); }

void TLinuxWindows::Prepare() {
  if (FWine != nullptr)
    FWine->Start();
}

void TLinuxWindows::Release() {
  if (FWine != nullptr)
    FWine->Stop();
}

} // namespace platform::linux_impl
