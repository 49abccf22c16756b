#include "tests/fakes/FakeServices.h"

platform::TServices FakeServices::All() {
  platform::TServices services;
  services.AppInfo = &AppInfo;
  services.Appearance = &Appearance;
  services.ChangeNotifier = &ChangeNotifier;
  services.Clock = &Clock;
  services.Locale = &Locale;
  services.MainThread = MainThreadQueue;
  services.Shell = &Shell;
  services.SpeechEngines = &SpeechEngines;
  services.TcpClient = &TcpClient;
  services.Windows = &Windows;
  return services;
}
