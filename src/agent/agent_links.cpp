#include "agent/agent_links.h"

#include <QByteArray>
#include <QUrl>
#include <charconv>
#include <cmath>
#include <system_error>
#include "model/take_journal.h"

namespace brimlet::AgentLinks {

namespace {

constexpr std::string_view leftQuote = "\u201C";
constexpr std::string_view rightQuote = "\u201D";

std::string inQuotes(std::string_view text) {
  return std::string(leftQuote) + std::string(text) + std::string(rightQuote);
}

std::string percentDecoded(std::string_view text) {
  const QByteArray encoded(text.data(), static_cast<qsizetype>(text.size()));
  return QByteArray::fromPercentEncoding(encoded).toStdString();
}

// The host as written: the authority after "//" without user information and
// port. QUrl cannot give it, because it lowers the letter case of hosts and
// decodes them.
std::string hostAsWritten(std::string_view afterScheme) {
  if (!afterScheme.starts_with("//")) return {};
  std::string_view authority = afterScheme.substr(2);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    authority = authority.substr(at + 1);
  }
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    return std::string(authority.substr(0, close == std::string_view::npos ? close : close + 1));
  }
  return std::string(authority.substr(0, authority.find(':')));
}

bool isDecimalNumber(std::string_view text) {
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - start;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == text.size();
}

std::optional<double> parseTime(std::string_view piece) {
  const auto first = piece.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  piece = piece.substr(first, piece.find_last_not_of(" \t") - first + 1);
  if (!isDecimalNumber(piece)) return std::nullopt;
  // from_chars takes no leading "+"; the sign was checked above.
  if (piece.front() == '+') piece.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  if (error != std::errc() || end != piece.data() + piece.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

bool isDirectoryNamedAsRecording(const std::filesystem::path& path) {
  std::error_code ec;
  return path.extension() == RecordingBundle::folderExtension &&
         std::filesystem::is_directory(path, ec);
}

}  // namespace

LinkError::LinkError(Case kind, std::string text, const std::string& message)
    : std::runtime_error(message), kind_(kind), text_(std::move(text)) {}

LinkError LinkError::unknownCommand(const std::string& command) {
  return LinkError(Case::unknownCommand, command,
                   "Unknown command " + inQuotes(command) + ". Use frame or export.");
}

LinkError LinkError::missing(const std::string& name) {
  return LinkError(Case::missing, name, "The link needs " + inQuotes(name + "=\u2026") + ".");
}

LinkError LinkError::notARecording(const std::string& value) {
  return LinkError(Case::notARecording, value,
                   inQuotes(value) + " is not a .brimlet recording Brimlet can open.");
}

LinkError LinkError::tooManyTimes() {
  return LinkError(Case::tooManyTimes, {},
                   "The link asks for more than " + std::to_string(maxFrameTimes) +
                       " frames; ask for at most " + std::to_string(maxFrameTimes) + ".");
}

std::optional<Link> parseLink(std::string_view text) {
  const QUrl url(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  if (!url.isValid()) return std::nullopt;
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || text.substr(0, colon) != "brimlet") return std::nullopt;
  if (url.scheme() != QStringLiteral("brimlet")) return std::nullopt;

  Link link;
  link.command = hostAsWritten(text.substr(colon + 1));
  if (!url.hasQuery()) return link;
  const std::string query = url.query(QUrl::FullyEncoded).toStdString();
  std::string_view rest = query;
  while (true) {
    const auto amp = rest.find('&');
    const std::string_view item = rest.substr(0, amp);
    if (!item.empty()) {
      const auto equals = item.find('=');
      QueryItem decoded{percentDecoded(item.substr(0, equals)), std::nullopt};
      if (equals != std::string_view::npos) decoded.value = percentDecoded(item.substr(equals + 1));
      link.items.push_back(std::move(decoded));
    }
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return link;
}

std::optional<std::string> queryValue(std::string_view name, const std::vector<QueryItem>& items) {
  for (const QueryItem& item : items) {
    if (item.name == name) return item.value;
  }
  return std::nullopt;
}

std::vector<double> parseTimes(std::string_view value) {
  std::vector<double> times;
  while (true) {
    const auto comma = value.find(',');
    if (auto time = parseTime(value.substr(0, comma))) times.push_back(*time);
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return times;
}

std::optional<std::filesystem::path> expandBundlePath(std::string_view value,
                                                      const std::filesystem::path& home) {
  std::filesystem::path path;
  if (value == "~") {
    path = home;
  } else if (value.starts_with("~/")) {
    path = home / std::filesystem::path(std::string(value.substr(2)));
  } else {
    path = std::filesystem::path(std::string(value));
  }
  if (!path.is_absolute() || path.string().find('\0') != std::string::npos) return std::nullopt;
  return path;
}

std::optional<Request> makeRequest(const Link& link, const std::filesystem::path& home,
                                   std::string* dropped) {
  const auto drop = [dropped](std::string why) -> std::optional<Request> {
    if (dropped != nullptr) *dropped = std::move(why);
    return std::nullopt;
  };
  const std::optional<std::string> bundle = queryValue("bundle", link.items);
  if (!bundle) return drop("the link names no recording (no \"bundle=\")");
  // The path as the link gave it, so that the sender finds what it wrote.
  std::string given = *bundle;
  for (std::size_t zero = given.find('\0'); zero != std::string::npos; zero = given.find('\0')) {
    given.replace(zero, 1, "%00");
  }
  given = "\"" + given + "\"";
  if (bundle->find('\0') != std::string::npos) {
    return drop(given + " holds a zero byte (%00), which no path may hold");
  }
  const std::optional<std::filesystem::path> named = expandBundlePath(*bundle, home);
  if (!named) return drop(given + " is not an absolute path");
  // "/a/x.brimlet/" names x.brimlet too.
  std::filesystem::path lexical = named->lexically_normal();
  if (lexical.filename().empty()) lexical = lexical.parent_path();
  if (!isDirectoryNamedAsRecording(lexical)) {
    return drop(given + " is not a recording folder (a folder named *.brimlet)");
  }
  std::error_code ec;
  const std::filesystem::path recording = std::filesystem::canonical(*named, ec);
  if (ec) return drop(given + " cannot be followed to a folder: " + ec.message());
  if (!isDirectoryNamedAsRecording(recording)) {
    return drop(given + " leads to " + recording.string() + ", which is not a recording folder");
  }
  const auto meta = std::filesystem::symlink_status(recording / "meta.json", ec);
  const bool unfinished =
      !ec && !std::filesystem::is_regular_file(meta) && isUnfinishedTake(recording);
  if (!unfinished && (ec || !std::filesystem::is_regular_file(meta))) {
    return drop(given + " holds no meta.json, so it is not a recording");
  }
  return Request{link.command, *bundle, RecordingBundle{recording}, queryValue("t", link.items),
                 unfinished};
}

}  // namespace brimlet::AgentLinks
