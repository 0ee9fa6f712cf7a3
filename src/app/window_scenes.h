#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "base/async_task.h"

namespace brimlet {

// The application's windows by scene: "main", at most one, and "preview",
// one editor window per recording folder. Folders are compared as resolved
// paths, so "x/./y.brimlet", "x/y.brimlet/" and a link to it open one
// window. The windows are made by factories the program registers (the
// editor lives in a library above this one). Main thread only.
class WindowScenes : public QObject {
  Q_OBJECT

 public:
  using MainFactory = std::function<QWidget*()>;
  using PreviewFactory = std::function<QWidget*(const std::filesystem::path& folder)>;

  static constexpr int previewDefaultWidth = 1280;
  static constexpr int previewDefaultHeight = 800;

  explicit WindowScenes(QObject* parent = nullptr);
  ~WindowScenes() override;

  void setMainFactory(MainFactory factory) { mainFactory_ = std::move(factory); }
  void setPreviewFactory(PreviewFactory factory) { previewFactory_ = std::move(factory); }
  // Completes a take that a crash left unfinished before its editor opens;
  // gives why it could not, if so.
  using TakeRecovery = std::function<Task<std::optional<std::string>>(std::filesystem::path)>;
  void setTakeRecovery(TakeRecovery recovery) { recovery_ = std::move(recovery); }

  // Shows the main window, making it on first use, and brings it forward.
  QWidget* openMain();
  // Brings the folder's editor window forward, or makes and shows one at the
  // default size. None when no preview factory is registered, and for an
  // unfinished take, whose window opens once the take recovery is through
  // (a take that cannot be recovered shows why in a message box instead).
  QWidget* openPreview(const std::filesystem::path& folder);

  QWidget* mainWindow() const { return main_; }
  // The open editor windows, by resolved folder.
  std::map<std::filesystem::path, QWidget*> previewWindows() const;

  // The key under which a folder's editor window is kept.
  static std::filesystem::path resolvedFolder(const std::filesystem::path& folder);

 signals:
  // A window was made for a scene (before it is first shown).
  void windowMade(QWidget* window);

 private:
  static void bringForward(QWidget* window);
  Task<void> recoverAndOpen(std::filesystem::path folder);
  QWidget* makePreview(const std::filesystem::path& key);

  MainFactory mainFactory_;
  PreviewFactory previewFactory_;
  QPointer<QWidget> main_;
  std::map<std::filesystem::path, QPointer<QWidget>> previews_;
  TakeRecovery recovery_;
  std::set<std::filesystem::path> recovering_;
};

}  // namespace brimlet
