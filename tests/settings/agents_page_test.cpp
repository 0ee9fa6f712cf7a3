#include "settings/agents_page.h"

#include <gtest/gtest.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

#include "model/settings_fakes.h"
#include "support/temp_dir.h"

namespace brimlet {
namespace {

namespace fs = std::filesystem;
using Agent = SkillInstaller::Agent;

struct AgentsFixture {
  AgentsFixture() { testing::writeFile(skill, "the skill, version 2"); }

  std::unique_ptr<AgentsPage> makePage() {
    return std::make_unique<AgentsPage>(std::make_unique<SkillInstaller>(
        defaults,
        [this](const SkillInstaller::FolderRequest& request) -> std::optional<fs::path> {
          if (!picks) return std::nullopt;
          return dir / ("home/" + agentFolderName(request.agent));
        },
        skill, dir / "home"));
  }

  testing::TempDir dir;
  testing::SpyDefaults defaults;
  fs::path skill = dir / "SKILL.md";
  bool picks = true;
};

TEST(AgentsPage, RowsFollowTheInstallersStatuses) {
  AgentsFixture f;
  auto page = f.makePage();
  for (Agent agent : {Agent::claude, Agent::codex}) {
    EXPECT_EQ(page->statusLabel(agent)->text(), "Not installed");
    EXPECT_EQ(page->installButton(agent)->text(), "Install…");
    EXPECT_FALSE(page->installButton(agent)->isHidden());
  }
  EXPECT_TRUE(page->errorLabel()->isHidden());

  f.picks = false;
  page->installButton(Agent::claude)->click();
  EXPECT_EQ(page->statusLabel(Agent::claude)->text(), "Not installed") << "a cancelled choice";
  EXPECT_TRUE(page->errorLabel()->isHidden());

  f.picks = true;
  page->installButton(Agent::claude)->click();
  EXPECT_EQ(page->statusLabel(Agent::claude)->text(), "Installed");
  EXPECT_TRUE(page->installButton(Agent::claude)->isHidden());
  EXPECT_EQ(page->statusLabel(Agent::codex)->text(), "Not installed");

  testing::writeFile(f.skill, "the skill, version 3");
  page->installer().refresh();
  EXPECT_EQ(page->statusLabel(Agent::claude)->text(), "Older version");
  EXPECT_EQ(page->installButton(Agent::claude)->text(), "Update");
  EXPECT_FALSE(page->installButton(Agent::claude)->isHidden());
}

TEST(AgentsPage, AFailedInstallShowsTheMessageUntilTheNextAttempt) {
  AgentsFixture f;
  // A file where the skills folder would go.
  fs::create_directories(f.dir / "home/.codex");
  testing::writeFile(f.dir / "home/.codex/skills", "in the way");
  auto page = f.makePage();
  page->installButton(Agent::codex)->click();
  EXPECT_FALSE(page->errorLabel()->isHidden());
  EXPECT_TRUE(page->errorLabel()->text().startsWith("The skill could not be installed: "));
  EXPECT_EQ(page->statusLabel(Agent::codex)->text(), "Not installed");

  fs::remove(f.dir / "home/.codex/skills");
  page->installButton(Agent::codex)->click();
  EXPECT_TRUE(page->errorLabel()->isHidden());
  EXPECT_EQ(page->statusLabel(Agent::codex)->text(), "Installed");
}

TEST(AgentsPage, CopyPutsBothCommandLinesOnTheClipboard) {
  AgentsFixture f;
  auto page = f.makePage();
  QGuiApplication::clipboard()->setText("before");
  EXPECT_EQ(page->copyButton()->text(), "Copy Command");
  page->copyButton()->click();
  EXPECT_EQ(page->copyButton()->text(), "Copied");
  const QStringList lines = QGuiApplication::clipboard()->text().split('\n');
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].contains("~/.claude/skills/"));
  EXPECT_TRUE(lines[1].contains("~/.codex/skills/"));
  EXPECT_EQ(f.makePage()->copyButton()->text(), "Copy Command") << "a new page starts over";
}

}  // namespace
}  // namespace brimlet
