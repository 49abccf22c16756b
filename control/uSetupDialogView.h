#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The settings dialog's controls, by their form names, page by page.
enum class TSetupControl : std::uint8_t {
  // "Chat Text"
  SwText,
  RB00,
  EdChatFile,
  BtChatFile,
  LbChatFileNote, // beside EdChatFile: says when the file does not exist (yet)
  CbChatEncoding,
  RB01,
  CbSLViewer,
  CbSLAllChats,
  CbSLAvatar,
  RB10,
  RB11,
  CbSecondlifelog0,
  CbSecondlifelog1,
  RB12,
  EdRegEx,
  // "Speech Device"
  CbSpDevice,
  CbSpVolume,
  CbSpRate,
  CbAutoStart,
  CbAutoClose,
  LbBouyomi,
  EdBouyomiFile,
  BtBrowse,
  CBTimeSignal,
  CBAudioOut,
  // "Translate"
  tsOllamaTranslate,
  edOllamaHost,
  btOllamaHostConnect,
  cbOllamaModel,
  cbOllamaTargetLanguage,
  // "System"
  CbStayOnTop,
};

// A file-open dialog: its title, one filter ("text File" for "*.txt"), the
// extension a typed name without one gets, the folder it starts in and the
// file name it proposes.
struct TFileChoice {
  std::u16string Title;
  std::u16string FilterName;
  std::u16string Pattern;
  std::u16string DefaultExt;
  std::u16string Folder;
  std::u16string FileName;
};

// What the settings dialog's rules (TSetupDialog) ask of its window. The
// window shows and reports; it decides nothing. Every call comes on the main
// thread. The window tells the controller only of the user's own actions,
// never of changes the controller made.
class ISetupDialogView {
public:
  virtual ~ISetupDialogView() = default;

  // On/off switches, check boxes and radio buttons.
  virtual bool Checked(TSetupControl control) const = 0;
  virtual void SetChecked(TSetupControl control, bool checked) = 0;
  // Edit fields and labels.
  virtual std::u16string Text(TSetupControl control) const = 0;
  virtual void SetText(TSetupControl control, const std::u16string &text) = 0;
  // Pick lists: the entries, and the chosen one (-1: none). New entries
  // leave none chosen; an index outside the list chooses none.
  virtual std::vector<std::u16string> Items(TSetupControl control) const = 0;
  virtual void SetItems(TSetupControl control, const std::vector<std::u16string> &items) = 0;
  virtual int ItemIndex(TSetupControl control) const = 0;
  virtual void SetItemIndex(TSetupControl control, int index) = 0;
  // Number fields: a value outside the range shows the nearest bound.
  virtual void SetRange(TSetupControl control, int min, int max) = 0;
  virtual int Value(TSetupControl control) const = 0;
  virtual void SetValue(TSetupControl control, int value) = 0;

  virtual void SetEnabled(TSetupControl control, bool enabled) = 0;
  virtual void SetVisible(TSetupControl control, bool visible) = 0;
  // The busy indicator beside Connect.
  virtual void SetBusy(bool busy) = 0;

  // A modal error box with one OK button; returns once it is closed.
  virtual void ShowErrorBox(const std::u16string &text) = 0;
  // A modal file-open dialog: the chosen file's full path, or nothing.
  virtual std::optional<std::u16string> ChooseFile(const TFileChoice &choice) = 0;
  // Shows the dialog modally; true when it was closed with OK.
  virtual bool ShowModal() = 0;
};
