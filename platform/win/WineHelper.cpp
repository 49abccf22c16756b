// The helper the Linux program starts under Wine to reach the windows of the
// Windows programs running there. It answers the requests of
// HelperProtocol.h, one at a time, on its main thread, which also serves its
// window messages: a reader thread hands each request line over as a thread
// message, so the main thread is never stuck in a read while the system
// sends its clipboard window a message (another program emptying the
// clipboard waits for that).
#include <cstdint>
#include <objbase.h>
#include <stdexcept>
#include <string>
#include <vector>

#include "Lib/uStrUtils.h"
#include "platform/win/HelperProtocol.h"
#include "platform/win/Win32.h"
#include "platform/win/Win32Shell.h"
#include "platform/win/Win32Windows.h"

using platform::TWindowHandle;
using platform::TWindowMessage;
using platform::helper::DecodeLine;
using platform::helper::EncodeLine;
using platform::helper::NumberField;
using platform::helper::ParseNumber;

namespace {

constexpr UINT kRequestMessage = WM_APP + 1;

struct TReader {
  HANDLE Input;
  DWORD MainThread;
};

// Reads request lines and posts each to the main thread; at the end of the
// input (the program closed our pipe or ended) it asks the main thread to end.
DWORD WINAPI ReadRequests(void *parameter) {
  const TReader reader = *static_cast<TReader *>(parameter);
  std::string line;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(reader.Input, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
    for (DWORD k = 0; k < read; ++k) {
      if (buffer[k] != '\n') {
        line += buffer[k];
        continue;
      }
      auto *request = new std::string(std::move(line));
      line.clear();
      if (!PostThreadMessageW(reader.MainThread, kRequestMessage, 0,
                              reinterpret_cast<LPARAM>(request)))
        delete request;
    }
  }
  PostThreadMessageW(reader.MainThread, WM_QUIT, 0, 0);
  return 0;
}

void WriteAll(HANDLE output, const std::string &bytes) {
  size_t done = 0;
  DWORD written = 0;
  while (done < bytes.size() &&
         WriteFile(output, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written,
                   nullptr) &&
         written > 0)
    done += written;
}

std::vector<std::u16string> Handle(std::optional<TWindowHandle> window) {
  if (!window)
    return {u"none"};
  return {u"ok", NumberField(static_cast<std::int64_t>(*window))};
}

std::optional<TWindowHandle> WindowField(const std::vector<std::u16string> &fields, size_t k) {
  if (k >= fields.size())
    return std::nullopt;
  const auto value = ParseNumber(fields[k]);
  if (!value || *value <= 0)
    return std::nullopt;
  return static_cast<TWindowHandle>(*value);
}

std::optional<TWindowMessage> MessageField(const std::u16string &name) {
  for (size_t k = 0; k < std::size(platform::helper::kMessageNames); ++k)
    if (name == platform::helper::kMessageNames[k])
      return static_cast<TWindowMessage>(k);
  return std::nullopt;
}

class TServer {
public:
  std::vector<std::u16string> Answer(const std::vector<std::u16string> &request) {
    const std::u16string &verb = request[0];
    const size_t n = request.size();
    const auto window = WindowField(request, 1);
    if (verb == u"find" && n == 3)
      return Handle(FWindows.FindWindow(request[1], request[2]));
    if (verb == u"child" && n == 4 && window)
      return Handle(FWindows.FindChild(*window, WindowField(request, 2), request[3]));
    if (verb == u"first" && n == 2 && window)
      return Handle(FWindows.FirstChild(*window));
    if (verb == u"next" && n == 2 && window)
      return Handle(FWindows.NextSibling(*window));
    if (verb == u"rect" && n == 2 && window) {
      const auto rect = FWindows.WindowRect(*window);
      if (!rect)
        return {u"none"};
      return {u"ok", NumberField(rect->Left), NumberField(rect->Top), NumberField(rect->Right),
              NumberField(rect->Bottom)};
    }
    if (verb == u"post" && n == 5 && window) {
      const auto message = MessageField(request[2]);
      const auto wParam = ParseNumber(request[3]), lParam = ParseNumber(request[4]);
      if (message && wParam && lParam && FWindows.Post(*window, *message, *wParam, *lParam))
        return {u"ok"};
      return {u"none"};
    }
    if (verb == u"clip" && n == 1)
      return {u"ok", FWindows.ClipboardText()};
    if (verb == u"setclip" && n == 2) {
      FWindows.SetClipboardText(request[1]);
      return {u"ok"};
    }
    if ((verb == u"run" || verb == u"link") && n == 2) {
      try {
        if (verb == u"run")
          FShell.RunFile(request[1]);
        else
          FShell.RunShortcut(request[1]);
      } catch (const std::runtime_error &error) {
        return {u"error", Utf8ToUtf16(error.what())};
      }
      return {u"ok"};
    }
    return {u"error"};
  }

private:
  platform::win::TWin32Windows FWindows;
  platform::win::TWin32Shell FShell;
};

} // namespace

int main() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  // The programs we start must not inherit our pipes: the Linux program
  // tells our end from theirs by the pipes closing.
  SetStdHandle(STD_INPUT_HANDLE, nullptr);
  SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
  SetStdHandle(STD_ERROR_HANDLE, nullptr);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  {
    TServer server;
    MSG message;
    // The thread's message queue exists before the reader posts to it.
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    TReader reader{input, GetCurrentThreadId()};
    const HANDLE thread = CreateThread(nullptr, 0, ReadRequests, &reader, 0, nullptr);
    if (thread == nullptr)
      return 1;
    WriteAll(output, std::string(platform::helper::kHelperGreeting) + "\n");
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      if (message.hwnd == nullptr && message.message == kRequestMessage) {
        auto *line = reinterpret_cast<std::string *>(message.lParam);
        WriteAll(output, EncodeLine(server.Answer(DecodeLine(*line))));
        delete line;
        continue;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    CloseHandle(thread);
  }
  CoUninitialize();
  return 0;
}
