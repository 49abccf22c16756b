#include "app/uPlatformSetup.h"

#include "app/uPortalAppearance.h"
#include "app/uQtClipboard.h"
#include "app/uQtMainThread.h"
#include "llm/uOllamaThreads.h"
#include "platform/MainThread.h"
#include "platform/Platform.h"
#include "platform/linux/LinuxAppInfo.h"
#include "platform/linux/LinuxChangeNotification.h"
#include "platform/linux/LinuxClock.h"
#include "platform/linux/LinuxDataProtection.h"
#include "platform/linux/LinuxHttpClient.h"
#include "platform/linux/LinuxLocale.h"
#include "platform/linux/LinuxShell.h"
#include "platform/linux/LinuxSpeechEngines.h"
#include "platform/linux/LinuxTcp.h"
#include "platform/linux/LinuxWindows.h"
#include "platform/linux/LinuxWine.h"

// The services from platform/linux/; add each new one here and in the
// constructor below. The Wine helper, which the shell and the window
// service share, is stopped after both are gone.
struct TPlatformSetup::TLinuxServices {
  explicit TLinuxServices(const std::u16string &settingsFolder)
      : AppInfo({}, {}, {}, settingsFolder) {}

  platform::linux_impl::TLinuxAppInfo AppInfo;
  platform::linux_impl::TWineHelper Wine{
      platform::linux_impl::FindWineSetup(AppInfo.AppDataFolder())};
  platform::linux_impl::TLinuxChangeNotifier ChangeNotifier;
  platform::linux_impl::TLinuxClock Clock;
  platform::linux_impl::TLinuxDataProtection DataProtection;
  platform::linux_impl::TLinuxHttpClient HttpClient;
  platform::linux_impl::TLinuxLocale Locale;
  platform::linux_impl::TLinuxShell Shell{&Wine};
  platform::linux_impl::TLinuxSpeechEngines SpeechEngines;
  platform::linux_impl::TLinuxTcpClient TcpClient;
  platform::linux_impl::TLinuxWindows Windows{&Wine};
};

TPlatformSetup::TPlatformSetup(const std::u16string &settingsFolder)
    : FLinux(std::make_unique<TLinuxServices>(settingsFolder)),
      FClipboard(std::make_unique<TQtClipboard>()),
      FAppearance(std::make_unique<TPortalAppearance>()),
      FMainThread(std::make_unique<TQtMainThread>()) {
  platform::TServices &services = platform::Services;
  services.AppInfo = &FLinux->AppInfo;
  services.ChangeNotifier = &FLinux->ChangeNotifier;
  services.Clock = &FLinux->Clock;
  services.DataProtection = &FLinux->DataProtection;
  services.HttpClient = &FLinux->HttpClient;
  services.Locale = &FLinux->Locale;
  services.Shell = &FLinux->Shell;
  services.SpeechEngines = &FLinux->SpeechEngines;
  services.TcpClient = &FLinux->TcpClient;
  services.Windows = &FLinux->Windows;
  services.Clipboard = FClipboard.get();
  services.Appearance = FAppearance.get();
  services.MainThread = FMainThread->Queue();
}

// The language-model runs still going end first, without waiting for the
// server: their transfers are aborted, the closed queue releases a run that
// waits in a hand-over, and they are gone before the HTTP service is.
TPlatformSetup::~TPlatformSetup() {
  AbortOllamaThreads();
  FMainThread.reset();
  WaitForOllamaThreads(std::chrono::seconds(2));
  platform::Services = platform::TServices();
}
