#include "platform/filedialogs.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>

namespace pryx::platform {
namespace {
DialogAnswerer &answerer()
{
    static DialogAnswerer a;
    return a;
}

// "png" for "PNG (*.png)"; empty when the filter names no ending.
QString firstSuffix(const QString &filter)
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    return pattern.match(filter).captured(1);
}

// The file list's columns.
enum Column { Name, Size, Type, Modified };

// Qt's file model writes sizes and dates in the language of the process's
// environment; this writes them in the program's (the default QLocale and
// the installed translation).
class LocalColumns : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        auto *files = qobject_cast<QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == Modified)
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        if (index.column() == Size && !files->isDir(source))
            return sizeText(files->size(source));
        return QIdentityProxyModel::data(index, role);
    }

    static QString sizeText(qint64 bytes)
    {
        if (bytes < 1024)
            return QCoreApplication::translate("FileDialogs", "%n byte(s)", nullptr, int(bytes));
        const char *units[] = {QT_TRANSLATE_NOOP("FileDialogs", "%1 KB"), QT_TRANSLATE_NOOP("FileDialogs", "%1 MB"),
                               QT_TRANSLATE_NOOP("FileDialogs", "%1 GB")};
        double value = bytes / 1024.0;
        int unit = 0;
        while (value >= 1024 && unit < 2) {
            value /= 1024;
            ++unit;
        }
        return QCoreApplication::translate("FileDialogs", units[unit]).arg(QLocale().toString(value, 'f', 1));
    }
};

// Room for what the texts of the language need: a dialog large enough, a side
// bar as wide as its entries and columns as wide as their header and
// contents (Qt sizes them for English).
void fitToTexts(QFileDialog *dialog)
{
    auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    auto *sidebar = dialog->findChild<QAbstractItemView *>(QStringLiteral("sidebar"));
    auto *splitter = dialog->findChild<QSplitter *>(QStringLiteral("splitter"));
    if (!view || !sidebar || !splitter)
        return;   // the desktop's own dialog
    QSize size = dialog->size().expandedTo(QSize(820, 500));
    if (QScreen *screen = dialog->screen())
        size = size.boundedTo(screen->availableGeometry().size());
    dialog->resize(size);
    const int side = qMax(sidebar->sizeHintForColumn(0) + 2 * sidebar->frameWidth() + 12, 150);
    splitter->setSizes({side, qMax(size.width() - side, 300)});
    const auto fitColumns = [view] {
        for (int column : {Size, Type, Modified})
            view->resizeColumnToContents(column);
    };
    fitColumns();
    if (auto *files = dialog->findChild<QFileSystemModel *>())
        QObject::connect(files, &QFileSystemModel::directoryLoaded, view, fitColumns);
}

QString run(QFileDialog &dialog)
{
    dialog.setProxyModel(new LocalColumns(&dialog));
    // Qt's own dialog builds its widgets when it is shown.
    QTimer::singleShot(0, &dialog, [&dialog] { fitToTexts(&dialog); });
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}
} // namespace

void setDialogAnswerer(DialogAnswerer a) { answerer() = std::move(a); }

QString saveFileName(const QString &title, const QString &proposed, const QString &filter,
                     QString *selectedFilter)
{
    if (answerer())
        return answerer()(DialogKind::SaveFile, title, proposed, filter);
    QFileDialog dialog(nullptr, title, QString(), filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QFileInfo info(proposed);
    dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.fileName());
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    // The ending is added before the dialog asks whether to replace a file.
    dialog.setDefaultSuffix(firstSuffix(dialog.selectedNameFilter()));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString &chosen) { dialog.setDefaultSuffix(firstSuffix(chosen)); });
    const QString chosen = run(dialog);
    if (!chosen.isEmpty() && selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return chosen;
}

QString existingFolder(const QString &title, const QString &start)
{
    if (answerer())
        return answerer()(DialogKind::Folder, title, start, QString());
    QFileDialog dialog(nullptr, title, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return run(dialog);
}

} // namespace pryx::platform
