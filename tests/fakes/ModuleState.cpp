#include "tests/fakes/ModuleState.h"

#include "chat/uChatFilter.h"
#include "chat/uNameLists.h"
#include "settings/uSetup.h"
#include "speech/uSpBOUYOMI.h"
#include "speech/uSpSpeechLib.h"
#include "speech/uSpeech.h"
#include "tests/fakes/FakeAppInfo.h"
#include "tests/fakes/ScopedServices.h"
#include "text/uMessages.h"
#include "text/uTransList.h"

void ResetModuleState() {
  InitSetup(Setup);
  SpeechItems.clear();
  SapiReleaseVoices();
  BouyomiStop(false);
  {
    // Loading from a program folder without Dictionary.txt also forgets the
    // compiled rules and the skipped rules already told of.
    FakeAppInfo empty;
    platform::TServices services = platform::Services;
    services.AppInfo = &empty;
    ScopedServices scope(services);
    LoadDictionary();
  }
  UserNames.clear();
  WhiteListMode = false;
  BlockedFiles.clear();
  SecondLifeLogOptions = TSecondLifeLogOptions{};
  JapaneseMessages = false;
}
