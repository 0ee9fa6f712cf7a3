#pragma once

#include <filesystem>

namespace brimlet {

// The file an export writes while it runs: a new, uniquely named file in the
// target's folder, so that a good file already at the target survives until
// the export has succeeded. commit() renames it over the target; a target
// that is never committed is removed when the value goes away. One thread.
class ExportTarget {
 public:
  // Claims the temporary file (created empty, exclusively, mode 0644).
  // Throws std::system_error when the folder does not take it.
  explicit ExportTarget(std::filesystem::path target);
  ~ExportTarget();
  ExportTarget(const ExportTarget&) = delete;
  ExportTarget& operator=(const ExportTarget&) = delete;

  const std::filesystem::path& target() const { return target_; }
  // Where the writer writes.
  const std::filesystem::path& temporary() const { return temporary_; }

  // Replaces the target by the written file in one rename. Throws
  // std::system_error; the temporary file is then removed.
  void commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  bool committed_ = false;
};

}  // namespace brimlet
