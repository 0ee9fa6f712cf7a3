#include "app/single_instance.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <QEventLoop>
#include <QTimer>
#include <future>

#include "support/temp_dir.h"

namespace brimlet {
namespace {

namespace fs = std::filesystem;
using brimlet::testing::TempDir;

// Runs a later launch's start() on its own thread while this thread's event
// loop serves the primary.
SingleInstance::Role startElsewhere(const fs::path& folder, const QStringList& arguments,
                                    QStringList* received, SingleInstance& primary) {
  QEventLoop loop;
  QObject::connect(&primary, &SingleInstance::argumentsReceived, &loop,
                   [&](const QStringList& list) {
                     *received = list;
                     loop.quit();
                   });
  std::future<SingleInstance::Role> role = std::async(std::launch::async, [&] {
    SingleInstance later(folder);
    return later.start(arguments);
  });
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  loop.exec();
  return role.get();
}

TEST(SingleInstance, LaterLaunchHandsItsArgumentsToTheFirst) {
  TempDir root;
  const fs::path folder = root / "brimlet";
  SingleInstance primary(folder);
  ASSERT_EQ(primary.start({}), SingleInstance::Role::primary) << primary.failure().toStdString();

  struct stat info {};
  ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  const QStringList arguments = {QStringLiteral("brimlet://frame?bundle=~/a b.brimlet&t=1,2"),
                                 QStringLiteral("\u00E9t\u00E9 \u201Cquoted\u201D"), QString()};
  QStringList received;
  EXPECT_EQ(startElsewhere(folder, arguments, &received, primary), SingleInstance::Role::forwarded);
  EXPECT_EQ(received, arguments);
}

TEST(SingleInstance, StaleSocketOfAQuitInstanceIsTakenOver) {
  TempDir root;
  const fs::path folder = root / "brimlet";
  {
    SingleInstance first(folder);
    ASSERT_EQ(first.start({}), SingleInstance::Role::primary);
  }
  // A crashed primary leaves its socket file behind, with no one listening.
  const int leftover = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = (folder / "instance").string();
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::copy(path.begin(), path.end(), address.sun_path);
  ASSERT_EQ(::bind(leftover, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(leftover);
  ASSERT_TRUE(fs::exists(fs::symlink_status(folder / "instance")));

  SingleInstance second(folder);
  EXPECT_EQ(second.start({}), SingleInstance::Role::primary) << second.failure().toStdString();
  QStringList received;
  EXPECT_EQ(startElsewhere(folder, {QStringLiteral("x")}, &received, second),
            SingleInstance::Role::forwarded);
  EXPECT_EQ(received, QStringList{QStringLiteral("x")});
}

TEST(SingleInstance, RefusesAFolderOthersCanReach) {
  TempDir root;
  fs::create_directories(root / "open");
  fs::permissions(root / "open", fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_exec);
  fs::create_directories(root / "real");
  ::chmod((root / "real").c_str(), 0700);
  fs::create_symlink(root / "real", root / "link");
  testing::writeFile(root / "file", "");
  for (const char* name : {"open", "link", "file"}) {
    SingleInstance instance(root / name);
    EXPECT_EQ(instance.start({}), SingleInstance::Role::failed) << name;
    EXPECT_FALSE(fs::exists(root / "real" / "instance")) << name;
  }
}

TEST(SingleInstance, PeerCheckReadsTheSocketsCredentials) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  EXPECT_TRUE(SingleInstance::peerIsSameUser(pair[0]));
  ::close(pair[0]);
  ::close(pair[1]);
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  EXPECT_FALSE(SingleInstance::peerIsSameUser(pipeEnds[0]));
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
}

}  // namespace
}  // namespace brimlet
