#pragma once

// The links that agents open to drive a recording from outside:
//   brimlet://frame?bundle=<recording folder>&t=<seconds>,<seconds>...
//   brimlet://export?bundle=<recording folder>
// Any program on the desktop can send one, so everything taken from a link is
// outside input: a link acts only on a real recording folder and writes only
// inside its "agent" folder.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/recording_bundle.h"

namespace brimlet::AgentLinks {

// The failures of the link itself; what() is the message written to
// result.json.
class LinkError : public std::runtime_error {
 public:
  enum class Case { unknownCommand, missing, notARecording, tooManyTimes };

  // Unknown command “<command>”. Use frame or export.
  static LinkError unknownCommand(const std::string& command);
  // The link needs “<name>=…”.
  static LinkError missing(const std::string& name);
  // “<bundle value as written>” is not a .brimlet recording Brimlet can open.
  static LinkError notARecording(const std::string& value);
  // More stills than one link may ask for (maxFrameTimes).
  static LinkError tooManyTimes();

  Case kind() const { return kind_; }
  const std::string& text() const { return text_; }

 private:
  LinkError(Case kind, std::string text, const std::string& message);

  Case kind_;
  std::string text_;
};

// One link asks for at most this many stills.
inline constexpr std::size_t maxFrameTimes = 100;

// A query item; `value` is absent for a bare name without "=".
struct QueryItem {
  std::string name;
  std::optional<std::string> value;
  bool operator==(const QueryItem&) const = default;
};

// A link split into its parts. `command` is the host as written in the link
// (still percent-encoded, letter case kept; empty without a host); names and
// values of the items are percent-decoded, and "+" stays "+".
struct Link {
  std::string command;
  std::vector<QueryItem> items;
};

// The link in `text`, or no value when the text is no URL or its scheme is not
// exactly "brimlet" (letter case counts).
std::optional<Link> parseLink(std::string_view text);

// The value of the first item named `name`; no value when there is none or
// when the first such item is bare.
std::optional<std::string> queryValue(std::string_view name, const std::vector<QueryItem>& items);

// The times of a "frame" link, in link order with duplicates: the pieces of
// `value` between commas, blanks and tabs around them removed, each a finite
// decimal number (sign, digits, fraction, exponent; no "inf", "nan" or hex).
// Other pieces are dropped.
std::vector<double> parseTimes(std::string_view value);

// The recording folder a "bundle" value names: a leading "~" alone or "~/"
// stands for `home`; "~user" is not expanded. The result must be an absolute
// path; no value otherwise. Touches no file.
std::optional<std::filesystem::path> expandBundlePath(std::string_view value,
                                                      const std::filesystem::path& home);

// A link that names a real recording folder: an existing directory whose name
// ends in ".brimlet", both as named and after resolving links, holding a
// regular file "meta.json" (not a link). `recording` holds the resolved
// folder, which also tells two links for the same recording apart.
struct Request {
  std::string command;
  std::string bundleValue;  // as written in the link
  RecordingBundle recording;
  std::optional<std::string> times;  // the "t" value
  // A take a crash left without meta.json (isUnfinishedTake): the runner
  // has it completed before the command runs.
  bool unfinished = false;

  std::filesystem::path agentFolder() const { return recording.agentFolder(); }
  std::filesystem::path resultFile() const { return agentFolder() / "result.json"; }
};

// The request of a link, or no value when the link must be dropped without a
// result: no "bundle" value, or one that does not name a real recording
// folder (nothing may be written outside one) or an unfinished take. A dropped link puts why into
// `dropped`, when given, for the log: the "bundle" value as written (a zero
// byte shown as "%00"), then what is wrong with it ("\"/x/a.brimlet\" holds
// no meta.json, so it is not a recording").
// Reads the file system only.
std::optional<Request> makeRequest(const Link& link, const std::filesystem::path& home,
                                   std::string* dropped = nullptr);

}  // namespace brimlet::AgentLinks
