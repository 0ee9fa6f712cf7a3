#pragma once

#include <chrono>

#include "model/json_coding.h"

namespace brimlet {

// Where the recording controller is. Two states are equal when they are the
// same case and, for countingDown and recording, their dates are equal.
struct RecordingState {
  enum class Case { countingDown, recording, idle, starting, stopping };

  Case which = Case::idle;
  // countingDown: when the countdown ends. recording: when the take started,
  // moved later by every finished pause. Unused otherwise.
  Date date{};

  static RecordingState countingDown(Date until) { return {Case::countingDown, until}; }
  static RecordingState recording(Date since) { return {Case::recording, since}; }
  static RecordingState idle() { return {Case::idle, {}}; }
  static RecordingState starting() { return {Case::starting, {}}; }
  static RecordingState stopping() { return {Case::stopping, {}}; }

  bool is(Case c) const { return which == c; }
  bool operator==(const RecordingState& other) const {
    if (which != other.which) return false;
    return (which != Case::countingDown && which != Case::recording) || date == other.date;
  }
};

}  // namespace brimlet
