#include "export/export_target.h"

#include <system_error>

#include "platform/unique_file.h"

namespace brimlet {

ExportTarget::ExportTarget(std::filesystem::path target) : target_(std::move(target)) {
  // A hidden name that keeps the extension, so that file managers and
  // players treat a leftover of a crash as what it is. The writer opens it
  // again by its name.
  temporary_ = platform::createFileBeside(target_, "partial", target_.extension().string()).path;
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
