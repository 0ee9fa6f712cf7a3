#pragma once

#include <QAbstractListModel>
#include <vector>

#include "model/recent_recording.h"

namespace brimlet {

// The shown recordings as a list model for the library's list view: one
// row per recording, identified by its folder. Main thread only.
class RecordingListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit RecordingListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  // The name for Qt::DisplayRole and the accessible text.
  QVariant data(const QModelIndex& index, int role) const override;

  // Replaces the list; a list equal to the current one changes nothing.
  void setRecordings(std::vector<RecentRecording> recordings);
  const std::vector<RecentRecording>& recordings() const { return recordings_; }
  // The recording of a valid index.
  const RecentRecording& recording(const QModelIndex& index) const;

 private:
  std::vector<RecentRecording> recordings_;
};

}  // namespace brimlet
