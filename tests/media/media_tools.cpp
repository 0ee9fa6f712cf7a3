#include "media_tools.h"

#include <gtest/gtest.h>
#include <QProcess>
#include <QStringList>

namespace brimlet::testing {

namespace {

QStringList toQt(const std::vector<std::string>& arguments) {
  QStringList list;
  for (const std::string& argument : arguments) list << QString::fromStdString(argument);
  return list;
}

}  // namespace

nlohmann::json probe(const std::filesystem::path& file, const std::vector<std::string>& extra) {
  std::vector<std::string> arguments{"-v",   "error",        "-print_format",
                                     "json", "-show_format", "-show_streams"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  arguments.push_back(file.string());
  QProcess process;
  process.start("ffprobe", toQt(arguments));
  if (!process.waitForFinished(60000) || process.exitCode() != 0) {
    ADD_FAILURE() << "ffprobe failed on " << file << ": "
                  << process.readAllStandardError().toStdString();
    return nlohmann::json::object();
  }
  return nlohmann::json::parse(process.readAllStandardOutput().toStdString());
}

bool runFfmpeg(const std::vector<std::string>& arguments) {
  std::vector<std::string> all{"-v", "error", "-nostdin", "-y"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  QProcess process;
  process.start("ffmpeg", toQt(all));
  if (!process.waitForFinished(60000) || process.exitCode() != 0) {
    ADD_FAILURE() << "ffmpeg failed: " << process.readAllStandardError().toStdString();
    return false;
  }
  return true;
}

}  // namespace brimlet::testing
