#include "platform/trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <system_error>

#include "platform/file_descriptor.h"
#include "platform/paths.h"

namespace brimlet::platform {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

// The Trash folder of the user's data folder.
fs::path homeTrash() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && fs::path(data).is_absolute()) return fs::path(data) / "Trash";
  return homeFolder() / ".local" / "share" / "Trash";
}

std::optional<dev_t> deviceOf(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  return info.st_dev;
}

// The top folder of the file system that holds `path`: its last ancestor on
// the same device.
fs::path mountTop(const fs::path& path, dev_t device) {
  fs::path top = path;
  while (top.has_relative_path()) {
    const fs::path parent = top.parent_path();
    if (deviceOf(parent) != device) break;
    top = parent;
  }
  return top;
}

// A folder only this user may use: made with mode 0700 when missing; an
// existing entry must be a real folder of this user.
bool makeOwnFolder(const fs::path& folder) {
  if (::mkdir(folder.c_str(), 0700) == 0) return true;
  if (errno != EEXIST) return false;
  struct stat info {};
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}

struct TrashFolder {
  fs::path root;
  // Where the info file's Path is counted from; empty for absolute paths.
  fs::path top;
};

// The Trash of the file system whose top folder is `top`, made when
// missing; none when neither form is usable.
std::optional<TrashFolder> mountTrash(const fs::path& top) {
  const std::string uid = std::to_string(::getuid());
  // The administrator's shared Trash counts only as a real folder with the
  // sticky bit, so that no other user can have planted it.
  struct stat shared {};
  const fs::path sharedTrash = top / ".Trash";
  if (::lstat(sharedTrash.c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) &&
      (shared.st_mode & S_ISVTX) != 0 && makeOwnFolder(sharedTrash / uid)) {
    return TrashFolder{sharedTrash / uid, top};
  }
  const fs::path own = top / (".Trash-" + uid);
  if (makeOwnFolder(own)) return TrashFolder{own, top};
  return std::nullopt;
}

// A path as the info file writes it: every byte but the unreserved ones and
// "/" percent-encoded, so that any name, UTF-8 or not, survives.
std::string encodedPath(const std::string& bytes) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~' ||
        byte == '/') {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(hex[byte >> 4]);
      out.push_back(hex[byte & 15]);
    }
  }
  return out;
}

std::string localDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

void writeAll(int file, const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(file, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail(errno, "cannot write to the Trash");
    written += static_cast<std::size_t>(n);
  }
}

}  // namespace

void moveToTrash(const fs::path& given) {
  std::error_code ec;
  const fs::path item = fs::absolute(given, ec).lexically_normal();
  if (ec) throw std::system_error(ec);
  const std::optional<dev_t> device = deviceOf(item);
  if (!device) throw std::system_error(errno, std::generic_category());

  TrashFolder trash{homeTrash(), {}};
  fs::create_directories(trash.root, ec);
  if (deviceOf(trash.root) != device) {
    std::optional<TrashFolder> onItsDisk = mountTrash(mountTop(item, *device));
    if (!onItsDisk) {
      fail(EXDEV,
           "its disk has no Trash for this user, and the home folder's Trash is on "
           "another disk");
    }
    trash = *onItsDisk;
  }
  const fs::path files = trash.root / "files";
  const fs::path info = trash.root / "info";
  for (const fs::path& folder : {trash.root, files, info}) {
    if (!makeOwnFolder(folder)) fail(errno ? errno : EACCES, "cannot use " + folder.string());
  }

  const std::string path =
      trash.top.empty() ? item.string() : item.lexically_relative(trash.top).string();
  const std::string contents =
      "[Trash Info]\nPath=" + encodedPath(path) + "\nDeletionDate=" + localDateTime() + "\n";
  // The info file claims the name: whoever makes it first owns the entry.
  const std::string stem = item.stem().string();
  const std::string extension = item.extension().string();
  for (int copy = 1;; ++copy) {
    const std::string name =
        copy == 1 ? item.filename().string() : stem + " " + std::to_string(copy) + extension;
    const fs::path infoFile = info / (name + ".trashinfo");
    FileDescriptor claimed(::open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!claimed) {
      if (errno == EEXIST && copy < 10000) continue;
      fail(errno, "cannot write to the Trash");
    }
    try {
      writeAll(claimed.get(), contents);
    } catch (...) {
      ::unlink(infoFile.c_str());
      throw;
    }
    claimed.close();
    const fs::path target = files / name;
    if (::renameat2(AT_FDCWD, item.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
      return;
    }
    int error = errno;
    // A file system that cannot rename without replacing: look first.
    if (error == EINVAL) {
      if (deviceOf(target)) {
        error = EEXIST;
      } else if (::rename(item.c_str(), target.c_str()) == 0) {
        return;
      } else {
        error = errno;
      }
    }
    ::unlink(infoFile.c_str());
    // A leftover without its info file keeps its name.
    if (error == EEXIST && copy < 10000) continue;
    fail(error, "cannot move it into the Trash");
  }
}

}  // namespace brimlet::platform
