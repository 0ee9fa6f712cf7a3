#include "app/window_scenes.h"

#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>
#include <system_error>

#include "model/take_journal.h"

namespace brimlet {

namespace fs = std::filesystem;

namespace {

// Where the main window's pages will be; until then it names the application
// and how to reach it.
QWidget* makePlaceholderMainWindow() {
  auto* window = new QWidget();
  window->setWindowTitle(QStringLiteral("Brimlet"));
  auto* layout = new QVBoxLayout(window);
  auto* label = new QLabel(QStringLiteral("Brimlet"), window);
  label->setAlignment(Qt::AlignCenter);
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() * 1.6);
  font.setBold(true);
  label->setFont(font);
  layout->addWidget(label);
  window->resize(640, 420);
  return window;
}

}  // namespace

WindowScenes::WindowScenes(QObject* parent) : QObject(parent) {}

WindowScenes::~WindowScenes() {
  delete main_.data();
  for (auto& [folder, window] : previews_) delete window.data();
}

fs::path WindowScenes::resolvedFolder(const fs::path& folder) {
  std::error_code error;
  fs::path absolute = fs::absolute(folder, error);
  if (error) absolute = folder;
  fs::path resolved = fs::weakly_canonical(absolute, error);
  if (error) resolved = absolute.lexically_normal();
  // A trailing separator leaves an empty last component.
  if (!resolved.has_filename() && resolved.has_parent_path() && resolved != resolved.root_path()) {
    resolved = resolved.parent_path();
  }
  return resolved;
}

void WindowScenes::bringForward(QWidget* window) {
  if (window->isMinimized()) window->showNormal();
  window->show();
  window->raise();
  window->activateWindow();
}

QWidget* WindowScenes::openMain() {
  if (main_ == nullptr) {
    main_ = mainFactory_ ? mainFactory_() : makePlaceholderMainWindow();
    if (main_ == nullptr) return nullptr;
    emit windowMade(main_);
  }
  bringForward(main_);
  return main_;
}

QWidget* WindowScenes::openPreview(const fs::path& folder) {
  const fs::path key = resolvedFolder(folder);
  if (auto found = previews_.find(key); found != previews_.end()) {
    if (found->second != nullptr) {
      bringForward(found->second);
      return found->second;
    }
    previews_.erase(found);
  }
  if (!previewFactory_) return nullptr;
  if (recovery_ && isUnfinishedTake(key)) {
    if (recovering_.insert(key).second) recoverAndOpen(key);
    return nullptr;
  }
  return makePreview(key);
}

QWidget* WindowScenes::makePreview(const fs::path& key) {
  QWidget* window = previewFactory_(key);
  if (window == nullptr) return nullptr;
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->resize(previewDefaultWidth, previewDefaultHeight);
  previews_[key] = window;
  connect(window, &QObject::destroyed, this, [this, key] {
    auto found = previews_.find(key);
    if (found != previews_.end() && found->second == nullptr) previews_.erase(found);
  });
  emit windowMade(window);
  bringForward(window);
  return window;
}

Task<void> WindowScenes::recoverAndOpen(fs::path folder) {
  Task<std::optional<std::string>> recovered = recovery_(folder);
  std::optional<std::string> failure;
  try {
    failure = co_await recovered;
  } catch (const std::exception& error) {
    failure = error.what();
  }
  recovering_.erase(folder);
  if (!failure) {
    // Still unfinished means a take under way holds it: the editor says why
    // it cannot show it.
    if (const auto found = previews_.find(folder); found != previews_.end() && found->second) {
      bringForward(found->second);
    } else if (previewFactory_) {
      makePreview(folder);
    }
    co_return;
  }
  auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Cannot Open Recording"),
                              QString::fromStdString(*failure), QMessageBox::Ok, main_);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

std::map<fs::path, QWidget*> WindowScenes::previewWindows() const {
  std::map<fs::path, QWidget*> open;
  for (const auto& [folder, window] : previews_) {
    if (window != nullptr) open.emplace(folder, window.data());
  }
  return open;
}

}  // namespace brimlet
