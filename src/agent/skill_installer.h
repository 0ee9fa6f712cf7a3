#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "model/json_coding.h"
#include "platform/defaults.h"

namespace brimlet {

// Copies the shipped skill file (SKILL.md) into each agent's skills folder as
// brimlet-edit/SKILL.md and tells whether the copy there is missing, current
// or older. Main thread only.
class SkillInstaller : public QObject {
  Q_OBJECT

 public:
  enum class Agent { claude, codex };
  enum class Status { notInstalled, installed, outdated };

  // What the folder picker shows; it returns the chosen folder, or no value
  // when the user cancels. Folders only, new folders allowed, hidden files
  // shown.
  struct FolderRequest {
    Agent agent = Agent::claude;
    std::filesystem::path startFolder;
    QString message;
    QString prompt;
  };
  using FolderChooser =
      std::function<std::optional<std::filesystem::path>(const FolderRequest& request)>;

  // `defaults` keeps each agent's chosen folder as a bookmark under
  // bookmarkKey(agent); the settings window passes the standard store.
  // `skillFile` is the shipped skill file (no value when this copy has none);
  // `home` is the user's home folder, where the picker starts. Refreshes the
  // statuses at once.
  SkillInstaller(platform::UserDefaults& defaults, FolderChooser chooser,
                 std::optional<std::filesystem::path> skillFile = skillResource(),
                 std::filesystem::path home = homeDirectory(), QObject* parent = nullptr);

  // The last computed status of each agent.
  const std::map<Agent, Status>& statuses() const { return statuses_; }
  // The message of the last failed install, cleared when an install starts.
  const std::optional<QString>& errorMessage() const { return errorMessage_; }

  void refresh();
  // Asks for the folder when none is stored (or the stored one is gone).
  void install(Agent agent);

  // The shipped skill file: share/brimlet/SKILL.md beside the program's bin
  // folder, looked up once. No value when it is not there.
  static std::optional<std::filesystem::path> skillResource();
  // The user's home from the password database, else $HOME.
  static std::filesystem::path homeDirectory();
  // The shell commands, one line per agent, that install the skill by hand.
  static QString terminalCommand();
  static QString terminalCommand(const std::optional<std::filesystem::path>& source);

  // "skillFolderBookmark." followed by the agent's stored name.
  static std::string bookmarkKey(Agent agent);

  std::optional<std::filesystem::path> bookmarkedFolder(Agent agent);
  std::optional<std::filesystem::path> chooseFolder(Agent agent);

 signals:
  void statusesChanged();
  void errorMessageChanged();

 private:
  void setStatuses(std::map<Agent, Status> statuses);
  void setErrorMessage(std::optional<QString> message);
  void storeBookmark(Agent agent, const std::filesystem::path& folder);

  platform::UserDefaults& defaults_;
  FolderChooser chooser_;
  std::optional<std::filesystem::path> skillFile_;
  std::filesystem::path home_;
  std::map<Agent, Status> statuses_;
  std::optional<QString> errorMessage_;
};

template <>
struct EnumNames<SkillInstaller::Agent> {
  using Agent = SkillInstaller::Agent;
  static constexpr std::array<std::pair<Agent, std::string_view>, 2> items{{
      {Agent::claude, "claude"},
      {Agent::codex, "codex"},
  }};
};

// "Claude Code", "Codex".
QString agentTitle(SkillInstaller::Agent agent);
// ".claude", ".codex": the agent's hidden folder in the home.
std::string agentFolderName(SkillInstaller::Agent agent);

}  // namespace brimlet
