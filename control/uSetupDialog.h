#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "control/uSetupDialogView.h"
#include "llm/uOllamaThreads.h"
#include "settings/uSetup.h"

// The time-signal pick list: entry 0 "None" is 0 minutes, then 60, 30, 10,
// 5 and 1. Any other number of minutes shows entry 0; any other entry is 0.
std::int32_t TimeSignalIndexFromMinutes(std::int32_t minutes);
std::int32_t TimeSignalMinutesFromIndex(std::int32_t index);

// A fetch of the language-model server's model list: runs on a worker and
// calls exactly one of the two back on the main thread, the names in the
// server's order or the error's text.
using TModelListEnd = TOllamaThreadModelListEnd;
using TModelListError = TOllamaThreadError;
using TModelListFetch =
    std::function<void(const std::u16string &host, TModelListEnd onEnd, TModelListError onError)>;

// The program's fetch: a TOllamaThreadModelList each time.
TModelListFetch OllamaModelListFetch();

// The rules of the settings dialog, without a widget: the window
// (ISetupDialogView) forwards the user's actions here, and is told what to
// show. Works on a copy of Setup, so Cancel changes nothing; OK writes the
// controls back into Setup, validates it and saves Setup.ini once. Lives on
// the main thread, as long as the window.
class TSetupDialog {
public:
  // fetch asks a server for its model list (a worker thread of the
  // program's; tests may give their own).
  TSetupDialog(ISetupDialogView &view, TModelListFetch fetch);
  TSetupDialog(const TSetupDialog &) = delete;
  TSetupDialog &operator=(const TSetupDialog &) = delete;

  // Fills the fixed pick lists and the number fields' ranges; once, when
  // the window is made.
  void FormCreate();
  // Shows Setup; true when the user confirmed: Setup then holds the
  // dialog's values, validated and saved. A failed save throws (Setup keeps
  // the new values: they apply, unsaved).
  bool Execute();

  // The user's actions.
  void RB0XClick();
  void RB1XClick();
  void EdChatFileChange();
  void BtChatFileClick();
  void CbSLViewerChange();
  void CbSLAvatarChange();
  void CbSpDeviceChange();
  void BtBrowseClick();
  void BtDefaultClick();
  void BtRestoreClick();
  void btOllamaHostConnectClick();

  // The working copy and what the avatar and model lists keep.
  const TIdSetup &DSetup() const { return FDSetup; }
  const std::vector<std::u16string> &SLUsers() const { return FSLUsers; }
  const std::u16string &SelectedAvatar() const { return FSelectedAvatar; }
  const std::u16string &LastModel() const { return FLastModel; }

private:
  void ShowSettings();
  void WriteSettings();
  void RefreshAvatarList();
  // asked: the user pressed Connect (its failure is always shown).
  void StartModelListFetch(bool asked = false);
  void OnOllamaModelListEnd(const std::vector<std::u16string> &names);
  void OnOllamaModelListError(const std::u16string &text, bool asked);
  void EndFetch();
  bool Checked(TSetupControl control) const { return FView.Checked(control); }

  ISetupDialogView &FView;
  TModelListFetch FFetch;
  TIdSetup FDSetup;
  std::vector<std::u16string> FSLUsers;
  std::u16string FSelectedAvatar;
  std::u16string FLastModel;
  // The fetch whose answer the model list waits for: an older answer would
  // add its names a second time. The fetches' callbacks run on the main
  // thread, through the guard, so never once the dialog is gone.
  std::uint64_t FNewestFetch = 0;
  TOllamaCallbackGuard FGuard;
};
