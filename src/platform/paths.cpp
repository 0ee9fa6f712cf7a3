#include "platform/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace brimlet::platform {

namespace {

std::filesystem::path location(QStandardPaths::StandardLocation kind) {
  return std::filesystem::path(
      QFile::encodeName(QStandardPaths::writableLocation(kind)).toStdString());
}

[[noreturn]] void throwErrno(const std::string& what, const std::filesystem::path& path) {
  throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

bool isPrivateFolder(const struct stat& info) {
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 07777) == 0700;
}

}  // namespace

std::filesystem::path homeFolder() {
  if (const passwd* entry = ::getpwuid(::getuid());
      entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] != '\0') {
    return std::filesystem::path(entry->pw_dir);
  }
  return std::filesystem::path(QFile::encodeName(QDir::homePath()).toStdString());
}

std::filesystem::path configFolder() {
  return location(QStandardPaths::GenericConfigLocation) / "Brimlet";
}

std::filesystem::path defaultsFile() { return configFolder() / "defaults.json"; }

std::filesystem::path moviesFolder() {
  const std::filesystem::path movies = location(QStandardPaths::MoviesLocation);
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(movies, error);
  return error ? movies : resolved;
}

std::filesystem::path defaultRecordingsFolder() { return moviesFolder() / "Brimlet"; }

std::filesystem::path applicationDataFolder() {
  return location(QStandardPaths::GenericDataLocation) / "Brimlet";
}

std::filesystem::path presetsFolder() { return applicationDataFolder() / "Presets"; }

std::filesystem::path autostartFolder() {
  return location(QStandardPaths::GenericConfigLocation) / "autostart";
}

std::filesystem::path privateFolderIn(const std::filesystem::path& parent,
                                      const std::string& name) {
  const std::filesystem::path folder = parent / name;
  // A few rounds, because another process of this user may create or remove
  // the entry between our calls.
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (::mkdir(folder.c_str(), 0700) == 0) {
      // The umask may have taken bits away; the mode must be exactly 0700.
      if (::chmod(folder.c_str(), 0700) != 0) throwErrno("cannot set the mode of", folder);
      return folder;
    }
    if (errno != EEXIST) throwErrno("cannot create", folder);
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
      if (errno == ENOENT) continue;
      throwErrno("cannot inspect", folder);
    }
    if (isPrivateFolder(info)) return folder;
    if (info.st_uid == ::geteuid()) {
      // Ours but not private (a link, a file, or open to others, who may have
      // put things in it): nothing in it can be trusted.
      std::error_code error;
      std::filesystem::remove_all(folder, error);
      if (error) throw std::system_error(error, "cannot remove " + folder.string());
      continue;
    }
    // Someone else holds the name; take a fresh one that nobody can predict.
    std::string pattern = (parent / (name + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throwErrno("cannot create a folder in", parent);
    return pattern;
  }
  errno = EEXIST;
  throwErrno("cannot create", folder);
}

std::filesystem::path privateTemporaryFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return privateFolderIn(runtime, "brimlet");
  return privateFolderIn(std::filesystem::temp_directory_path(),
                         "brimlet-" + std::to_string(::geteuid()));
}

}  // namespace brimlet::platform
