#pragma once

#include <QCheckBox>
#include <QString>
#include <QWidget>

class QComboBox;
class QTimer;

// The settings dialog's own kinds of control.

// An on/off switch: a check box drawn as a sliding switch, whose caption
// names its state ("On" / "Off").
class TToggleSwitch final : public QCheckBox {
  Q_OBJECT

public:
  TToggleSwitch(const QString &onCaption, const QString &offCaption, QWidget *parent);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent *event) override;
  bool hitButton(const QPoint &position) const override;

private:
  void ShowState();

  QString FOnCaption, FOffCaption;
};

// A busy indicator: dots turning in a circle while it runs, nothing while it
// stands.
class TActivityIndicator final : public QWidget {
  Q_OBJECT

public:
  explicit TActivityIndicator(QWidget *parent);

  void SetAnimate(bool animate);
  bool Animate() const;

  QSize sizeHint() const override { return {20, 20}; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QTimer *FTimer;
  int FStep = 0;
};

// Lets the user type part of an entry's name to find it in a long pick
// list; a text that names no entry goes back to the chosen one.
void MakeSearchable(QComboBox *combo);
