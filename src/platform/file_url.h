#pragma once

// File URLs by the bytes of their names. Linux names are bytes, not text: a
// name that is not UTF-8 (an old archive's, a camera's) cannot pass through a
// QString and come back the same, but a URL keeps it percent-encoded.

#include <QUrl>
#include <filesystem>
#include <optional>

namespace brimlet::platform {

// The "file://" URL of an absolute path, every byte of it kept.
QUrl fileUrl(const std::filesystem::path& path);

// The path a local file URL names, by its bytes (a percent-encoded byte that
// is not UTF-8 comes back as it was); no value for a URL of another kind.
std::optional<std::filesystem::path> pathOfFileUrl(const QUrl& url);

}  // namespace brimlet::platform
