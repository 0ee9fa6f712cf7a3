#include "platform/unique_file.h"

#include <fcntl.h>

#include <cerrno>
#include <random>
#include <string>
#include <system_error>

namespace brimlet::platform {

namespace {

std::string randomTag() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string tag;
  for (int i = 0; i < 8; ++i) tag.push_back(letters[generator() % (sizeof(letters) - 1)]);
  return tag;
}

}  // namespace

UniqueFile createFileBeside(const std::filesystem::path& target, std::string_view tag,
                            std::string_view extension, mode_t mode) {
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  const std::string stem = "." + target.filename().string() + "." + std::string(tag) + "-";
  for (int attempt = 0;; ++attempt) {
    std::filesystem::path candidate = folder / (stem + randomTag() + std::string(extension));
    FileDescriptor file(::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (file) return UniqueFile{std::move(candidate), std::move(file)};
    if (errno != EEXIST || attempt >= 100) {
      throw std::system_error(errno, std::generic_category(),
                              "cannot create a file beside " + target.string());
    }
  }
}

}  // namespace brimlet::platform
