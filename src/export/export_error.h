#pragma once

#include <stdexcept>
#include <string>

namespace brimlet {

// The error of the export code: the frame readers, the export audio, the
// writers and the export run raise it. what() is the description shown to
// the user; text() the short lower-case phrase carried by cannotStart and
// failed (empty for noVideoTrack and stopped). stopped: the export was asked
// to stop (the program quits) and left no file.
class ExportError : public std::runtime_error {
 public:
  enum class Kind { cannotStart, failed, noVideoTrack, stopped };

  static ExportError cannotStart(std::string text);
  static ExportError failed(std::string text);
  static ExportError noVideoTrack();
  static ExportError stopped();

  Kind kind() const { return kind_; }
  const std::string& text() const { return text_; }

 private:
  ExportError(Kind kind, std::string text);

  Kind kind_;
  std::string text_;
};

}  // namespace brimlet
