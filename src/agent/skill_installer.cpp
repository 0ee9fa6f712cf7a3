#include "agent/skill_installer.h"

#include <QCoreApplication>
#include <QStringList>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/bookmarks.h"
#include "platform/paths.h"

namespace brimlet {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view skillFolder = "brimlet-edit";
constexpr std::string_view skillFileName = "SKILL.md";

std::optional<std::string> readSkill(const std::optional<fs::path>& file) {
  if (!file) return std::nullopt;
  try {
    return platform::readFile(*file);
  } catch (const std::system_error&) {
    return std::nullopt;
  }
}

// The path for a shell command line, quoted so that no character in it is
// taken as shell syntax. Double quotes as long as nothing inside them would
// still be expanded, single quotes otherwise.
std::string shellQuoted(const std::string& text) {
  if (text.find_first_of("$`\\\"!\n") == std::string::npos) return "\"" + text + "\"";
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

}  // namespace

QString agentTitle(SkillInstaller::Agent agent) {
  switch (agent) {
    case SkillInstaller::Agent::claude:
      return QStringLiteral("Claude Code");
    case SkillInstaller::Agent::codex:
      return QStringLiteral("Codex");
  }
  return {};
}

std::string agentFolderName(SkillInstaller::Agent agent) {
  return "." + std::string(enumName(agent));
}

SkillInstaller::SkillInstaller(platform::UserDefaults& defaults, FolderChooser chooser,
                               std::optional<fs::path> skillFile, fs::path home, QObject* parent)
    : QObject(parent),
      defaults_(defaults),
      chooser_(std::move(chooser)),
      skillFile_(std::move(skillFile)),
      home_(std::move(home)) {
  refresh();
}

std::optional<fs::path> SkillInstaller::skillResource() {
  static const std::optional<fs::path> resource = []() -> std::optional<fs::path> {
    if (QCoreApplication::instance() == nullptr) return std::nullopt;
    const fs::path bin = QCoreApplication::applicationDirPath().toStdString();
    std::error_code ec;
    const fs::path file = fs::weakly_canonical(bin / "../share/brimlet" / skillFileName, ec);
    if (ec || !fs::is_regular_file(file, ec)) return std::nullopt;
    return file;
  }();
  return resource;
}

fs::path SkillInstaller::homeDirectory() { return platform::homeFolder(); }

QString SkillInstaller::terminalCommand() { return terminalCommand(skillResource()); }

QString SkillInstaller::terminalCommand(const std::optional<fs::path>& source) {
  const std::string path = source ? source->string() : std::string(BRIMLET_INSTALLED_SKILL);
  QStringList lines;
  for (Agent agent : allEnumCases<Agent>()) {
    const std::string folder =
        "~/" + agentFolderName(agent) + "/skills/" + std::string(skillFolder);
    lines << QString::fromStdString("mkdir -p " + folder + " && cp " + shellQuoted(path) + " " +
                                    folder + "/" + std::string(skillFileName));
  }
  return lines.join(QLatin1Char('\n'));
}

std::string SkillInstaller::bookmarkKey(Agent agent) {
  return "skillFolderBookmark." + std::string(enumName(agent));
}

std::optional<fs::path> SkillInstaller::bookmarkedFolder(Agent agent) {
  const std::optional<std::string> data = defaults_.data(bookmarkKey(agent));
  if (!data) return std::nullopt;
  const std::optional<fs::path> folder = platform::resolveBookmark(*data);
  std::error_code ec;
  if (!folder || !fs::is_directory(*folder, ec)) return std::nullopt;
  return folder;
}

std::optional<fs::path> SkillInstaller::chooseFolder(Agent agent) {
  const std::string hidden = agentFolderName(agent);
  const fs::path agentFolder = home_ / hidden;
  const fs::path proposed = agentFolder / "skills";
  std::error_code ec;
  FolderRequest request;
  request.agent = agent;
  request.startFolder = fs::is_directory(proposed, ec) ? proposed : agentFolder;
  request.message = QStringLiteral("Choose ") + agentTitle(agent) +
                    QString::fromStdString("'s skills folder (~/" + hidden + "/skills). ") +
                    QStringLiteral("Brimlet writes brimlet-edit/SKILL.md into it.");
  request.prompt = QStringLiteral("Install");
  const std::optional<fs::path> chosen = chooser_ ? chooser_(request) : std::nullopt;
  if (!chosen || chosen->empty()) return std::nullopt;
  fs::path folder = *chosen;
  if (folder.filename().empty()) folder = folder.parent_path();
  if (folder.filename() != hidden) return *chosen;
  const fs::path skills = folder / "skills";
  fs::create_directories(skills, ec);
  storeBookmark(agent, skills);
  return skills;
}

void SkillInstaller::install(Agent agent) {
  setErrorMessage(std::nullopt);
  if (!skillFile_) {
    setErrorMessage(QStringLiteral("The skill is missing from this copy of Brimlet."));
    return;
  }
  std::optional<fs::path> folder = bookmarkedFolder(agent);
  if (!folder) folder = chooseFolder(agent);
  if (!folder) return;

  const fs::path target = *folder / skillFolder;
  try {
    std::error_code ec;
    fs::create_directories(target, ec);
    if (ec) throw std::system_error(ec, "cannot create " + target.string());
    const std::string bytes = platform::readFile(*skillFile_);
    platform::writeFileAtomically(target / skillFileName, bytes);
    storeBookmark(agent, *folder);
  } catch (const std::exception& failure) {
    setErrorMessage(QStringLiteral("The skill could not be installed: ") +
                    QString::fromStdString(failure.what()));
  }
  refresh();
}

void SkillInstaller::refresh() {
  const std::optional<std::string> reference = readSkill(skillFile_);
  std::map<Agent, Status> statuses;
  for (Agent agent : allEnumCases<Agent>()) {
    Status status = Status::notInstalled;
    if (const std::optional<fs::path> folder = bookmarkedFolder(agent)) {
      if (const std::optional<std::string> installed =
              readSkill(*folder / skillFolder / skillFileName)) {
        status = reference && *reference == *installed ? Status::installed : Status::outdated;
      }
    }
    statuses[agent] = status;
  }
  setStatuses(std::move(statuses));
}

void SkillInstaller::setStatuses(std::map<Agent, Status> statuses) {
  if (statuses == statuses_) return;
  statuses_ = std::move(statuses);
  emit statusesChanged();
}

void SkillInstaller::setErrorMessage(std::optional<QString> message) {
  if (message == errorMessage_) return;
  errorMessage_ = std::move(message);
  emit errorMessageChanged();
}

void SkillInstaller::storeBookmark(Agent agent, const fs::path& folder) {
  if (const std::optional<std::string> data = platform::makeBookmark(folder)) {
    defaults_.set(bookmarkKey(agent), platform::DefaultsData{*data});
  }
}

}  // namespace brimlet
