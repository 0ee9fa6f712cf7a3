#include "library/recording_list_model.h"

namespace brimlet {

RecordingListModel::RecordingListModel(QObject* parent) : QAbstractListModel(parent) {}

int RecordingListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(recordings_.size());
}

QVariant RecordingListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
    return QString::fromStdString(recordings_[static_cast<std::size_t>(index.row())].name);
  }
  return {};
}

void RecordingListModel::setRecordings(std::vector<RecentRecording> recordings) {
  if (recordings == recordings_) return;
  beginResetModel();
  recordings_ = std::move(recordings);
  endResetModel();
}

const RecentRecording& RecordingListModel::recording(const QModelIndex& index) const {
  return recordings_.at(static_cast<std::size_t>(index.row()));
}

}  // namespace brimlet
