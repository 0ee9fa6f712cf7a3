#include "editor-ui/inspector/editor_inspector.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "editor-ui/inspector/inspector_section.h"
#include "editor-ui/inspector/inspector_style.h"
#include "editor/preview_model.h"
#include "model/look_preset_store.h"
#include "platform/capture_access.h"
#include "platform/defaults.h"
#include "ui/hint_panel.h"
#include "ui/hover_hint.h"
#include "ui/palette_colors.h"
#include "ui/shortcut_store.h"

namespace brimlet {

namespace {

InspectorServices withDefaults(InspectorServices services) {
  if (services.defaults == nullptr) services.defaults = &platform::standardUserDefaults();
  if (services.presets == nullptr) services.presets = &LookPresetStore::shared();
  if (services.shortcuts == nullptr) services.shortcuts = &ShortcutStore::shared();
  if (services.access == nullptr) {
    static const std::unique_ptr<platform::CaptureAccess> desktop =
        platform::makeDesktopCaptureAccess(nullptr, nullptr);
    services.access = desktop.get();
  }
  return services;
}

}  // namespace

EditorInspector::EditorInspector(PreviewModel& model, QWidget* parent)
    : EditorInspector(model, InspectorServices{}, parent) {}

EditorInspector::EditorInspector(PreviewModel& model, InspectorServices services, QWidget* parent)
    : QWidget(parent), model_(model), services_(withDefaults(services)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  // Its controls take the focus (and scroll into view), not the column around them.
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll_->setWidgetResizable(true);
  outer->addWidget(scroll_);

  specs_ = inspectorSections(services_);
  // Each section's content as it would show now tells what its text needs; the inspector
  // takes the widest at once rather than growing as sections open.
  contentWidth_ = inspectorContentWidth();
  for (const InspectorSectionSpec& entry : specs_) {
    if (!entry.content) continue;
    QWidget probe;
    QWidget* content = entry.content(model_, services_, &probe);
    contentWidth_ = std::max(contentWidth_, content->minimumSizeHint().width());
  }
  const int columnWidth = contentWidth_ + (idealWidth - describedContentWidth);
  // The column keeps its width; the scroll bar, when shown, comes beside it.
  setFixedWidth(columnWidth + scroll_->verticalScrollBar()->sizeHint().width());

  auto* column = new QWidget;
  column->setMinimumWidth(columnWidth);
  column->setBackgroundRole(QPalette::Window);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  for (const InspectorSectionSpec& entry : specs_) {
    InspectorSection::Config config;
    config.contentWidth = contentWidth_;
    config.title = entry.title;
    config.key = entry.key;
    config.openByDefault = entry.openByDefault;
    if (entry.content) {
      config.makeContent = [this, make = entry.content](QWidget* parentWidget) {
        return make(model_, services_, parentWidget);
      };
    }
    auto* section = new InspectorSection(std::move(config), *services_.defaults, column);
    layout->addWidget(section);
    sections_.push_back(section);
    faces_.push_back(entry.face ? entry.face(model_) : 0);
  }

  errorLine_ = new QLabel(column);
  errorLine_->setFont(calloutFont());
  errorLine_->setWordWrap(true);
  errorLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  errorLine_->setContentsMargins(16, 16, 16, 16);
  errorLine_->setFixedWidth(columnWidth);
  QPalette red = errorLine_->palette();
  red.setColor(QPalette::WindowText, systemRedColor(red));
  errorLine_->setPalette(red);
  layout->addWidget(errorLine_);
  layout->addStretch(1);
  scroll_->setWidget(column);
  // Scrolling carries the controls away from a resting pointer, which gets no leave event: the
  // hint of the control it rested on must not come up, or stay, over another.
  connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [column] {
    for (HoverHint* hint : column->findChildren<HoverHint*>()) {
      if (hint->isPending()) hint->hoverChanged(false);
    }
    HintPanel::hideShared();
  });

  for (auto signal : {&PreviewModel::editChanged, &PreviewModel::selectedZoomIDChanged,
                      &PreviewModel::hasWebcamChanged, &PreviewModel::hasKeysChanged,
                      &PreviewModel::audioKindsChanged, &PreviewModel::editErrorChanged,
                      &PreviewModel::durationChanged, &PreviewModel::loadFinished,
                      &PreviewModel::playerChanged}) {
    connect(&model_, signal, this, &EditorInspector::refresh);
  }
  connect(services_.presets, &LookPresetStore::presetsChanged, this, &EditorInspector::refresh);
  refresh();
}

QSize EditorInspector::sizeHint() const { return {width(), 400}; }

InspectorSection* EditorInspector::section(const QString& title) const {
  for (InspectorSection* section : sections_) {
    if (section->title() == title) return section;
  }
  return nullptr;
}

QStringList EditorInspector::shownTitles() const {
  QStringList titles;
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    if (!sections_[i]->isHidden()) titles << sections_[i]->title();
  }
  return titles;
}

void EditorInspector::refresh() {
  for (std::size_t i = 0; i < specs_.size(); ++i) {
    const InspectorSectionSpec& entry = specs_[i];
    InspectorSection* section = sections_[i];
    section->setVisible(!entry.shown || entry.shown(model_));
    section->setSummary(entry.summary ? entry.summary(model_) : QString());
    const int face = entry.face ? entry.face(model_) : 0;
    if (face != faces_[i]) {
      faces_[i] = face;
      section->rebuildContent();
    }
  }
  const auto& error = model_.editError();
  errorLine_->setText(error ? QString::fromStdString(*error) : QString());
  errorLine_->setVisible(error.has_value());
}

}  // namespace brimlet
