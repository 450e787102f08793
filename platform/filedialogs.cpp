#include "platform/filedialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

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
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().constFirst();
}

QString existingFolder(const QString &title, const QString &start)
{
    if (answerer())
        return answerer()(DialogKind::Folder, title, start, QString());
    return QFileDialog::getExistingDirectory(nullptr, title, start, QFileDialog::ShowDirsOnly);
}

} // namespace pryx::platform
