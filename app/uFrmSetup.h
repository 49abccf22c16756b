#pragma once

#include <map>
#include <string>

#include <QDialog>

#include "control/uSetupDialog.h"
#include "control/uSetupDialogView.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TActivityIndicator;
class TToggleSwitch;

// The settings dialog, captioned "Tool": every setting on four pages
// ("Chat Text", "Speech Device", "Translate", "System"), Default and Restore
// bottom left, OK and Cancel bottom right. Controls carry their form names
// as object names. A view: the user's actions go to the dialog's rules
// (TSetupDialog), which tell it what to show. Made once at start over the
// main window and kept, hidden, between openings.
class TFrmSetup final : public QDialog, public ISetupDialogView {
  Q_OBJECT

public:
  explicit TFrmSetup(QWidget *parent = nullptr);
  ~TFrmSetup() override;

  // Shows Setup; true when closed with OK: Setup then holds the dialog's
  // values, validated and saved.
  bool Execute();
  // The style of the desktop's light or dark choice, for the whole program.
  void ApplyTheme();

  // ISetupDialogView.
  bool Checked(TSetupControl control) const override;
  void SetChecked(TSetupControl control, bool checked) override;
  std::u16string Text(TSetupControl control) const override;
  void SetText(TSetupControl control, const std::u16string &text) override;
  std::vector<std::u16string> Items(TSetupControl control) const override;
  void SetItems(TSetupControl control, const std::vector<std::u16string> &items) override;
  int ItemIndex(TSetupControl control) const override;
  void SetItemIndex(TSetupControl control, int index) override;
  void SetRange(TSetupControl control, int min, int max) override;
  int Value(TSetupControl control) const override;
  void SetValue(TSetupControl control, int value) override;
  void SetEnabled(TSetupControl control, bool enabled) override;
  void SetVisible(TSetupControl control, bool visible) override;
  void SetBusy(bool busy) override;
  void ShowErrorBox(const std::u16string &text) override;
  std::optional<std::u16string> ChooseFile(const TFileChoice &choice) override;
  bool ShowModal() override;

private:
  void CreateComponents();
  QWidget *CreateChatTextPage();
  QWidget *CreateSpeechDevicePage();
  QWidget *CreateTranslatePage();
  QWidget *CreateSystemPage();
  void ConnectControls();
  // A control of the rules, made here and named by its form name.
  template <typename TWidget, typename... TArgs>
  TWidget *Make(TSetupControl control, const char *name, TArgs &&...args);
  QLabel *Caption(const char *name, const QString &text, QWidget *buddy);
  QWidget *Control(TSetupControl control) const;
  QComboBox *Combo(TSetupControl control) const;
  QSpinBox *Number(TSetupControl control) const;

  QTabWidget *PageControl1 = nullptr;
  TActivityIndicator *ActivityIndicator = nullptr;
  QPushButton *BtDefault = nullptr;
  QPushButton *BtRestore = nullptr;
  QPushButton *BtOK = nullptr;
  QPushButton *BtCancel = nullptr;
  std::map<TSetupControl, QWidget *> FControls;
  TSetupDialog FSetupDialog;
};

// The program's one settings dialog while it exists (made at start, over
// the main window); nullptr before and after.
extern TFrmSetup *FrmSetup;
