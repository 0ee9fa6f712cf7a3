#include "export/export_target.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <system_error>

namespace brimlet {

namespace {

std::string randomTag() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string tag;
  for (int i = 0; i < 8; ++i) tag.push_back(letters[generator() % (sizeof(letters) - 1)]);
  return tag;
}

}  // namespace

ExportTarget::ExportTarget(std::filesystem::path target) : target_(std::move(target)) {
  const std::filesystem::path folder = target_.parent_path().empty() ? "." : target_.parent_path();
  // A hidden name that keeps the extension, so that file managers and
  // players treat a leftover of a crash as what it is.
  const std::string stem = "." + target_.filename().string() + ".partial-";
  for (int attempt = 0;; ++attempt) {
    std::filesystem::path candidate = folder / (stem + randomTag());
    candidate += target_.extension();
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      temporary_ = std::move(candidate);
      return;
    }
    if (errno != EEXIST || attempt >= 100) {
      throw std::system_error(errno, std::generic_category(),
                              "cannot create a file beside " + target_.string());
    }
  }
}

ExportTarget::~ExportTarget() {
  if (committed_) return;
  std::error_code ignored;
  std::filesystem::remove(temporary_, ignored);
}

void ExportTarget::commit() {
  std::error_code error;
  std::filesystem::rename(temporary_, target_, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
    committed_ = true;
    throw std::system_error(error, "cannot replace " + target_.string());
  }
  committed_ = true;
}

}  // namespace brimlet
