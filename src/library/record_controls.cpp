#include "library/record_controls.h"

#include <QActionGroup>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <chrono>
#include <cmath>

#include "capture/recording_controller.h"
#include "capture/recording_devices.h"
#include "library/section_label.h"
#include "platform/desktop_session.h"
#include "ui/desktop_font.h"
#include "ui/elapsed_time.h"
#include "ui/hand_cursor.h"
#include "ui/hover_hint.h"
#include "ui/keyboard_reach.h"
#include "ui/menu_text.h"
#include "ui/palette_colors.h"
#include "ui/shortcut_store.h"
#include "ui/symbols.h"
#include "ui/wide_button.h"

namespace brimlet {

namespace {

using Case = RecordingState::Case;

const DeviceMenuKind microphoneSpec{QStringLiteral("No microphone"), "mic.fill", "mic.slash"};
const DeviceMenuKind cameraSpec{QStringLiteral("No camera"), "video.fill", "video.slash"};
const QString systemAudioTitle = QStringLiteral("System audio");
constexpr int pillSpacing = 8;

QFont calloutFont(const QFont& base) {
  QFont font = base;
  font = desktopFont(font, 12);
  return font;
}

QFont statusCaptionFont(const QFont& base) {
  QFont font = base;
  font = desktopFont(font, 10);
  font.setBold(true);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
  return font;
}

void setTextColor(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, color);
  widget->setPalette(palette);
}

const std::string* chosenName(const DeviceList& devices,
                              const std::optional<std::string>& selection) {
  if (!selection) return nullptr;
  for (const auto& [id, name] : devices) {
    if (id == *selection) return &name;
  }
  return nullptr;
}

template <class Device>
DeviceList deviceList(const std::vector<Device>& devices) {
  DeviceList list;
  for (const Device& device : devices) list.emplace_back(device.id, device.name);
  return list;
}

}  // namespace

DeviceChoices DeviceChoices::of(RecordingDevices& devices) {
  RecordingDevices* store = &devices;
  return {[store](bool on) { store->selectSystemAudio(on); },
          [store](const std::optional<std::string>& id) { store->selectMicrophone(id); },
          [store](const std::optional<std::string>& id) { store->selectCamera(id); }};
}

ControlPill::ControlPill(QWidget* parent) : QPushButton(parent) {
  setFlat(true);
  setFocusPolicy(Qt::TabFocus);
  setFont(calloutFont(font()));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(pillHeight);
  handCursor(this);
}

void ControlPill::setLook(ControlLabelLook look) {
  if (look == look_) return;
  look_ = std::move(look);
  setAccessibleName(look_.title);
  update();
}

void ControlPill::setReservedTitle(const QString& title) {
  reserved_ = title;
  updateGeometry();
}

int ControlPill::widthFor(const QString& title, bool hasMenu, const QFont& font) {
  return 10 + 16 + 6 + textWidth(font, title) + (hasMenu ? 6 + 9 : 0) + 10;
}

QString ControlPill::shownTitle() const {
  const int chevron = menu() ? 9 + 6 : 0;
  const int room = std::max(width() - 10 - 16 - 6 - 10 - chevron, 0);
  return QFontMetrics(font()).elidedText(look_.title, Qt::ElideRight, room);
}

QSize ControlPill::sizeHint() const {
  return {widthFor(look_.title, menu() != nullptr, font()), pillHeight};
}

QSize ControlPill::minimumSizeHint() const {
  return {reserved_.isEmpty() ? 60 : widthFor(reserved_, menu() != nullptr, font()), pillHeight};
}

void ControlPill::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (isDown()) painter.setOpacity(0.8);
  const QPalette& colors = palette();
  const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QColor ink;
  if (look_.isOn) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.color(QPalette::WindowText));
    ink = colors.color(QPalette::Window);
  } else {
    painter.setPen(QPen(separatorColor(colors), 1));
    painter.setBrush(colors.color(QPalette::Window));
    ink = secondaryTextColor(colors);
  }
  painter.drawRoundedRect(shape, 10, 10);

  int x = 10;
  const int middle = height() / 2;
  symbolIcon(look_.symbol, ink).paint(&painter, QRect(x, middle - 8, 16, 16));
  x += 16 + 6;
  const int chevron = menu() ? 9 + 6 : 0;
  painter.setPen(ink);
  painter.setFont(font());
  painter.drawText(QRect(x, 0, std::max(width() - x - 10 - chevron, 0), height()),
                   Qt::AlignVCenter | Qt::AlignLeft, shownTitle());
  if (menu()) {
    QColor faint = ink;
    faint.setAlphaF(0.6);
    symbolIcon("chevron.down", faint).paint(&painter, QRect(width() - 10 - 9, middle - 4, 9, 9));
  }
  if (look_.isOn) {
    paintFocusRingOnFill(painter, *this, shape, 10, ink);
  } else {
    paintFocusRing(painter, *this, rect());
  }
}

void ControlPill::keyPressEvent(QKeyEvent* event) {
  if (!clickOnReturn(*this, *event)) QPushButton::keyPressEvent(event);
}

ControlLabelLook deviceMenuLabel(const DeviceMenuKind& menuKind, const DeviceList& devices,
                                 const std::optional<std::string>& selection) {
  if (const std::string* name = chosenName(devices, selection)) {
    return {QString::fromStdString(*name), menuKind.onImage, true};
  }
  if (!selection) return {menuKind.empty, menuKind.offImage, false};
  return {menuKind.empty, menuKind.onImage, true};
}

QString deviceMenuEmptyRow(const DeviceMenuKind& menuKind) {
  if (menuKind.empty.isEmpty()) return menuKind.empty;
  return menuKind.empty.left(1).toUpper() + menuKind.empty.mid(1);
}

QString deviceMenuHint(const DeviceMenuKind& menuKind, const DeviceList& devices,
                       const std::optional<std::string>& selection) {
  if (const std::string* name = chosenName(devices, selection)) {
    return QString::fromStdString(*name);
  }
  return deviceMenuEmptyRow(menuKind);
}

DeviceControls::DeviceControls(RecordingController& controller, DeviceChoices choices,
                               QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      choices_(std::move(choices)),
      systemAudio_(new ControlPill),
      microphone_(new ControlPill),
      camera_(new ControlPill),
      microphoneMenu_(new QMenu(this)),
      cameraMenu_(new QMenu(this)) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(pillSpacing);
  for (ControlPill* pill : {systemAudio_, microphone_, camera_}) layout->addWidget(pill, 1);
  microphone_->setMenu(microphoneMenu_);
  camera_->setMenu(cameraMenu_);
  systemAudio_->setReservedTitle(systemAudioTitle);
  microphone_->setReservedTitle(microphoneSpec.empty);
  camera_->setReservedTitle(cameraSpec.empty);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new CaptionedField(QStringLiteral("Sound and Camera"), row));

  connect(systemAudio_, &QAbstractButton::clicked, this, [this] {
    if (choices_.selectSystemAudio) choices_.selectSystemAudio(!controller_.recordsSystemAudio());
  });
  for (auto signal :
       {&RecordingController::recordsSystemAudioChanged, &RecordingController::microphonesChanged,
        &RecordingController::microphoneIDChanged, &RecordingController::camerasChanged,
        &RecordingController::cameraIDChanged}) {
    connect(&controller_, signal, this, &DeviceControls::refresh);
  }
  refresh();
}

int DeviceControls::reservedWidth() {
  const QFont font = calloutFont(QGuiApplication::font());
  return ControlPill::widthFor(systemAudioTitle, false, font) +
         ControlPill::widthFor(microphoneSpec.empty, true, font) +
         ControlPill::widthFor(cameraSpec.empty, true, font) + 2 * pillSpacing;
}

void DeviceControls::refresh() {
  const bool on = controller_.recordsSystemAudio();
  systemAudio_->setLook({systemAudioTitle, on ? "speaker.wave.2.fill" : "speaker.slash", on});
  hoverHint(systemAudio_, on ? QStringLiteral("System audio is recorded")
                             : QStringLiteral("System audio is not recorded"));

  const DeviceList microphones = deviceList(controller_.microphones());
  microphone_->setLook(deviceMenuLabel(microphoneSpec, microphones, controller_.microphoneID()));
  hoverHint(microphone_, deviceMenuHint(microphoneSpec, microphones, controller_.microphoneID()));
  fillMenu(microphoneMenu_, microphoneSpec, microphones, controller_.microphoneID(),
           choices_.selectMicrophone);

  const DeviceList cameras = deviceList(controller_.cameras());
  camera_->setLook(deviceMenuLabel(cameraSpec, cameras, controller_.cameraID()));
  hoverHint(camera_, deviceMenuHint(cameraSpec, cameras, controller_.cameraID()));
  fillMenu(cameraMenu_, cameraSpec, cameras, controller_.cameraID(), choices_.selectCamera);
}

void DeviceControls::fillMenu(
    QMenu* menu, const DeviceMenuKind& menuKind, const DeviceList& devices,
    const std::optional<std::string>& selection,
    const std::function<void(const std::optional<std::string>&)>& select) {
  menu->clear();
  auto* group = new QActionGroup(menu);
  auto addRow = [&](const QString& text, std::optional<std::string> id) {
    QAction* action = menu->addAction(text);
    action->setCheckable(true);
    action->setChecked(id == selection);
    group->addAction(action);
    connect(action, &QAction::triggered, this, [select, id] {
      if (select) select(id);
    });
  };
  addRow(deviceMenuEmptyRow(menuKind), std::nullopt);
  for (const auto& [id, name] : devices) addRow(menuText(name), id);
}

QString sourcePickerName() {
  // Wayland keeps other windows from our sight: the desktop's own dialog
  // picks there.
  return platform::isWaylandSession() ? QStringLiteral("the desktop's screen sharing dialog")
                                      : QStringLiteral("Brimlet's source picker");
}

std::optional<QString> permissionProblem(bool recordsSystemAudio, bool hasScreenRecording,
                                         bool hasInputMonitoring) {
  if (recordsSystemAudio && !hasScreenRecording) {
    return QStringLiteral(
        "Nothing can be recorded: the display server does not let Brimlet "
        "read the screen.");
  }
  if (!hasInputMonitoring) {
    return QStringLiteral("Keys are not recorded without the Input Monitoring permission.");
  }
  return std::nullopt;
}

PermissionBanner::PermissionBanner(std::function<void()> fix, QWidget* parent)
    : QWidget(parent),
      symbol_(new QLabel),
      text_(new QLabel),
      fixButton_(new QPushButton(QStringLiteral("Fix\u2026"))) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 12, 12, 12);
  row->setSpacing(8);
  symbol_->setPixmap(symbolIcon("exclamationmark.triangle.fill", systemOrangeColor(palette()))
                         .pixmap(QSize(16, 16), devicePixelRatioF()));
  text_->setWordWrap(true);
  text_->setFont(calloutFont(font()));
  fixButton_->setFont(calloutFont(font()));
  handCursor(fixButton_);
  connect(fixButton_, &QPushButton::clicked, this, [fix = std::move(fix)] {
    if (fix) fix();
  });
  row->addWidget(symbol_, 0, Qt::AlignVCenter);
  row->addWidget(text_, 1);
  row->addSpacing(6);
  row->addWidget(fixButton_, 0, Qt::AlignVCenter);
}

void PermissionBanner::setText(const QString& text) {
  text_->setText(text);
  updateGeometry();
}

QSize PermissionBanner::sizeHint() const {
  const int width = this->width() > 100 ? this->width() : 420;
  // Padding, the symbol, three gaps and the space before the button.
  const int textWidth =
      std::max(width - 2 * 12 - 16 - 3 * 8 - 6 - fixButton_->sizeHint().width(), 40);
  const int content =
      std::max({text_->heightForWidth(textWidth), fixButton_->sizeHint().height(), 16});
  return {width, content + 2 * 12};
}

void PermissionBanner::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (event->oldSize().width() != event->size().width()) updateGeometry();
}

QString PermissionBanner::text() const { return text_->text(); }

void PermissionBanner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor orange = systemOrangeColor(palette());
  QColor fill = orange;
  fill.setAlphaF(0.12);
  orange.setAlphaF(0.4);
  painter.setPen(QPen(orange, 1));
  painter.setBrush(fill);
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

Spinner::Spinner(int side, QWidget* parent) : QWidget(parent) {
  setFixedSize(side, side);
  turn_.setInterval(80);
  connect(&turn_, &QTimer::timeout, this, [this] {
    angle_ = (angle_ + 30) % 360;
    update();
  });
}

void Spinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
  QPen track(separatorColor(palette()), 2);
  painter.setPen(track);
  painter.drawEllipse(box);
  QPen arc(secondaryTextColor(palette()), 2, Qt::SolidLine, Qt::RoundCap);
  painter.setPen(arc);
  painter.drawArc(box, -angle_ * 16, 90 * 16);
}

void Spinner::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  turn_.start();
}

void Spinner::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  turn_.stop();
}

RecordingStatus::RecordingStatus(RecordingController& controller, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      source_(new QLabel),
      captionRow_(new QWidget),
      captionSymbol_(new QLabel),
      caption_(new QLabel),
      time_(new QLabel),
      spinner_(new Spinner(18)),
      spinnerSlot_(new QWidget),
      name_(new QLabel) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 4, 0, 4);
  column->setSpacing(4);
  source_->setFont(calloutFont(font()));
  setTextColor(source_, secondaryTextColor(palette()));
  caption_->setFont(statusCaptionFont(font()));
  auto* captionLayout = new QHBoxLayout(captionRow_);
  captionLayout->setContentsMargins(0, 0, 0, 0);
  captionLayout->setSpacing(5);
  captionLayout->addStretch(1);
  captionLayout->addWidget(captionSymbol_);
  captionLayout->addWidget(caption_);
  captionLayout->addStretch(1);
  QFont big = font();
  big = desktopFont(big, 40);
  big.setWeight(QFont::Light);
  time_->setFont(big);
  spinnerSlot_->setFixedHeight(64);
  auto* slotLayout = new QHBoxLayout(spinnerSlot_);
  slotLayout->setContentsMargins(0, 0, 0, 0);
  slotLayout->addWidget(spinner_, 0, Qt::AlignCenter);
  for (QLabel* label : {source_, time_, name_}) label->setAlignment(Qt::AlignCenter);
  column->addWidget(source_);
  column->addWidget(captionRow_);
  column->addWidget(time_);
  column->addWidget(spinnerSlot_);
  column->addWidget(name_);

  tick_.setInterval(200);
  connect(&tick_, &QTimer::timeout, this, &RecordingStatus::refresh);
  for (auto signal :
       {&RecordingController::stateChanged, &RecordingController::pausedAtChanged,
        &RecordingController::pickedSourceChanged, &RecordingController::recordingNameChanged}) {
    connect(&controller_, signal, this, &RecordingStatus::refresh);
  }
  refresh();
}

void RecordingStatus::refresh() {
  const RecordingState& state = controller_.state();
  const auto& picked = controller_.pickedSource();
  const int width = std::max(this->width(), 200);
  const QString title = picked ? QString::fromStdString(picked->title) : QString();
  source_->setText(QFontMetrics(source_->font()).elidedText(title, Qt::ElideMiddle, width));
  name_->setText(
      QFontMetrics(name_->font())
          .elidedText(QString::fromStdString(controller_.recordingName()), Qt::ElideMiddle, width));

  const auto now = std::chrono::system_clock::now();
  auto caption = [this](const char* symbol, const QString& text, const QColor& color,
                        double opacity) {
    setTextColor(caption_, color);
    caption_->setText(text);
    if (symbol == nullptr) {
      captionSymbol_->hide();
      return;
    }
    QColor ink = color;
    ink.setAlphaF(opacity);
    captionSymbol_->setPixmap(symbolIcon(symbol, ink).pixmap(QSize(10, 10), devicePixelRatioF()));
    captionSymbol_->show();
  };
  const bool timed = state.is(Case::countingDown) || state.is(Case::recording);
  captionRow_->setVisible(timed);
  time_->setVisible(timed);
  spinnerSlot_->setVisible(!timed);
  if (state.is(Case::countingDown)) {
    caption(nullptr, QStringLiteral("STARTING IN"), secondaryTextColor(palette()), 1.0);
    const double left = std::chrono::duration<double>(state.date - now).count();
    time_->setText(formatElapsedTime(std::ceil(std::max(left, 0.0))));
  } else if (state.is(Case::recording) && controller_.isPaused()) {
    caption("pause.fill", QStringLiteral("PAUSED"), systemOrangeColor(palette()), 1.0);
    time_->setText(formatElapsedTime(controller_.elapsed(now)));
  } else if (state.is(Case::recording)) {
    // The symbol's pulse: a full second from strong to faint and back.
    const double phase =
        std::fmod(std::chrono::duration<double>(now.time_since_epoch()).count(), 1.0);
    caption("circle.fill", QStringLiteral("RECORDING"), systemRedColor(palette()),
            0.35 + 0.65 * std::abs(1 - 2 * phase));
    time_->setText(formatElapsedTime(controller_.elapsed(now)));
  }
  if (state.is(Case::idle)) {
    tick_.stop();
  } else if (!tick_.isActive()) {
    tick_.start();
  }
}

QString RecordingStatus::sourceText() const { return source_->text(); }
QString RecordingStatus::captionText() const {
  return captionRow_->isVisibleTo(this) ? caption_->text() : QString();
}
QString RecordingStatus::timeText() const {
  return time_->isVisibleTo(this) ? time_->text() : QString();
}
QString RecordingStatus::nameText() const { return name_->text(); }
bool RecordingStatus::showsSpinner() const { return spinnerSlot_->isVisibleTo(this); }

RecordArea::RecordArea(RecordingController& controller, ShortcutStore& shortcuts, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      shortcuts_(shortcuts),
      primary_(new WideButton(WideButton::Kind::record, 40, true)),
      secondary_(new WideButton(WideButton::Kind::plain, 40, true)),
      note_(new QLabel(QStringLiteral("Opens %1. Recording starts from here once one is chosen.")
                           .arg(sourcePickerName()))),
      blank_(new QWidget) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  QFont caption = font();
  caption = desktopFont(caption, 11);
  note_->setFont(caption);
  note_->setWordWrap(true);
  note_->setAlignment(Qt::AlignCenter);
  setTextColor(note_, secondaryTextColor(palette()));
  blank_->setFixedHeight(40);
  column->addWidget(primary_);
  column->addWidget(blank_);
  column->addWidget(secondary_);
  column->addWidget(note_);
  connect(primary_, &QAbstractButton::clicked, this, &RecordArea::primaryClicked);
  connect(secondary_, &QAbstractButton::clicked, this, [this] {
    if (controller_.isPaused()) {
      controller_.resume();
    } else {
      controller_.pause();
    }
  });
  for (auto signal : {&RecordingController::stateChanged, &RecordingController::pickedSourceChanged,
                      &RecordingController::pausedAtChanged}) {
    connect(&controller_, signal, this, &RecordArea::refresh);
  }
  connect(&shortcuts_, &ShortcutStore::overridesChanged, this, &RecordArea::refresh);
  refresh();
}

void RecordArea::refresh() {
  const RecordingState& state = controller_.state();
  const KeyCombo combo = shortcuts_.combo(EditableShortcut::record);
  const bool busy = state.is(Case::starting) || state.is(Case::stopping);
  primary_->setVisible(!busy);
  blank_->setVisible(busy);
  primary_->setTrailingText({});
  secondary_->setVisible(state.is(Case::recording));
  note_->setVisible(state.is(Case::idle) && !controller_.pickedSource());
  if (state.is(Case::idle) && !controller_.pickedSource()) {
    primary_->setKind(WideButton::Kind::record);
    primary_->setSymbol("rectangle.dashed");
    primary_->setText(QStringLiteral("Choose a Source\u2026"));
  } else if (state.is(Case::idle)) {
    primary_->setKind(WideButton::Kind::record);
    primary_->setSymbol("record.circle.fill");
    primary_->setText(QStringLiteral("Record"));
    primary_->setTrailingText(combo.displayText());
  } else if (state.is(Case::countingDown)) {
    primary_->setKind(WideButton::Kind::plain);
    primary_->setSymbol("xmark");
    primary_->setText(QStringLiteral("Cancel"));
  } else if (state.is(Case::recording)) {
    primary_->setKind(WideButton::Kind::stop);
    primary_->setSymbol("stop.fill");
    primary_->setText(QStringLiteral("Stop"));
    primary_->setTrailingText(combo.displayText());
    const bool paused = controller_.isPaused();
    secondary_->setSymbol(paused ? "play.fill" : "pause.fill");
    secondary_->setText(paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
  }
  primary_->setShortcut(busy ? QKeySequence() : combo.keySequence());
}

void RecordArea::primaryClicked() {
  const RecordingState& state = controller_.state();
  if (state.is(Case::idle) && !controller_.pickedSource()) {
    controller_.chooseSource();
  } else if (state.is(Case::idle)) {
    controller_.start();
  } else if (state.is(Case::countingDown) || state.is(Case::recording)) {
    controller_.stop();
  }
}

}  // namespace brimlet
