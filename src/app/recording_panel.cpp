#include "app/recording_panel.h"

#include <QBitmap>
#include <QCursor>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWindow>
#include <chrono>

#include "app/window_scenes.h"
#include "capture/recording_controller.h"
#include "model/app_settings.h"
#include "platform/x11/x11_window_state.h"
#include "ui/desktop_font.h"
#include "ui/elapsed_time.h"
#include "ui/hover_hint.h"
#include "ui/plain_hand_button.h"
#include "ui/symbols.h"

namespace brimlet {

namespace {

const QColor recordRed(0xe5, 0x3e, 0x3e);
const QColor pausedOrange(0xf0, 0x8c, 0x1a);

}  // namespace

RecordingPanelView::RecordingPanelView(RecordingController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                 Qt::WindowDoesNotAcceptFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::NoFocus);
  setWindowTitle(QStringLiteral("Brimlet"));

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 9, 14, 9);
  row->setSpacing(10);
  status_ = new QLabel(this);
  auto* fade = new QGraphicsOpacityEffect(status_);
  status_->setGraphicsEffect(fade);
  pulse_ = new QPropertyAnimation(fade, "opacity", this);
  pulse_->setDuration(1000);
  pulse_->setKeyValueAt(0, 1.0);
  pulse_->setKeyValueAt(0.5, 0.3);
  pulse_->setKeyValueAt(1, 1.0);
  pulse_->setEasingCurve(QEasingCurve::InOutSine);
  pulse_->setLoopCount(-1);
  time_ = new QLabel(this);
  QFont font = time_->font();
  font = desktopFont(font, 15);
  font.setWeight(QFont::Medium);
  time_->setFont(font);
  time_->setMinimumWidth(52);
  time_->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
  pause_ = new PlainHandButton(this);
  stop_ = new PlainHandButton(this);
  stop_->setSymbol("stop.fill", recordRed);
  hoverHint(stop_, QStringLiteral("Stop and save"));
  for (PlainHandButton* button : {pause_, stop_}) {
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedWidth(16);
  }
  for (QWidget* item : std::initializer_list<QWidget*>{status_, time_, pause_, stop_}) {
    row->addWidget(item, 0, Qt::AlignVCenter);
  }
  connect(pause_, &QAbstractButton::clicked, this, [this] {
    if (controller_.isPaused()) {
      controller_.resume();
    } else {
      controller_.pause();
    }
  });
  connect(stop_, &QAbstractButton::clicked, this, [this] { controller_.stop(); });
  connect(&controller_, &RecordingController::clockChanged, this, &RecordingPanelView::refresh);
  connect(&controller_, &RecordingController::pausedAtChanged, this, &RecordingPanelView::refresh);
  connect(&controller_, &RecordingController::stateChanged, this, &RecordingPanelView::refresh);
  refresh();
}

void RecordingPanelView::refresh() {
  const bool paused = controller_.isPaused();
  status_->setPixmap(symbolIcon(paused ? "pause.circle.fill" : "record.circle.fill",
                                paused ? pausedOrange : recordRed)
                         .pixmap(QSize(18, 18), devicePixelRatioF()));
  const bool recording = controller_.state().is(RecordingController::State::Case::recording);
  if (recording) {
    const auto now = paused ? controller_.clock() : std::chrono::system_clock::now();
    time_->setText(formatElapsedTime(controller_.elapsed(now)));
  } else if (!paused) {
    time_->clear();
  }
  if (recording && !paused) {
    if (pulse_->state() != QAbstractAnimation::Running) pulse_->start();
  } else {
    pulse_->stop();
    static_cast<QGraphicsOpacityEffect*>(status_->graphicsEffect())->setOpacity(1);
  }
  // In the text colour beside the coloured status and Stop: a theme's own
  // media icon may be a pale grey that hardly shows on the light panel.
  pause_->setSymbol(paused ? "play.fill" : "pause.fill", palette().color(QPalette::WindowText));
  hoverHint(pause_, paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
}

bool RecordingPanelView::isPulsing() const {
  return pulse_->state() == QAbstractAnimation::Running;
}

void RecordingPanelView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const qreal radius = capsule.height() / 2;
  QColor fill = palette().color(QPalette::Window);
  if (!mask().isEmpty()) {
    // Unblended, a translucent fill would show darker than the palette's,
    // and what the shape keeps beyond the capsule's soft edge black: the
    // shape's every pixel gets the fill.
    painter.fillRect(rect(), fill);
  } else {
    fill.setAlpha(240);
  }
  painter.setBrush(fill);
  QColor line = palette().color(QPalette::WindowText);
  line.setAlpha(50);
  painter.setPen(QPen(line, 1));
  painter.drawRoundedRect(capsule, radius, radius);
}

void RecordingPanelView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Without a compositing manager the translucent corners would show
  // black: the window's own shape cuts them off instead.
  if (platform::blendsTranslucentWindows()) return;
  QBitmap shape(size());
  shape.fill(Qt::color0);
  QPainter painter(&shape);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::color1);
  const qreal radius = height() / 2.0;
  painter.drawRoundedRect(QRectF(rect()), radius, radius);
  painter.end();
  setMask(shape);
}

void RecordingPanelView::mousePressEvent(QMouseEvent* event) {
  dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void RecordingPanelView::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) move(event->globalPosition().toPoint() - dragOffset_);
}

RecordingPanel::RecordingPanel(RecordingController& controller, WindowScenes& scenes,
                               QObject* parent)
    : QObject(parent), controller_(controller), scenes_(scenes) {
  connect(&controller_, &RecordingController::stateStored, this, &RecordingPanel::sync);
}

RecordingPanel::~RecordingPanel() = default;

void RecordingPanel::sync() {
  using Case = RecordingController::State::Case;
  const RecordingController::State& state = controller_.state();
  // The main window goes as the take starts, before the screen capture
  // begins, so that the take's first frame does not show it.
  if (state.is(Case::starting) || state.is(Case::recording)) hideMainWindow();
  if (state.is(Case::recording)) {
    if (controller_.settings().showsRecordingPanel() && panel_ == nullptr) makePanel();
  } else if (state.is(Case::idle)) {
    panel_.reset();
    if (hiddenMainWindow_ != nullptr) {
      // A window shown again is placed anew by the window manager unless
      // it asks for its place.
      if (QWindow* window = hiddenMainWindow_->windowHandle()) {
        window->setPosition(hiddenMainPosition_);
      }
      const bool was = hiddenMainWindow_->testAttribute(Qt::WA_ShowWithoutActivating);
      hiddenMainWindow_->setAttribute(Qt::WA_ShowWithoutActivating);
      hiddenMainWindow_->show();
      hiddenMainWindow_->setAttribute(Qt::WA_ShowWithoutActivating, was);
    }
    hiddenMainWindow_ = nullptr;
  }
}

void RecordingPanel::hideMainWindow() {
  if (!controller_.settings().hidesMainWindowWhileRecording() || hiddenMainWindow_ != nullptr) {
    return;
  }
  QWidget* main = scenes_.mainWindow();
  if (main == nullptr || !main->isVisible()) return;
  // Where the window's content lies: a hidden window has no frame to
  // measure from.
  hiddenMainPosition_ = main->windowHandle() != nullptr ? main->windowHandle()->position()
                                                        : main->geometry().topLeft();
  main->hide();
  hiddenMainWindow_ = main;
}

void RecordingPanel::makePanel() {
  panel_ = std::make_unique<RecordingPanelView>(controller_);
  panel_->adjustSize();
  const QSize size = panel_->sizeHint();
  // Tiling Wayland compositors give a window without a parent a tile of its
  // own, unless its height cannot change: then it floats at its size.
  panel_->setFixedHeight(size.height());
  QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    const QRect area = screen->availableGeometry();
    panel_->move(area.center().x() + 1 - size.width() / 2,
                 area.top() + RecordingPanelView::topMargin);
  }
  panel_->winId();
  if (QWindow* window = panel_->windowHandle()) platform::setOnAllDesktops(*window);
  panel_->show();
}

}  // namespace brimlet
