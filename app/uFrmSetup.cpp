#include "app/uFrmSetup.h"

#include <tuple>

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/uFrmSetupWidgets.h"
#include "app/uQtText.h"
#include "app/uVCLTheme.h"

namespace {

using enum TSetupControl;

// The client area, also the smallest: the outer size of 656 x 429 less a
// desktop frame.
constexpr int ClientWidth = 640;
constexpr int ClientHeight = 390;

QGridLayout *Grid(QWidget *owner) {
  auto *grid = new QGridLayout(owner);
  grid->setContentsMargins(8, 4, 8, 6);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(4);
  return grid;
}

} // namespace

TFrmSetup *FrmSetup = nullptr;

TFrmSetup::TFrmSetup(QWidget *parent)
    : QDialog(parent), FSetupDialog(*this, OllamaModelListFetch()) {
  CreateComponents();
  ConnectControls();
  // FormCreate: the first page, the fixed lists, the theme.
  PageControl1->setCurrentIndex(0);
  FSetupDialog.FormCreate();
  ApplyTheme();
  FrmSetup = this;
}

TFrmSetup::~TFrmSetup() {
  if (FrmSetup == this)
    FrmSetup = nullptr;
}

template <typename TWidget, typename... TArgs>
TWidget *TFrmSetup::Make(TSetupControl control, const char *name, TArgs &&...args) {
  auto *widget = new TWidget(std::forward<TArgs>(args)...);
  widget->setObjectName(QLatin1String(name));
  FControls[control] = widget;
  return widget;
}

QLabel *TFrmSetup::Caption(const char *name, const QString &text, QWidget *buddy) {
  auto *label = new QLabel(text, buddy->parentWidget());
  label->setObjectName(QLatin1String(name));
  label->setBuddy(buddy);
  return label;
}

void TFrmSetup::CreateComponents() {
  setObjectName(QStringLiteral("FrmSetup"));
  setWindowTitle(QStringLiteral("Tool"));
  setModal(true);
  resize(ClientWidth, ClientHeight);
  setMinimumSize(ClientWidth, ClientHeight);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(8);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->addTab(CreateChatTextPage(), QStringLiteral("Chat Text"));
  PageControl1->addTab(CreateSpeechDevicePage(), QStringLiteral("Speech Device"));
  PageControl1->addTab(CreateTranslatePage(), QStringLiteral("Translate"));
  PageControl1->addTab(CreateSystemPage(), QStringLiteral("System"));
  layout->addWidget(PageControl1, 1);

  auto *buttons = new QHBoxLayout;
  const auto button = [this](const char *name, const QString &caption) {
    auto *made = new QPushButton(caption, this);
    made->setObjectName(QLatin1String(name));
    made->setAutoDefault(false);
    return made;
  };
  BtDefault = button("BtDefault", QStringLiteral("Default"));
  BtRestore = button("BtRestore", QStringLiteral("Restore"));
  BtOK = button("BtOK", QStringLiteral("OK"));
  BtCancel = button("BtCancel", QStringLiteral("Cancel"));
  BtOK->setDefault(true);
  buttons->addWidget(BtDefault);
  buttons->addWidget(BtRestore);
  buttons->addStretch(1);
  buttons->addWidget(BtOK);
  buttons->addWidget(BtCancel);
  layout->addLayout(buttons);
}

QWidget *TFrmSetup::CreateChatTextPage() {
  auto *page = new QWidget;
  page->setObjectName(QStringLiteral("TabSheet1"));
  auto *layout = new QVBoxLayout(page);
  layout->setContentsMargins(8, 6, 8, 6);
  layout->setSpacing(4);

  auto *watch = new QHBoxLayout;
  auto *swText =
      Make<TToggleSwitch>(SwText, "SwText", QStringLiteral("On"), QStringLiteral("Off"), page);
  watch->addWidget(Caption("LbWatch", QStringLiteral("Watch:"), swText));
  watch->addWidget(swText);
  watch->addStretch(1);
  layout->addLayout(watch);

  auto *files = new QGroupBox(QStringLiteral("Watched Text File"), page);
  files->setObjectName(QStringLiteral("GbChatFile"));
  QGridLayout *grid = Grid(files);
  grid->addWidget(Make<QRadioButton>(RB00, "RB00", QStringLiteral("Path:"), files), 0, 0);
  grid->addWidget(Make<QLineEdit>(EdChatFile, "EdChatFile", files), 0, 1, 1, 3);
  grid->addWidget(Make<QPushButton>(BtChatFile, "BtChatFile", QStringLiteral("Browse"), files), 0,
                  4);
  auto *note = Make<QLabel>(LbChatFileNote, "LbChatFileNote", files);
  note->setWordWrap(true);
  note->setStyleSheet(QStringLiteral("QLabel { font-size: 8pt; }"));
  grid->addWidget(note, 1, 1);
  auto *encoding = Make<QComboBox>(CbChatEncoding, "CbChatEncoding", files);
  grid->addWidget(Caption("LbChatEncoding", QStringLiteral("Text Encoding:"), encoding), 1, 2,
                  Qt::AlignRight);
  grid->addWidget(encoding, 1, 3, 1, 2);
  grid->addWidget(Make<QRadioButton>(RB01, "RB01", QStringLiteral("Second Life Viewer:"), files), 2,
                  0);
  grid->addWidget(Make<QComboBox>(CbSLViewer, "CbSLViewer", files), 2, 1);
  auto *avatar = Make<QComboBox>(CbSLAvatar, "CbSLAvatar", files);
  grid->addWidget(Caption("LbSLAvatar", QStringLiteral("Avatar Name:"), avatar), 2, 2,
                  Qt::AlignRight);
  grid->addWidget(avatar, 2, 3, 1, 2);
  grid->addWidget(
      Make<QCheckBox>(CbSLAllChats, "CbSLAllChats", QStringLiteral("Watch all chats"), files), 3,
      1);
  grid->setColumnStretch(1, 1);
  layout->addWidget(files);

  auto *filters = new QGroupBox(QStringLiteral("Text Filter"), page);
  filters->setObjectName(QStringLiteral("GbTextFilter"));
  grid = Grid(filters);
  grid->addWidget(Make<QRadioButton>(RB10, "RB10", QStringLiteral("[YYYY/MM/DD hh:mm]"), filters),
                  0, 0);
  grid->addWidget(
      Make<QRadioButton>(RB11, "RB11", QStringLiteral("Second Life Log Format:"), filters), 1, 0);
  grid->addWidget(Make<QComboBox>(CbSecondlifelog0, "CbSecondlifelog0", filters), 1, 1);
  auto *readName = Make<QComboBox>(CbSecondlifelog1, "CbSecondlifelog1", filters);
  grid->addWidget(Caption("LbSecondlifelog1", QStringLiteral("Speak Name:"), readName), 1, 2,
                  Qt::AlignRight);
  grid->addWidget(readName, 1, 3);
  grid->addWidget(
      Make<QRadioButton>(RB12, "RB12", QStringLiteral("Custom(Regular expression)"), filters), 2,
      0);
  grid->addWidget(Make<QLineEdit>(EdRegEx, "EdRegEx", filters), 2, 1, 1, 3);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  layout->addWidget(filters);
  layout->addStretch(1);
  return page;
}

QWidget *TFrmSetup::CreateSpeechDevicePage() {
  auto *page = new QWidget;
  page->setObjectName(QStringLiteral("TabSheet2"));
  QGridLayout *grid = Grid(page);
  grid->setContentsMargins(12, 10, 12, 10);
  grid->setVerticalSpacing(6);
  int row = 0;
  // A captioned control on a row of its own; alignment left keeps a number
  // field narrow.
  const auto field = [&](QWidget *widget, const char *labelName, const QString &caption,
                         Qt::Alignment alignment = {}) {
    grid->addWidget(Caption(labelName, caption, widget), row, 0);
    grid->addWidget(widget, row++, 1, 1, 2, alignment);
  };
  auto *device = Make<QComboBox>(CbSpDevice, "CbSpDevice", page);
  // The voices of speech-dispatcher can be many.
  MakeSearchable(device);
  field(device, "LbSpDevice", QStringLiteral("Speech Device:"));
  for (auto [control, name, labelName, caption] :
       {std::tuple{CbSpVolume, "CbSpVolume", "LbSpVolume", QStringLiteral("Volume:")},
        std::tuple{CbSpRate, "CbSpRate", "LbSpRate", QStringLiteral("Rate:")}}) {
    auto *number = Make<QSpinBox>(control, name, page);
    number->setMinimumWidth(90);
    field(number, labelName, caption, Qt::AlignLeft);
  }
  grid->addWidget(Make<QCheckBox>(CbAutoStart, "CbAutoStart",
                                  QStringLiteral("Auto Start Speech Application"), page),
                  row++, 1, 1, 2);
  grid->addWidget(Make<QCheckBox>(CbAutoClose, "CbAutoClose",
                                  QStringLiteral("Auto Close Speech Application"), page),
                  row++, 1, 1, 2);
  auto *bouyomiFile = Make<QLineEdit>(EdBouyomiFile, "EdBouyomiFile", page);
  auto *bouyomiLabel = Caption("LbBouyomi", QStringLiteral("Bouyomi Path:"), bouyomiFile);
  FControls[LbBouyomi] = bouyomiLabel;
  grid->addWidget(bouyomiLabel, row, 0);
  grid->addWidget(bouyomiFile, row, 1);
  grid->addWidget(Make<QPushButton>(BtBrowse, "BtBrowse", QStringLiteral("Browse"), page), row++,
                  2);
  field(Make<QComboBox>(CBTimeSignal, "CBTimeSignal", page), "LbTimeSignal",
        QStringLiteral("Time Signal:"));
  field(Make<QComboBox>(CBAudioOut, "CBAudioOut", page), "LbAudioOut",
        QStringLiteral("Audio Out:"));
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(row, 1);
  return page;
}

QWidget *TFrmSetup::CreateTranslatePage() {
  auto *page = new QWidget;
  page->setObjectName(QStringLiteral("TabSheet3"));
  QGridLayout *grid = Grid(page);
  grid->setContentsMargins(12, 10, 12, 10);
  grid->setVerticalSpacing(6);
  grid->addWidget(Make<TToggleSwitch>(tsOllamaTranslate, "tsOllamaTranslate",
                                      QStringLiteral("Use Olama for translation."),
                                      QStringLiteral("Don't use translation."), page),
                  0, 0, 1, 4);
  auto *host = Make<QLineEdit>(edOllamaHost, "edOllamaHost", QStringLiteral("localhost"), page);
  grid->addWidget(Caption("LbOllamaHost", QStringLiteral("Host:"), host), 1, 0);
  grid->addWidget(host, 1, 1);
  grid->addWidget(Make<QPushButton>(btOllamaHostConnect, "btOllamaHostConnect",
                                    QStringLiteral("Connect"), page),
                  1, 2);
  ActivityIndicator = new TActivityIndicator(page);
  ActivityIndicator->setObjectName(QStringLiteral("ActivityIndicator"));
  grid->addWidget(ActivityIndicator, 1, 3);
  auto *model = Make<QComboBox>(cbOllamaModel, "cbOllamaModel", page);
  grid->addWidget(Caption("LbOllamaModel", QStringLiteral("Model:"), model), 2, 0);
  grid->addWidget(model, 2, 1);
  auto *language = Make<QComboBox>(cbOllamaTargetLanguage, "cbOllamaTargetLanguage", page);
  grid->addWidget(Caption("LbOllamaTargetLanguage", QStringLiteral("Target Language:"), language),
                  3, 0);
  grid->addWidget(language, 3, 1);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(4, 1);
  grid->setRowStretch(4, 1);
  return page;
}

QWidget *TFrmSetup::CreateSystemPage() {
  auto *page = new QWidget;
  page->setObjectName(QStringLiteral("TabSheet4"));
  QGridLayout *grid = Grid(page);
  grid->setContentsMargins(12, 10, 12, 10);
  grid->addWidget(Make<QCheckBox>(CbStayOnTop, "CbStayOnTop", QStringLiteral("Stay On Top"), page),
                  0, 0);
  grid->setRowStretch(1, 1);
  grid->setColumnStretch(1, 1);
  return page;
}

void TFrmSetup::ConnectControls() {
  TSetupDialog &rules = FSetupDialog;
  for (TSetupControl radio : {RB00, RB01})
    connect(qobject_cast<QRadioButton *>(Control(radio)), &QRadioButton::clicked, this,
            [&rules] { rules.RB0XClick(); });
  for (TSetupControl radio : {RB10, RB11, RB12})
    connect(qobject_cast<QRadioButton *>(Control(radio)), &QRadioButton::clicked, this,
            [&rules] { rules.RB1XClick(); });
  connect(qobject_cast<QLineEdit *>(Control(EdChatFile)), &QLineEdit::textEdited, this,
          [&rules] { rules.EdChatFileChange(); });
  const auto onClick = [this](TSetupControl control, void (TSetupDialog::*handler)()) {
    connect(qobject_cast<QPushButton *>(Control(control)), &QPushButton::clicked, this,
            [this, handler] { (FSetupDialog.*handler)(); });
  };
  onClick(BtChatFile, &TSetupDialog::BtChatFileClick);
  onClick(BtBrowse, &TSetupDialog::BtBrowseClick);
  onClick(btOllamaHostConnect, &TSetupDialog::btOllamaHostConnectClick);
  const auto onPick = [this](TSetupControl control, void (TSetupDialog::*handler)()) {
    connect(Combo(control), &QComboBox::activated, this,
            [this, handler] { (FSetupDialog.*handler)(); });
  };
  onPick(CbSLViewer, &TSetupDialog::CbSLViewerChange);
  onPick(CbSLAvatar, &TSetupDialog::CbSLAvatarChange);
  onPick(CbSpDevice, &TSetupDialog::CbSpDeviceChange);
  connect(BtDefault, &QPushButton::clicked, this, [&rules] { rules.BtDefaultClick(); });
  connect(BtRestore, &QPushButton::clicked, this, [&rules] { rules.BtRestoreClick(); });
  connect(BtOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFrmSetup::Execute() { return FSetupDialog.Execute(); }

void TFrmSetup::ApplyTheme() {
  ApplyStyle(IsLightTheme() ? LightStyleName() : DarkStyleName(), this);
  update();
}

bool TFrmSetup::ShowModal() {
  ApplyTheme();
  if (const QWidget *owner = parentWidget())
    move(owner->frameGeometry().center() - QPoint(width() / 2, height() / 2));
  return exec() == QDialog::Accepted;
}

QWidget *TFrmSetup::Control(TSetupControl control) const { return FControls.at(control); }

QComboBox *TFrmSetup::Combo(TSetupControl control) const {
  return qobject_cast<QComboBox *>(Control(control));
}

QSpinBox *TFrmSetup::Number(TSetupControl control) const {
  return qobject_cast<QSpinBox *>(Control(control));
}

bool TFrmSetup::Checked(TSetupControl control) const {
  return qobject_cast<QAbstractButton *>(Control(control))->isChecked();
}

void TFrmSetup::SetChecked(TSetupControl control, bool checked) {
  auto *button = qobject_cast<QAbstractButton *>(Control(control));
  // A radio button of a group is unchecked only by checking another; the
  // rules may leave a group without a choice.
  const bool exclusive = button->autoExclusive();
  button->setAutoExclusive(exclusive && checked);
  button->setChecked(checked);
  button->setAutoExclusive(exclusive);
}

std::u16string TFrmSetup::Text(TSetupControl control) const {
  if (const auto *edit = qobject_cast<const QLineEdit *>(Control(control)))
    return ToU16(edit->text());
  return ToU16(qobject_cast<const QLabel *>(Control(control))->text());
}

void TFrmSetup::SetText(TSetupControl control, const std::u16string &text) {
  if (auto *edit = qobject_cast<QLineEdit *>(Control(control))) {
    edit->setText(ToQString(text));
    edit->setCursorPosition(0);
  } else {
    qobject_cast<QLabel *>(Control(control))->setText(ToQString(text));
  }
}

std::vector<std::u16string> TFrmSetup::Items(TSetupControl control) const {
  const QComboBox *combo = Combo(control);
  std::vector<std::u16string> items;
  for (int i = 0; i < combo->count(); ++i)
    items.push_back(ToU16(combo->itemText(i)));
  return items;
}

void TFrmSetup::SetItems(TSetupControl control, const std::vector<std::u16string> &items) {
  QComboBox *combo = Combo(control);
  QStringList texts;
  for (const auto &item : items)
    texts << ToQString(item);
  combo->clear();
  combo->addItems(texts);
  combo->setCurrentIndex(-1);
}

int TFrmSetup::ItemIndex(TSetupControl control) const { return Combo(control)->currentIndex(); }

void TFrmSetup::SetItemIndex(TSetupControl control, int index) {
  QComboBox *combo = Combo(control);
  combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

void TFrmSetup::SetRange(TSetupControl control, int min, int max) {
  Number(control)->setRange(min, max);
}

int TFrmSetup::Value(TSetupControl control) const { return Number(control)->value(); }

void TFrmSetup::SetValue(TSetupControl control, int value) { Number(control)->setValue(value); }

void TFrmSetup::SetEnabled(TSetupControl control, bool enabled) {
  Control(control)->setEnabled(enabled);
}

void TFrmSetup::SetVisible(TSetupControl control, bool visible) {
  QWidget *widget = Control(control);
  widget->setVisible(visible);
  // Its caption goes and comes with it.
  for (QLabel *label : findChildren<QLabel *>())
    if (label->buddy() == widget)
      label->setVisible(visible);
}

void TFrmSetup::SetBusy(bool busy) { ActivityIndicator->SetAnimate(busy); }

void TFrmSetup::ShowErrorBox(const std::u16string &text) {
  QMessageBox::critical(this, QStringLiteral("Error"), ToQString(text), QMessageBox::Ok);
}

std::optional<std::u16string> TFrmSetup::ChooseFile(const TFileChoice &choice) {
  QFileDialog dialog(this, ToQString(choice.Title), ToQString(choice.Folder),
                     ToQString(choice.FilterName + u" (" + choice.Pattern + u")"));
  dialog.setObjectName(QStringLiteral("OpenDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // As the system's open dialog: a name typed in need not exist yet.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(ToQString(choice.DefaultExt));
  if (!choice.FileName.empty())
    dialog.selectFile(ToQString(choice.FileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return std::nullopt;
  return ToU16(dialog.selectedFiles().constFirst());
}
