#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Lib/uFileUtils.h"
#include "Lib/uIniFile.h"
#include "Lib/uStrUtils.h"
#include "control/uSetupDialog.h"
#include "settings/uSetup.h"
#include "settings/uSetupTable.h"
#include "speech/uSpSpeechLib.h"
#include "speech/uSpeech.h"
#include "tests/control/FakeSetupView.h"
#include "tests/fakes/FakeServices.h"
#include "tests/fakes/ModuleState.h"

namespace {

using enum TSetupControl;
using Texts = std::vector<std::u16string>;

// Every field of two records, walked through the settings table.
void ExpectSameSettings(const TIdSetup &a, const TIdSetup &b) {
  for (const TSetting &setting : SetupSettings())
    std::visit(
        [&](auto member) { EXPECT_TRUE(a.*member == b.*member) << Utf16ToUtf8(setting.Key); },
        setting.Field);
}

// The rules over a recording view: two voices of one engine (devices 0 and
// 1, with two audio outputs), Bouyomi-chan (device 2), a temporary home
// folder and program folder. Model-list fetches are kept for the test to
// answer, in any order.
class SetupDialogTest : public ::testing::Test {
protected:
  struct TFetch {
    std::u16string Host;
    TModelListEnd End;
    TModelListError Error;
  };

  SetupDialogTest() {
    ResetModuleState();
    Fakes.SpeechEngines.HasFirst = false;
    Fakes.SpeechEngines.Second.VoiceList = {{u"en", u"English"}, {u"de", u"German"}};
    Fakes.SpeechEngines.Second.Outputs = {u"Speakers", u"Headphones"};
    SapiLoadVoices();
    BuildSpeechItems();
    SpeechItems.push_back({u"BouyomiChan", TSpeechType::stBouyomi, 0, true});
    Dialog.FormCreate();
  }
  ~SetupDialogTest() override { ResetModuleState(); }

  // Opens the dialog; during runs while it is shown; confirm is OK.
  bool Open(const std::function<void()> &during = {}, bool confirm = false) {
    View.DuringModal = during;
    View.Confirm = confirm;
    return Dialog.Execute();
  }
  std::u16string Home() const { return Fakes.AppInfo.AppDataFolder(); }
  std::u16string Folder(const std::string &name) const {
    return FromPath(Fakes.AppInfo.Folder().Path() / name);
  }
  std::u16string MakeFile(const std::string &name) const {
    const auto path = Fakes.AppInfo.Folder().Path() / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path).flush();
    return FromPath(path);
  }
  void MakeAvatar(const std::string &viewerFolder, const std::string &avatar) {
    MakeFile("home/" + viewerFolder + "/" + avatar + "/settings_per_account.xml");
  }
  void Pick(TSetupControl control, const std::u16string &item) { View.Pick(control, item); }

  FakeServices Fakes;
  FakeSetupView View;
  std::vector<TFetch> Fetches;
  TSetupDialog Dialog{View,
                      [this](const std::u16string &host, TModelListEnd end, TModelListError error) {
                        Fetches.push_back({host, std::move(end), std::move(error)});
                      }};
};

TEST_F(SetupDialogTest, FixedListsAndRanges) {
  EXPECT_EQ(View.Items(CbChatEncoding), (Texts{u"UTF8", u"ASCII(SJIS)"}));
  EXPECT_EQ(View.Items(CbSLViewer), (Texts{u"Secondlife", u"Firestorm", u"Firestorm x64"}));
  EXPECT_EQ(View.Items(CbSecondlifelog0), (Texts{u"None", u"Translated Text", u"Original Text"}));
  EXPECT_EQ(View.Items(CbSecondlifelog1), (Texts{u"Display Name", u"Avatar Name"}));
  EXPECT_EQ(View.Items(CbSpDevice), (Texts{u"English", u"German", u"BouyomiChan"}));
  EXPECT_EQ(View.Items(CBTimeSignal), (Texts{u"None", u"every 1 hour", u"every 30 mins",
                                             u"every 10 mins", u"every 5 mins", u"every 1 mins"}));
  EXPECT_EQ(View.Items(cbOllamaTargetLanguage),
            (Texts{u"English", u"Japanese", u"French", u"German"}));
  EXPECT_EQ(View.At(CbSpVolume).Min, 0);
  EXPECT_EQ(View.At(CbSpVolume).Max, 100);
  // A voice's rate goes both ways: slower is as much a choice as faster.
  EXPECT_EQ(View.At(CbSpRate).Min, -10);
  EXPECT_EQ(View.At(CbSpRate).Max, 10);
}

// What the dialog shows comes back unchanged through OK: every control is
// read back into the field it showed, and the save keeps it.
TEST_F(SetupDialogTest, OkWritesBackWhatWasShown) {
  MakeAvatar(".firestorm", "ann_resident");
  TIdSetup &s = ::Setup;
  s.ChatType = 1;
  s.ChatFile = MakeFile("chat.txt");
  s.ChatEncIndex = 0;
  s.ChatFilter = 2;
  s.ChatRegEx = u"^(.*)$";
  s.ChatUse = true;
  s.SLViewer = 1;
  s.SLAvatar = u"ann_resident";
  s.SLTranslate = 2;
  s.SLReadName = 1;
  s.SLAllChats = true;
  s.SpeechIndex = 1;
  s.SpeechVolume = 70;
  s.SpeechRate = -4;
  s.TimeSignal = 30;
  s.AudioOut = 1;
  s.StayOnTop = true;
  s.OllamaisUse = true;
  s.OllamaHost = u"192.168.1.20";
  s.OllamaModel = u"llama3:8b";
  s.OllamaLanguage = 3;
  // The voice's own values are what the dialog shows for it.
  SaveDeviceVolumeRate(1, 70, -4);
  ValidateSetup();
  const TIdSetup opened = ::Setup;

  ASSERT_TRUE(Open(
      [&] {
        EXPECT_EQ(View.Chosen(CbSLAvatar), u"ann resident");
        EXPECT_EQ(View.Chosen(CBAudioOut), u"Headphones");
        EXPECT_EQ(View.Chosen(CBTimeSignal), u"every 30 mins");
        EXPECT_EQ(View.Value(CbSpRate), -4);
        Fetches.at(0).End({u"gemma2:2b", u"llama3:8b"});
        EXPECT_EQ(View.Chosen(cbOllamaModel), u"llama3:8b");
      },
      true));
  ExpectSameSettings(::Setup, opened);

  // Read back from the file as at the next start.
  InitSetup(::Setup);
  LoadSetup();
  ExpectSameSettings(::Setup, opened);
}

TEST_F(SetupDialogTest, CancelAfterDefaultChangesNothing) {
  ::Setup.ChatUse = true;
  ::Setup.OllamaHost = u"10.0.0.5";
  ::Setup.TimeSignal = 10;
  const std::string before = "; mine\r\n[TextChat]\r\nUse=1\r\n[Ollama]\r\nHost=10.0.0.5\r\n";
  WriteFileAtomic(SetupFileName(), before);
  const TIdSetup opened = ::Setup;

  EXPECT_FALSE(Open([&] {
    Dialog.BtDefaultClick();
    EXPECT_FALSE(View.Checked(SwText));
    EXPECT_EQ(View.Text(edOllamaHost), u"localhost");
  }));
  ExpectSameSettings(::Setup, opened);
  EXPECT_EQ(ReadFileBytes(SetupFileName()), before);
}

// Restore shows what the dialog was opened with, also after Default.
TEST_F(SetupDialogTest, DefaultThenRestore) {
  MakeAvatar(".secondlife", "bob_smith");
  ::Setup.ChatType = 1;
  ::Setup.SLAvatar = u"bob_smith";
  ::Setup.ChatFilter = 1;
  ::Setup.SpeechIndex = 2;
  ::Setup.OllamaHost = u"10.1.2.3";
  ::Setup.OllamaModel = u"mistral";
  ::Setup.OllamaLanguage = 1;
  ::Setup.TimeSignal = 5;
  Open([&] {
    Fetches.back().End({u"mistral", u"gemma2:2b"});
    const auto opened = View.Controls;
    Dialog.BtDefaultClick();
    EXPECT_EQ(View.Text(edOllamaHost), u"localhost");
    EXPECT_EQ(Dialog.LastModel(), u"gemma2:2b");
    EXPECT_EQ(View.Chosen(cbOllamaTargetLanguage), u"English");
    EXPECT_EQ(View.Chosen(CbSpDevice), u"English");
    EXPECT_TRUE(View.Checked(RB00));
    EXPECT_TRUE(View.Checked(RB10));
    EXPECT_EQ(Fetches.back().Host, u"localhost");
    Fetches.back().End({u"mistral", u"gemma2:2b"});
    EXPECT_EQ(View.Chosen(cbOllamaModel), u"gemma2:2b");

    Dialog.BtRestoreClick();
    EXPECT_EQ(Fetches.back().Host, u"10.1.2.3");
    Fetches.back().End({u"mistral", u"gemma2:2b"});
    for (const auto &[control, state] : opened) {
      const auto &now = View.At(control);
      EXPECT_TRUE(now.Checked == state.Checked && now.Text == state.Text &&
                  now.Items == state.Items && now.Index == state.Index &&
                  now.Value == state.Value && now.Enabled == state.Enabled &&
                  now.Visible == state.Visible)
          << "control " << static_cast<int>(control);
    }
    EXPECT_EQ(Dialog.SelectedAvatar(), u"bob smith");
  });
}

TEST_F(SetupDialogTest, ModelSelectionAfterFetchAndConnect) {
  ::Setup.OllamaModel = u"llama3:8b";
  Open([&] {
    ASSERT_EQ(Fetches.size(), 1u);
    EXPECT_EQ(Fetches[0].Host, u"localhost");
    EXPECT_TRUE(View.Busy);
    EXPECT_FALSE(View.At(btOllamaHostConnect).Enabled);
    Fetches[0].End({u"gemma2:2b", u"llama3:8b", u"mistral"});
    EXPECT_FALSE(View.Busy);
    EXPECT_TRUE(View.At(btOllamaHostConnect).Enabled);
    EXPECT_EQ(View.Chosen(cbOllamaModel), u"llama3:8b"); // the stored one

    // Connect forgets the stored model: the first is chosen.
    Dialog.btOllamaHostConnectClick();
    EXPECT_TRUE(View.Items(cbOllamaModel).empty());
    Fetches.back().End({u"gemma2:2b", u"llama3:8b"});
    EXPECT_EQ(View.Chosen(cbOllamaModel), u"gemma2:2b");
  });

  ::Setup.OllamaModel = u"not-installed";
  Open([&] {
    Fetches.back().End({u"phi3", u"qwen2"});
    EXPECT_EQ(View.Chosen(cbOllamaModel), u"phi3");
  });

  // No models, no answer yet, or no server: OK keeps the stored model.
  Open([&] { EXPECT_EQ(View.ItemIndex(cbOllamaModel), -1); }, true);
  EXPECT_EQ(::Setup.OllamaModel, u"not-installed");
  Open([&] { Fetches.back().End({}); }, true);
  EXPECT_EQ(::Setup.OllamaModel, u"not-installed");
  Open(
      [&] {
        Dialog.btOllamaHostConnectClick();
        Fetches.back().Error(u"Couldn't connect to Ollama. ");
      },
      true);
  EXPECT_EQ(::Setup.OllamaModel, u"not-installed");
  Open([&] { Fetches.back().End({u"phi3"}); }, true);
  EXPECT_EQ(::Setup.OllamaModel, u"phi3");
}

// Only the newest fetch fills the list: Connect pressed twice lists every
// model once, whichever answer comes first.
TEST_F(SetupDialogTest, ConnectTwiceListsEachModelOnce) {
  Open([&] {
    Dialog.btOllamaHostConnectClick();
    Dialog.btOllamaHostConnectClick();
    ASSERT_EQ(Fetches.size(), 3u);
    Fetches[2].End({u"gemma2:2b", u"phi3"});
    Fetches[1].End({u"gemma2:2b", u"phi3"});
    Fetches[0].Error(u"Couldn't connect to Ollama. ");
    EXPECT_EQ(View.Items(cbOllamaModel), (Texts{u"gemma2:2b", u"phi3"}));
    EXPECT_TRUE(View.ErrorBoxes.empty());
    EXPECT_TRUE(View.At(btOllamaHostConnect).Enabled);

    // An older answer coming while the newest still runs leaves it busy.
    Dialog.btOllamaHostConnectClick();
    Dialog.btOllamaHostConnectClick();
    Fetches[3].End({u"old"});
    EXPECT_TRUE(View.Items(cbOllamaModel).empty());
    EXPECT_TRUE(View.Busy);
    Fetches[4].End({u"new"});
    EXPECT_EQ(View.Items(cbOllamaModel), Texts{u"new"});
  });
  // A fetch of a closed dialog reports nothing: no box after it is gone,
  // and nothing turns meanwhile.
  EXPECT_FALSE(View.Busy);
  ::Setup.OllamaisUse = true;
  Open([&] { Dialog.btOllamaHostConnectClick(); });
  EXPECT_FALSE(View.Busy);
  Fetches.back().Error(u"Couldn't connect to Ollama. ");
  EXPECT_TRUE(View.ErrorBoxes.empty());
}

TEST_F(SetupDialogTest, FetchErrorsAndHosts) {
  // No server, translation off: the opening says nothing of it.
  Open([&] {
    Fetches[0].Error(u"Couldn't connect to Ollama. ");
    EXPECT_TRUE(View.ErrorBoxes.empty());
    EXPECT_FALSE(View.Busy);
    EXPECT_TRUE(View.At(btOllamaHostConnect).Enabled);
    // Asked for, the failure is shown.
    Dialog.btOllamaHostConnectClick();
    Fetches[1].Error(u"Couldn't connect to Ollama. ");
    EXPECT_EQ(View.ErrorBoxes, Texts{u"Couldn't connect to Ollama. "});
  });
  View.ErrorBoxes.clear();
  Fetches.clear();
  ::Setup.OllamaisUse = true;
  Open([&] {
    Fetches[0].Error(u"Couldn't connect to Ollama. ");
    EXPECT_EQ(View.ErrorBoxes, Texts{u"Couldn't connect to Ollama. "});
    EXPECT_FALSE(View.Busy);
    EXPECT_TRUE(View.At(btOllamaHostConnect).Enabled);
    EXPECT_TRUE(View.Items(cbOllamaModel).empty());

    View.SetText(edOllamaHost, u"192.168.0.10");
    Dialog.btOllamaHostConnectClick();
    ASSERT_EQ(Fetches.size(), 2u);
    EXPECT_EQ(Fetches[1].Host, u"192.168.0.10");
    Fetches[1].End({u"phi3"});
    Fetches[1].Error(u""); // an empty text shows no box
    EXPECT_EQ(View.ErrorBoxes.size(), 1u);

    // A public address is refused; the list keeps what it had.
    for (const char16_t *host : {u"8.8.8.8", u"example.com", u"192.168.0.010"}) {
      View.SetText(edOllamaHost, host);
      Dialog.btOllamaHostConnectClick();
      EXPECT_EQ(View.ErrorBoxes.back(), u"You can only set private address.");
    }
    EXPECT_EQ(Fetches.size(), 2u);
    EXPECT_EQ(View.Items(cbOllamaModel), Texts{u"phi3"});
  });
}

// A dialog gone before its fetch ended is not touched by it.
TEST_F(SetupDialogTest, FetchOutlivingTheDialog) {
  std::vector<TFetch> fetches;
  FakeSetupView view;
  {
    TSetupDialog dialog(view,
                        [&](const std::u16string &host, TModelListEnd end, TModelListError error) {
                          fetches.push_back({host, std::move(end), std::move(error)});
                        });
    view.DuringModal = [&] { fetches.back().End({u"phi3"}); };
    dialog.Execute();
  }
  fetches.back().End({u"late"});
  fetches.back().Error(u"late");
  EXPECT_TRUE(view.ErrorBoxes.empty());
}

TEST_F(SetupDialogTest, DeviceRules) {
  ::Setup.SpeechIndex = 0;
  Open([&] {
    EXPECT_TRUE(View.At(CbSpVolume).Enabled);
    EXPECT_TRUE(View.At(CbSpRate).Enabled);
    EXPECT_TRUE(View.At(CBAudioOut).Enabled);
    EXPECT_EQ(View.Items(CBAudioOut), (Texts{u"Default", u"Speakers", u"Headphones"}));
    EXPECT_FALSE(View.At(CbAutoStart).Visible);
    EXPECT_FALSE(View.At(CbAutoClose).Visible);
    for (auto control : {LbBouyomi, EdBouyomiFile, BtBrowse})
      EXPECT_FALSE(View.At(control).Visible);

    View.SetValue(CbSpVolume, 30);
    View.SetValue(CbSpRate, 5);
    Pick(CbSpDevice, u"BouyomiChan");
    Dialog.CbSpDeviceChange();
    EXPECT_EQ(View.Value(CbSpVolume), 100);
    EXPECT_EQ(View.Value(CbSpRate), 0);
    for (auto control : {CbSpVolume, CbSpRate, CBAudioOut})
      EXPECT_FALSE(View.At(control).Enabled);
    EXPECT_TRUE(View.Items(CBAudioOut).empty());
    EXPECT_TRUE(View.At(CbAutoStart).Visible);
    EXPECT_TRUE(View.At(CbAutoClose).Visible);
    for (auto control : {LbBouyomi, EdBouyomiFile, BtBrowse})
      EXPECT_TRUE(View.At(control).Visible);

    // Back to a voice: its own values, both boxes cleared.
    View.SetChecked(CbAutoStart, true);
    Pick(CbSpDevice, u"German");
    Dialog.CbSpDeviceChange();
    EXPECT_EQ(View.Value(CbSpVolume), 100); // the engine's current volume
    EXPECT_FALSE(View.Checked(CbAutoStart));
    EXPECT_EQ(View.Chosen(CBAudioOut), u"Default");
  });
}

// OK stores the shown volume and rate as the voice's own, and the program's
// flags as Bouyomi-chan's own; choosing the device shows them again.
TEST_F(SetupDialogTest, PerDeviceValuesComeBack) {
  Open(
      [&] {
        Pick(CbSpDevice, u"German");
        Dialog.CbSpDeviceChange();
        View.SetValue(CbSpVolume, 40);
        View.SetValue(CbSpRate, -3);
      },
      true);
  EXPECT_EQ(::Setup.SpeechIndex, 1);
  EXPECT_EQ(::Setup.SpeechVolume, 40);
  EXPECT_EQ(::Setup.SpeechRate, -3);
  Open(
      [&] {
        EXPECT_EQ(View.Value(CbSpVolume), 40);
        Pick(CbSpDevice, u"English");
        Dialog.CbSpDeviceChange();
        EXPECT_EQ(View.Value(CbSpVolume), 100);
        Pick(CbSpDevice, u"BouyomiChan");
        Dialog.CbSpDeviceChange();
        View.SetChecked(CbAutoStart, true);
        View.SetChecked(CbAutoClose, false);
      },
      true);
  EXPECT_TRUE(::Setup.SpAutoStart);
  Open([&] {
    EXPECT_TRUE(View.Checked(CbAutoStart));
    Pick(CbSpDevice, u"German");
    Dialog.CbSpDeviceChange();
    EXPECT_EQ(View.Value(CbSpVolume), 40);
    EXPECT_EQ(View.Value(CbSpRate), -3);
    Pick(CbSpDevice, u"BouyomiChan");
    Dialog.CbSpDeviceChange();
    EXPECT_TRUE(View.Checked(CbAutoStart));
    EXPECT_FALSE(View.Checked(CbAutoClose));
  });
  const TIniDocument ini(SetupFileName());
  EXPECT_EQ(ini.ReadInteger(u"German", u"DeviceRate", 0), -3);
  EXPECT_TRUE(ini.ReadBool(u"BouyomiChan", u"AutoStart", false));
}

TEST_F(SetupDialogTest, AudioOutputReselected) {
  ::Setup.AudioOut = 1;
  Open([&] { EXPECT_EQ(View.ItemIndex(CBAudioOut), 2); }, true);
  EXPECT_EQ(::Setup.AudioOut, 1);
  Open([&] { EXPECT_EQ(View.Chosen(CBAudioOut), u"Headphones"); });
  // An output that is gone shows the default, and OK stores it.
  ::Setup.AudioOut = 5;
  Open([&] { EXPECT_EQ(View.Chosen(CBAudioOut), u"Default"); }, true);
  EXPECT_EQ(::Setup.AudioOut, -1);
  // A device without outputs of its own stores the default too.
  ::Setup.SpeechIndex = 2;
  Open({}, true);
  EXPECT_EQ(::Setup.AudioOut, -1);
}

TEST_F(SetupDialogTest, TimeSignalMapping) {
  const std::vector<std::pair<int, int>> minutesToEntry{{0, 0}, {60, 1}, {30, 2}, {10, 3},
                                                        {5, 4}, {1, 5},  {15, 0}, {-1, 0}};
  for (const auto &[minutes, entry] : minutesToEntry)
    EXPECT_EQ(TimeSignalIndexFromMinutes(minutes), entry) << minutes;
  for (int entry : {-1, 6})
    EXPECT_EQ(TimeSignalMinutesFromIndex(entry), 0);

  ::Setup.TimeSignal = 15;
  Open([&] { EXPECT_EQ(View.Chosen(CBTimeSignal), u"None"); }, true);
  EXPECT_EQ(::Setup.TimeSignal, 0);
  Open([&] { Pick(CBTimeSignal, u"every 10 mins"); }, true);
  EXPECT_EQ(::Setup.TimeSignal, 10);
}

TEST_F(SetupDialogTest, EnablingRules) {
  Open([&] {
    EXPECT_TRUE(View.Checked(RB00));
    for (auto control : {EdChatFile, BtChatFile, CbChatEncoding})
      EXPECT_TRUE(View.At(control).Enabled);
    for (auto control :
         {CbSLViewer, CbSLAvatar, CbSLAllChats, CbSecondlifelog0, CbSecondlifelog1, EdRegEx})
      EXPECT_FALSE(View.At(control).Enabled);

    View.SetChecked(RB01, true);
    Dialog.RB0XClick();
    for (auto control : {EdChatFile, BtChatFile, CbChatEncoding})
      EXPECT_FALSE(View.At(control).Enabled);
    for (auto control : {CbSLViewer, CbSLAvatar, CbSLAllChats})
      EXPECT_TRUE(View.At(control).Enabled);

    View.SetChecked(RB11, true);
    Dialog.RB1XClick();
    EXPECT_TRUE(View.At(CbSecondlifelog0).Enabled);
    EXPECT_TRUE(View.At(CbSecondlifelog1).Enabled);
    EXPECT_FALSE(View.At(EdRegEx).Enabled);
    View.SetChecked(RB12, true);
    Dialog.RB1XClick();
    EXPECT_FALSE(View.At(CbSecondlifelog0).Enabled);
    EXPECT_TRUE(View.At(EdRegEx).Enabled);
  });
}

// The avatar chosen stays chosen when another viewer is looked at and the
// first one chosen again; OK stores its folder name.
TEST_F(SetupDialogTest, AvatarKeptAcrossViewers) {
  MakeAvatar(".secondlife", "ann_resident");
  MakeAvatar(".secondlife", "bob_smith");
  MakeAvatar(".firestorm", "carol_fox");
  std::filesystem::create_directories(Fakes.AppInfo.Folder().Path() / "home/.secondlife/logs");
  ::Setup.ChatType = 1;
  ::Setup.SLAvatar = u"ann_resident";
  Open(
      [&] {
        EXPECT_EQ(View.Items(CbSLAvatar), (Texts{u"ann resident", u"bob smith"}));
        EXPECT_EQ(View.Chosen(CbSLAvatar), u"ann resident");
        Pick(CbSLAvatar, u"bob smith");
        Dialog.CbSLAvatarChange();
        Pick(CbSLViewer, u"Firestorm");
        Dialog.CbSLViewerChange();
        EXPECT_EQ(View.Items(CbSLAvatar), Texts{u"carol fox"});
        EXPECT_EQ(View.ItemIndex(CbSLAvatar), -1);
        Pick(CbSLViewer, u"Secondlife");
        Dialog.CbSLViewerChange();
        EXPECT_EQ(View.Chosen(CbSLAvatar), u"bob smith");
      },
      true);
  EXPECT_EQ(::Setup.SLAvatar, u"bob_smith");

  // None chosen (a viewer without that avatar): none stored.
  Open(
      [&] {
        Pick(CbSLViewer, u"Firestorm x64");
        Dialog.CbSLViewerChange();
        EXPECT_TRUE(View.Items(CbSLAvatar).empty());
      },
      true);
  EXPECT_EQ(::Setup.SLAvatar, u"");
}

TEST_F(SetupDialogTest, ChatFileBrowseStartsWhereTheLogsAre) {
  Open([&] {
    // No file, no viewer folder: the home folder.
    Dialog.BtChatFileClick();
    const TFileChoice first = View.FileChoices.at(0);
    EXPECT_EQ(first.Title, u"Target Chat File");
    EXPECT_EQ(first.FilterName, u"text File");
    EXPECT_EQ(first.Pattern, u"*.txt");
    EXPECT_EQ(first.DefaultExt, u"txt");
    EXPECT_EQ(first.Folder, Home());
    EXPECT_EQ(View.Text(EdChatFile), u""); // cancelled

    // The Second Life viewer's folder, once it exists.
    std::filesystem::create_directories(Fakes.AppInfo.Folder().Path() / "home/.secondlife");
    View.SetText(EdChatFile, Folder("gone/log.txt"));
    Dialog.BtChatFileClick();
    EXPECT_EQ(View.FileChoices.back().Folder, Home() + u"/.secondlife");
    EXPECT_EQ(View.FileChoices.back().FileName, u"log.txt");

    // An existing file's own folder; the chosen file replaces the text.
    const auto chat = MakeFile("logs/chat.txt");
    View.SetText(EdChatFile, chat);
    View.ChosenFile = Folder("logs/other.txt");
    Dialog.BtChatFileClick();
    EXPECT_EQ(View.FileChoices.back().Folder, Folder("logs"));
    EXPECT_EQ(View.FileChoices.back().FileName, u"chat.txt");
    EXPECT_EQ(View.Text(EdChatFile), Folder("logs/other.txt"));
  });
}

// A chat file that does not exist yet may be chosen; the dialog says so.
TEST_F(SetupDialogTest, MissingChatFileIsNamedBesideTheField) {
  const auto chat = MakeFile("chat.txt");
  ::Setup.ChatFile = chat;
  Open([&] {
    EXPECT_EQ(View.Text(LbChatFileNote), u"");
    View.SetText(EdChatFile, Folder("later.txt"));
    Dialog.EdChatFileChange();
    EXPECT_EQ(View.Text(LbChatFileNote),
              u"This file does not exist yet: it is read once it is created.");
    // Only while the file is what is watched.
    View.SetChecked(RB01, true);
    Dialog.RB0XClick();
    EXPECT_EQ(View.Text(LbChatFileNote), u"");
    View.SetChecked(RB00, true);
    Dialog.RB0XClick();
    EXPECT_NE(View.Text(LbChatFileNote), u"");
    View.ChosenFile = chat;
    Dialog.BtChatFileClick();
    EXPECT_EQ(View.Text(LbChatFileNote), u"");
  });
}

TEST_F(SetupDialogTest, BouyomiBrowse) {
  const auto program = MakeFile("bouyomi/BouyomiChan.exe");
  ::Setup.SpeechIndex = 2;
  Open(
      [&] {
        Dialog.BtBrowseClick();
        EXPECT_EQ(View.FileChoices.at(0).Title, u"Bouyomicyan App File");
        EXPECT_EQ(View.FileChoices.at(0).FilterName, u"App File");
        EXPECT_EQ(View.FileChoices.at(0).Pattern, u"*.exe");
        EXPECT_EQ(View.FileChoices.at(0).DefaultExt, u"exe");
        View.ChosenFile = program;
        Dialog.BtBrowseClick();
        EXPECT_EQ(View.Text(EdBouyomiFile), program);
        Dialog.BtBrowseClick();
        EXPECT_EQ(View.FileChoices.back().Folder, Folder("bouyomi"));
        EXPECT_EQ(View.FileChoices.back().FileName, u"BouyomiChan.exe");
      },
      true);
  EXPECT_EQ(::Setup.BouyomiFile, program);
}

// A save that fails is reported to the caller; the settings still apply.
TEST_F(SetupDialogTest, FailedSaveThrows) {
  std::filesystem::create_directories(ToPath(SetupFileName())); // a folder in its place
  EXPECT_THROW(Open([&] { View.SetChecked(CbStayOnTop, true); }, true), std::exception);
  EXPECT_TRUE(::Setup.StayOnTop);
}

// No speech device at all (no voices): nothing device-bound is offered.
TEST_F(SetupDialogTest, NoSpeechDevice) {
  SpeechItems.clear();
  FakeSetupView view;
  TSetupDialog dialog(view, [](const std::u16string &, TModelListEnd, TModelListError) {});
  dialog.FormCreate();
  view.Confirm = true;
  EXPECT_TRUE(dialog.Execute());
  for (auto control : {CbSpVolume, CbSpRate, CBAudioOut})
    EXPECT_FALSE(view.At(control).Enabled);
  for (auto control : {CbAutoStart, CbAutoClose, LbBouyomi})
    EXPECT_FALSE(view.At(control).Visible);
  EXPECT_EQ(::Setup.SpeechIndex, 0);
}

} // namespace
