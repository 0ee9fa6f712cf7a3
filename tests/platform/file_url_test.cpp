#include "platform/file_url.h"

#include <gtest/gtest.h>

namespace brimlet::platform {
namespace {

namespace fs = std::filesystem;

// Names are bytes: one that is not UTF-8 (Latin-1 "café") must come back from its URL as it
// was, or a chosen file or folder would be a path that does not exist.
TEST(FileUrl, KeepsEveryByteOfTheName) {
  for (const fs::path& path : {fs::path("/tmp/caf\xe9 take.brimlet"),
                               fs::path("/home/me/Vid\xc3\xa9os/a%20b#c?.mp4"), fs::path("/")}) {
    const QUrl url = fileUrl(path);
    EXPECT_TRUE(url.isLocalFile()) << path;
    EXPECT_EQ(pathOfFileUrl(url), path) << url.toString().toStdString();
    EXPECT_EQ(pathOfFileUrl(QUrl(url.toString())), path) << path;
  }
  EXPECT_EQ(pathOfFileUrl(QUrl::fromLocalFile(QStringLiteral("/a/Vid\u00e9os"))),
            fs::path("/a/Vid\xc3\xa9os"));
  EXPECT_FALSE(pathOfFileUrl(QUrl("https://example.com/a")));
  EXPECT_FALSE(pathOfFileUrl(QUrl()));
}

}  // namespace
}  // namespace brimlet::platform
