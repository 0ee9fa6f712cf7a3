#include "platform/file_url.h"

#include <QByteArray>

namespace brimlet::platform {

QUrl fileUrl(const std::filesystem::path& path) {
  const QByteArray bytes(path.c_str(), static_cast<qsizetype>(path.native().size()));
  // The bytes' own encoding: QUrl::toPercentEncoding would take them as a
  // QString first, losing every byte that is not UTF-8.
  return QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"), QUrl::StrictMode);
}

std::optional<std::filesystem::path> pathOfFileUrl(const QUrl& url) {
  if (!url.isLocalFile()) return std::nullopt;
  // Fully encoded, the path holds only ASCII; the percent-decoding gives its
  // bytes back as they were, whatever they are.
  const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  if (bytes.isEmpty()) return std::nullopt;
  return std::filesystem::path(bytes.toStdString());
}

}  // namespace brimlet::platform
