#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "control/uSetupDialogView.h"

// The settings dialog as its rules see it: keeps each control's state as a
// window's widgets would (radio buttons of one group exclude each other, new
// entries leave none chosen, a number field keeps to its range) and records
// the boxes and file dialogs it was asked for.
class FakeSetupView final : public ISetupDialogView {
public:
  struct TControl {
    bool Checked = false;
    std::u16string Text;
    std::vector<std::u16string> Items;
    int Index = -1;
    int Min = 0, Max = 0, Value = 0;
    bool Enabled = true, Visible = true;
  };

  bool Checked(TSetupControl c) const override { return At(c).Checked; }
  void SetChecked(TSetupControl c, bool checked) override {
    if (checked)
      for (TSetupControl other : GroupOf(c))
        Controls[other].Checked = false;
    Controls[c].Checked = checked;
  }
  std::u16string Text(TSetupControl c) const override { return At(c).Text; }
  void SetText(TSetupControl c, const std::u16string &text) override { Controls[c].Text = text; }
  std::vector<std::u16string> Items(TSetupControl c) const override { return At(c).Items; }
  void SetItems(TSetupControl c, const std::vector<std::u16string> &items) override {
    Controls[c].Items = items;
    Controls[c].Index = -1;
  }
  int ItemIndex(TSetupControl c) const override { return At(c).Index; }
  void SetItemIndex(TSetupControl c, int index) override {
    TControl &control = Controls[c];
    control.Index =
        index >= 0 && static_cast<std::size_t>(index) < control.Items.size() ? index : -1;
  }
  void SetRange(TSetupControl c, int min, int max) override {
    Controls[c].Min = min;
    Controls[c].Max = max;
  }
  int Value(TSetupControl c) const override { return At(c).Value; }
  void SetValue(TSetupControl c, int value) override {
    TControl &control = Controls[c];
    control.Value = std::clamp(value, control.Min, control.Max);
  }
  void SetEnabled(TSetupControl c, bool enabled) override { Controls[c].Enabled = enabled; }
  void SetVisible(TSetupControl c, bool visible) override { Controls[c].Visible = visible; }
  void SetBusy(bool busy) override { Busy = busy; }
  void ShowErrorBox(const std::u16string &text) override { ErrorBoxes.push_back(text); }
  std::optional<std::u16string> ChooseFile(const TFileChoice &choice) override {
    FileChoices.push_back(choice);
    return ChosenFile;
  }
  bool ShowModal() override {
    ++Shown;
    if (DuringModal)
      DuringModal();
    return Confirm;
  }

  const TControl &At(TSetupControl c) const {
    static const TControl none;
    const auto found = Controls.find(c);
    return found == Controls.end() ? none : found->second;
  }
  // The user picks an entry (the test then calls the handler, as the window
  // would).
  void Pick(TSetupControl c, const std::u16string &item) {
    const auto &items = Controls[c].Items;
    const auto found = std::find(items.begin(), items.end(), item);
    SetItemIndex(c, found == items.end() ? -1 : static_cast<int>(found - items.begin()));
  }
  std::u16string Chosen(TSetupControl c) const {
    const TControl &control = At(c);
    return control.Index < 0 ? std::u16string()
                             : control.Items[static_cast<std::size_t>(control.Index)];
  }

  std::map<TSetupControl, TControl> Controls;
  bool Busy = false;
  std::vector<std::u16string> ErrorBoxes;
  std::vector<TFileChoice> FileChoices;
  std::optional<std::u16string> ChosenFile;
  int Shown = 0;
  bool Confirm = false;
  std::function<void()> DuringModal;

private:
  static std::set<TSetupControl> GroupOf(TSetupControl c) {
    using enum TSetupControl;
    const std::set<TSetupControl> files{RB00, RB01}, filters{RB10, RB11, RB12};
    if (files.contains(c))
      return files;
    if (filters.contains(c))
      return filters;
    return {};
  }
};
