/*
 * A list model of running upload jobs for views. addItem appends a job and listens to it;
 * completion, stop or failure lead to removeItem, which drops the row and frees the job, while a
 * job destroyed elsewhere just leaves the list. The two round flags record, when the list empties,
 * whether any job of that round completed.
 */
#include "network/uploadmodel.h"

#include "network/handlerupload.h"


UploadModel::UploadModel(QObject *parent) : QAbstractListModel(parent) {}

void UploadModel::addItem(HandlerUpload *job)
{
    // An empty list starts a new round, so the flags of the last one are cleared.
    if (items_.isEmpty()) {
        roundCompleted_ = false;
        roundWithoutCompletion_ = false;
    }
    beginInsertRows(QModelIndex(), items_.size(), items_.size());
    items_.append(job);
    endInsertRows();
    connect(job, &HandlerUpload::uploadProgress, this, &UploadModel::update);
    // qOverload picks the uploadComplete signal that carries the job.
    connect(job, qOverload<HandlerUpload *>(&HandlerUpload::uploadComplete), this, &UploadModel::removeItem);
    connect(job, &HandlerUpload::uploadStoped, this, &UploadModel::removeItem);
    connect(job, &HandlerUpload::uploadFailed, this, &UploadModel::removeItem);
    // A job freed by its owner (the program ending) leaves the list quietly.
    connect(job, &QObject::destroyed, this, [this](QObject *gone) {
        const int i = items_.lastIndexOf(static_cast<HandlerUpload *>(gone));
        if (i >= 0) {
            beginRemoveRows(QModelIndex(), i, i);
            items_.removeAt(i);
            endRemoveRows();
            emit countItemChanged();
        }
    });
    emit countItemChanged();
    update();
}

int UploadModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : items_.size();
}

int UploadModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant UploadModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= items_.size())
        return QVariant();
    HandlerUpload *job = items_.at(index.row());
    switch (role) {
    case DownloadRole: return job->uploadedSize();
    case TotalRole: return job->totalSize();
    case UploaderRole: return QVariant::fromValue(job);
    case ArchiveRole: return job->isArchiving();
    default: return QVariant();
    }
}

QHash<int, QByteArray> UploadModel::roleNames() const
{
    return {{DownloadRole, "download"}, {TotalRole, "total"}, {UploaderRole, "uploader"},
            {ArchiveRole, "archive"}};
}

void UploadModel::removeItem(HandlerUpload *job)
{
    beginResetModel();
    const int i = items_.lastIndexOf(job);
    if (i >= 0) {
        items_.removeAt(i);
        if (job->isCompleted())
            roundCompleted_ = true;
        // deleteLater, because the job is still emitting the signal that called here.
        job->deleteLater();
        emit countItemChanged();
        if (items_.isEmpty()) {
            // roundWithoutCompletion_ becomes true when no job of the ending round completed.
            roundWithoutCompletion_ = !roundCompleted_;
            roundCompleted_ = false;
        }
    }
    // Sent whenever the list is empty afterwards, even when job was not in it.
    if (items_.isEmpty())
        emit uploadComplete();
    endResetModel();
    update();
}

void UploadModel::update()
{
    // An empty reset makes views reread every row's sizes.
    beginResetModel();
    endResetModel();
    emit updateData();
}
