#pragma once

// The one registry of operating-system services the core reaches. app/
// installs the Linux services at start-up; a test installs fakes for the
// time of the test (tests/fakes/ScopedServices.h). Core code asks for a
// service with the accessors below, which throw std::logic_error when the
// service was never installed, so a missing installation is loud.

#include <memory>

namespace platform {

class IAppInfo;
class IAppearance;
class IChangeNotifier;
class IClipboard;
class IClock;
class IDataProtection;
class IHttpClient;
class ILocale;
class IMainThread;
class IShell;
class ISpeechEngines;
class ITcpClient;
class IWindows;

struct TServices {
  IAppInfo *AppInfo = nullptr;
  IAppearance *Appearance = nullptr;
  IChangeNotifier *ChangeNotifier = nullptr;
  IClipboard *Clipboard = nullptr;
  IClock *Clock = nullptr;
  IDataProtection *DataProtection = nullptr;
  IHttpClient *HttpClient = nullptr;
  ILocale *Locale = nullptr;
  // Shared: a worker keeps the hand-over alive for as long as it runs, so a
  // worker still running when the program closes the queue finds it closed,
  // never freed.
  std::shared_ptr<IMainThread> MainThread;
  IShell *Shell = nullptr;
  ISpeechEngines *SpeechEngines = nullptr;
  ITcpClient *TcpClient = nullptr;
  IWindows *Windows = nullptr;
};

// The installed services. Written at start-up (or by a test) on the main
// thread before any worker exists; only read afterwards.
extern TServices Services;

IAppInfo &AppInfo();
IAppearance &Appearance();
IChangeNotifier &ChangeNotifier();
IClipboard &Clipboard();
IClock &Clock();
IDataProtection &DataProtection();
IHttpClient &HttpClient();
ILocale &Locale();
std::shared_ptr<IMainThread> MainThread();
IShell &Shell();
ISpeechEngines &SpeechEngines();
ITcpClient &TcpClient();
IWindows &Windows();

} // namespace platform
