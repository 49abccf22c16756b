#include "app/uFrmSetupWidgets.h"

#include <cmath>

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QTimer>

namespace {

constexpr int TrackWidth = 36;
constexpr int TrackHeight = 18;
constexpr int CaptionGap = 8;
constexpr int Dots = 8;

} // namespace

TToggleSwitch::TToggleSwitch(const QString &onCaption, const QString &offCaption, QWidget *parent)
    : QCheckBox(parent), FOnCaption(onCaption), FOffCaption(offCaption) {
  setCursor(Qt::PointingHandCursor);
  connect(this, &QCheckBox::toggled, this, &TToggleSwitch::ShowState);
  ShowState();
}

void TToggleSwitch::ShowState() { setText(isChecked() ? FOnCaption : FOffCaption); }

QSize TToggleSwitch::sizeHint() const {
  // The longer caption, so the switch does not move its neighbours.
  const QFontMetrics metrics = fontMetrics();
  const int caption =
      std::max(metrics.horizontalAdvance(FOnCaption), metrics.horizontalAdvance(FOffCaption));
  return {TrackWidth + CaptionGap + caption + 2, std::max(TrackHeight + 4, metrics.height() + 4)};
}

bool TToggleSwitch::hitButton(const QPoint &position) const { return rect().contains(position); }

void TToggleSwitch::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPalette &p = palette();
  const bool on = isChecked();
  const bool enabled = isEnabled();
  const QRectF track(1, (height() - TrackHeight) / 2.0, TrackWidth - 2, TrackHeight);
  const qreal radius = TrackHeight / 2.0;

  QColor fill = on ? p.color(QPalette::Highlight) : p.color(QPalette::Base);
  QColor border = on ? p.color(QPalette::Highlight) : p.color(QPalette::WindowText);
  QColor knob = on ? p.color(QPalette::HighlightedText) : p.color(QPalette::WindowText);
  if (!enabled) {
    fill = on ? p.color(QPalette::Disabled, QPalette::Text) : p.color(QPalette::Base);
    border = p.color(QPalette::Disabled, QPalette::Text);
    knob = on ? p.color(QPalette::Base) : border;
  }
  painter.setPen(QPen(border, 1));
  painter.setBrush(fill);
  painter.drawRoundedRect(track, radius, radius);

  const qreal knobSize = TrackHeight - 8;
  const qreal knobX = on ? track.right() - 4 - knobSize : track.left() + 4;
  painter.setPen(Qt::NoPen);
  painter.setBrush(knob);
  painter.drawEllipse(QRectF(knobX, track.top() + 4, knobSize, knobSize));

  if (hasFocus()) {
    painter.setPen(QPen(p.color(QPalette::Highlight), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(track.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
  }
  painter.setPen(p.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  painter.drawText(QRect(TrackWidth + CaptionGap, 0, width() - TrackWidth - CaptionGap, height()),
                   Qt::AlignVCenter | Qt::AlignLeft, text());
}

TActivityIndicator::TActivityIndicator(QWidget *parent)
    : QWidget(parent), FTimer(new QTimer(this)) {
  setFixedSize(sizeHint());
  FTimer->setInterval(80);
  connect(FTimer, &QTimer::timeout, this, [this] {
    FStep = (FStep + 1) % Dots;
    update();
  });
}

void TActivityIndicator::SetAnimate(bool animate) {
  if (animate)
    FTimer->start();
  else
    FTimer->stop();
  update();
}

bool TActivityIndicator::Animate() const { return FTimer->isActive(); }

void TActivityIndicator::paintEvent(QPaintEvent *) {
  if (!Animate())
    return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const QPointF centre = QRectF(rect()).center();
  const qreal orbit = width() / 2.0 - 3;
  QColor colour = palette().color(QPalette::Highlight);
  for (int i = 0; i < Dots; ++i) {
    // The newest dot is the darkest; the ones behind it fade.
    const int age = (FStep - i + Dots) % Dots;
    colour.setAlphaF(1.0 - age / static_cast<double>(Dots));
    painter.setBrush(colour);
    const double angle = 2 * M_PI * i / Dots;
    painter.drawEllipse(centre + QPointF(orbit * std::cos(angle), orbit * std::sin(angle)), 2.2,
                        2.2);
  }
}

void MakeSearchable(QComboBox *combo) {
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->lineEdit()->setPlaceholderText(QStringLiteral("Type to search"));
  combo->setToolTip(QStringLiteral("Type part of a name to find it"));
  QCompleter *completer = combo->completer();
  completer->setCompletionMode(QCompleter::PopupCompletion);
  completer->setFilterMode(Qt::MatchContains);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  // Leaving the field chooses the entry its text names, as Enter does; a
  // text that names none is no choice, and the chosen entry comes back.
  QObject::connect(combo->lineEdit(), &QLineEdit::editingFinished, combo, [combo] {
    const int named = combo->findText(combo->currentText(), Qt::MatchFixedString);
    if (named >= 0 && named != combo->currentIndex()) {
      combo->setCurrentIndex(named);
      emit combo->activated(named);
    } else {
      combo->setEditText(combo->itemText(combo->currentIndex()));
    }
  });
}
