#include "agent/skill_installer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/temp_dir.h"

namespace brimlet {
namespace {

namespace fs = std::filesystem;
using brimlet::testing::readFile;
using brimlet::testing::TempDir;
using brimlet::testing::writeFile;
using Agent = SkillInstaller::Agent;
using Status = SkillInstaller::Status;
using Statuses = std::map<Agent, Status>;

class SkillInstallerTest : public ::testing::Test {
 protected:
  SkillInstallerTest() { writeFile(skill, "# skill v1\n"); }

  std::unique_ptr<SkillInstaller> makeInstaller(std::optional<fs::path> skillFile) {
    return std::make_unique<SkillInstaller>(
        defaults,
        [this](const SkillInstaller::FolderRequest& request) {
          requests.push_back(request);
          return chosen;
        },
        skillFile, home.path());
  }
  std::unique_ptr<SkillInstaller> makeInstaller() { return makeInstaller(skill); }

  fs::path installed(const fs::path& skills) { return skills / "brimlet-edit" / "SKILL.md"; }

  TempDir home;
  TempDir app;
  fs::path skill = app / "SKILL.md";
  platform::JsonFileDefaults defaults{app / "defaults.json"};
  std::optional<fs::path> chosen;
  std::vector<SkillInstaller::FolderRequest> requests;
};

TEST_F(SkillInstallerTest, NothingStoredReadsAsNotInstalledWithoutAsking) {
  auto installer = makeInstaller();
  EXPECT_EQ(installer->statuses(), (Statuses{{Agent::claude, Status::notInstalled},
                                             {Agent::codex, Status::notInstalled}}));
  EXPECT_TRUE(requests.empty());
  EXPECT_FALSE(installer->errorMessage());
}

TEST_F(SkillInstallerTest, ChoosingTheAgentFolderInstallsIntoItsSkillsFolder) {
  fs::create_directories(home / ".claude");
  chosen = home / ".claude";
  auto installer = makeInstaller();
  installer->install(Agent::claude);

  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].agent, Agent::claude);
  EXPECT_EQ(requests[0].startFolder, home / ".claude") << "no skills folder yet";
  EXPECT_EQ(requests[0].message,
            "Choose Claude Code's skills folder (~/.claude/skills). Brimlet writes "
            "brimlet-edit/SKILL.md into it.");
  EXPECT_EQ(requests[0].prompt, "Install");
  EXPECT_EQ(readFile(installed(home / ".claude" / "skills")), "# skill v1\n");
  EXPECT_EQ(installer->statuses(),
            (Statuses{{Agent::claude, Status::installed}, {Agent::codex, Status::notInstalled}}));
  EXPECT_TRUE(defaults.data("skillFolderBookmark.claude"));
  EXPECT_FALSE(defaults.data("skillFolderBookmark.codex"));

  // A later installer finds the folder from its bookmark without asking.
  auto later = makeInstaller();
  EXPECT_EQ(later->statuses().at(Agent::claude), Status::installed);
  later->install(Agent::claude);
  EXPECT_EQ(requests.size(), 1u);
}

TEST_F(SkillInstallerTest, AnyOtherChosenFolderIsUsedAsIs) {
  fs::create_directories(home / ".codex" / "skills");
  fs::create_directories(home / "mine");
  chosen = home / "mine";
  auto installer = makeInstaller();
  installer->install(Agent::codex);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].startFolder, home / ".codex" / "skills");
  EXPECT_THAT(requests[0].message.toStdString(), ::testing::HasSubstr("(~/.codex/skills)"));
  EXPECT_TRUE(fs::exists(installed(home / "mine")));
  EXPECT_FALSE(fs::exists(home / "mine" / "skills"));
  EXPECT_EQ(installer->statuses().at(Agent::codex), Status::installed);
}

TEST_F(SkillInstallerTest, StatusFollowsTheInstalledBytes) {
  chosen = home / ".claude";
  fs::create_directories(*chosen);
  auto installer = makeInstaller();
  installer->install(Agent::claude);
  const fs::path file = installed(home / ".claude" / "skills");

  writeFile(file, "# skill v1\n ");
  installer->refresh();
  EXPECT_EQ(installer->statuses().at(Agent::claude), Status::outdated);
  installer->install(Agent::claude);
  EXPECT_EQ(installer->statuses().at(Agent::claude), Status::installed);
  EXPECT_EQ(readFile(file), "# skill v1\n");

  fs::remove(file);
  installer->refresh();
  EXPECT_EQ(installer->statuses().at(Agent::claude), Status::notInstalled);
  EXPECT_TRUE(defaults.data("skillFolderBookmark.claude")) << "the bookmark stays";

  installer->install(Agent::claude);
  auto missingSkill = makeInstaller(std::nullopt);
  EXPECT_EQ(missingSkill->statuses().at(Agent::claude), Status::outdated);

  // A folder that is gone reads as no folder, and install asks again.
  fs::remove_all(home / ".claude");
  installer->refresh();
  EXPECT_EQ(installer->statuses().at(Agent::claude), Status::notInstalled);
  chosen.reset();
  installer->install(Agent::claude);
  EXPECT_EQ(requests.size(), 2u);
}

TEST_F(SkillInstallerTest, FailuresAndCancelling) {
  auto installer = makeInstaller();
  installer->install(Agent::claude);  // cancelled: no folder chosen
  EXPECT_EQ(requests.size(), 1u);
  EXPECT_FALSE(installer->errorMessage());
  EXPECT_EQ(installer->statuses().at(Agent::claude), Status::notInstalled);

  fs::create_directories(home / "blocked");
  writeFile(home / "blocked" / "brimlet-edit", "a file where the folder goes");
  chosen = home / "blocked";
  installer->install(Agent::claude);
  ASSERT_TRUE(installer->errorMessage());
  EXPECT_THAT(installer->errorMessage()->toStdString(),
              ::testing::StartsWith("The skill could not be installed: "));
  EXPECT_FALSE(defaults.data("skillFolderBookmark.claude"));

  auto missingSkill = makeInstaller(std::nullopt);
  missingSkill->install(Agent::codex);
  EXPECT_EQ(missingSkill->errorMessage(),
            QStringLiteral("The skill is missing from this copy of Brimlet."));
  EXPECT_EQ(requests.size(), 2u) << "no panel without a skill to install";
}

TEST(SkillTerminalCommand, TwoLinesWithTheSourceQuoted) {
  EXPECT_EQ(SkillInstaller::terminalCommand(fs::path("/usr/share/brimlet/SKILL.md")),
            "mkdir -p ~/.claude/skills/brimlet-edit && cp \"/usr/share/brimlet/SKILL.md\" "
            "~/.claude/skills/brimlet-edit/SKILL.md\n"
            "mkdir -p ~/.codex/skills/brimlet-edit && cp \"/usr/share/brimlet/SKILL.md\" "
            "~/.codex/skills/brimlet-edit/SKILL.md");
  const QString fallback = SkillInstaller::terminalCommand(std::nullopt);
  EXPECT_EQ(fallback.count(QLatin1Char('\n')), 1);
  EXPECT_TRUE(fallback.startsWith("mkdir -p ~/.claude/skills/brimlet-edit && cp \"/"));
}

// The command is meant to be pasted into a shell: whatever the source path
// holds, running it copies the file and runs nothing else.
TEST(SkillTerminalCommand, NoCharacterOfTheSourceRunsACommand) {
  TempDir home;
  for (const std::string name :
       {"plain", "it's $(touch pwned) `touch pwned` \"q\" \\ !x ; touch pwned", "a'b\"c$d"}) {
    const fs::path folder = home / name;
    fs::create_directories(folder);
    writeFile(folder / "SKILL.md", "skill " + name);
    const std::string script = (home / "install.sh").string();
    writeFile(script, SkillInstaller::terminalCommand(folder / "SKILL.md").toStdString() + "\n");
    const std::string command =
        "cd '" + home.path().string() + "' && HOME='" + home.path().string() + "' sh " + script;
    ASSERT_EQ(std::system(command.c_str()), 0) << name;
    EXPECT_EQ(readFile(home / ".claude/skills/brimlet-edit/SKILL.md"), "skill " + name);
    EXPECT_EQ(readFile(home / ".codex/skills/brimlet-edit/SKILL.md"), "skill " + name);
    EXPECT_FALSE(fs::exists(home / "pwned")) << name;
  }
}

TEST(SkillResource, ShipsBesideTheProgram) {
  const std::optional<fs::path> resource = SkillInstaller::skillResource();
  ASSERT_TRUE(resource);
  EXPECT_THAT(readFile(*resource), ::testing::HasSubstr("brimlet://frame?bundle="));
}

}  // namespace
}  // namespace brimlet
