/*
 * Checks a version feed, downloads a newer build as a zip, verifies its MD5 and unpacks it into
 * the update folder, where it is handed over at the next start, or at once when the update is
 * critical. Each check is a VersionStep appended to queue_ and run by runHead; checkUpdate or a
 * failed version reply pops it. One access manager serves both kinds of request, told apart by a
 * request attribute and by comparing the reply with download_. The download streams through
 * downloadData into archivePath() under a size limit, then finishDownload and installArchive
 * follow. extract stages the archive in a sibling temporary folder, refusing entries and links
 * that leave it and any total above maxBytes, then renames the result into place.
 */
#include "network/updater.h"
#include "network/networklog.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUrl>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include "core/base/paths.h"
#include "core/base/servicehosts.h"
#include "core/base/setting.h"
#include "network/networkaccessmanager.h"
#include "network/networkreadreply.h"
#include "network/quietreply.h"
#include "network/uploadservices.h"

namespace {

// 10800000 ms is three hours; the timer is single-shot and startUpdate does not restart it, so
// startChecks gives one recheck.
const int kRecheckMs = 10800000;
// Qt resource path of the updater program's archive, which startCriticalUpdate copies out and
// unpacks.
const char *const kUpdaterResource = ":/zip/bin/pryxUpdater.zip";
// Marks a request as the version request or as a download.
const QNetworkRequest::Attribute kKindAttribute = QNetworkRequest::User;
// Stored under kKindAttribute; networkManagerFinished reads VersionReply back to recognise the
// feed reply.
enum ReplyKind { VersionReply = 1, DownloadReply = 2 };

// Parts of a dotted version; empty when the text is not numbers and dots.
QList<qulonglong> versionParts(const QString &text)
{
    // Each part must start with a digit and parse as unsigned: "1.2.3" gives {1,2,3}, while
    // "1..2", "v1.2" or "1.2-beta" give an empty list, which isNewerVersion treats as not newer.
    QList<qulonglong> parts;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return parts;
    for (const QString &part : trimmed.split(QLatin1Char('.'))) {
        bool ok = false;
        const qulonglong value = part.toULongLong(&ok);
        if (!ok || part.isEmpty() || !part.at(0).isDigit())
            return {};
        parts.append(value);
    }
    return parts;
}

// An entry name made relative and clean, or empty when it would leave the
// destination (absolute, drive letter, "..").
QString confinedName(QString name)
{
    // Backslashes count as separators, so a name made on Windows such as "a\..\b" is caught by the
    // ".." test below. Empty parts and "." are dropped: "./bin//tool" becomes "bin/tool", while
    // "/etc/x" and "C:x" give empty.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QChar(0)))
        return QString();
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter())
        return QString();
    QStringList parts;
    for (const QString &part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return QString();
        if (part != QLatin1String("."))
            parts.append(part);
    }
    return parts.join(QLatin1Char('/'));
}

bool isInside(const QString &path, const QString &root)
{
    // The slash keeps a sibling such as "/data/update2" from counting as inside "/data/update".
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

// True when some folder on the way from root to relative already is a link:
// nothing is written through a link.
bool passesLink(const QString &root, const QString &relative)
{
    // Only the folders before the last part are tested: for "a/b/c" that is root/a and root/a/b.
    // The last part is removed by removeEntry before writing, so a link there is replaced, not
    // followed.
    const QStringList parts = relative.split(QLatin1Char('/'));
    QString path = root;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        path += QLatin1Char('/') + parts.at(i);
        if (QFileInfo(path).isSymLink())
            return true;
    }
    return false;
}

bool removeEntry(const QString &path)
{
    // A link to a folder is removed as a link and never recursed into; a path that does not exist
    // counts as success.
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return removeDir(path);
    if (info.exists() || info.isSymLink())
        return QFile::remove(path);
    return true;
}

// The sum of the sizes the archive's entries declare, or -1 when the
// directory cannot be read.
qint64 declaredSize(QuaZip &zip, qint64 stopAbove)
{
    // Each entry adds at most stopAbove + 1, so a huge declared size cannot overflow total, and
    // the walk stops once total exceeds stopAbove: with stopAbove 100 and entries of 60 and 50 it
    // returns 110. An error left by the last move gives -1.
    qint64 total = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return -1;
        total += qint64(qMin<quint64>(info.uncompressedSize, quint64(stopAbove) + 1));
        if (total > stopAbove)
            return total;
    }
    return zip.getZipError() == UNZ_OK ? total : -1;
}

// What unpacking has done so far: the bytes written and the links made,
// which are checked once every entry is out.
struct Unpacking {
    // Canonical path of the staging folder; every entry and link target is checked against it.
    QString root;
    qint64 maxBytes = 0;
    // Bytes really decompressed over all file entries so far, compared with maxBytes while
    // copying.
    qint64 written = 0;
    // Every link made; they are checked by linksStayInside only after all entries exist, since a
    // link may point at an entry written later.
    QList<QString> links;
};

// The path beneath root an entry unpacks to. False when the entry is
// refused; true with an empty path for a "./" entry, which makes nothing.
bool entryPath(const QuaZipFileInfo64 &info, const QString &root, QString *path)
{
    // A name made only of dots and slashes with no "..", such as "./" or ".", is accepted and
    // makes nothing; any other name that confinedName rejects refuses the whole archive.
    path->clear();
    const QString name = confinedName(info.name);
    if (name.isEmpty()) {
        if (!info.name.isEmpty()
            && QString(info.name).remove(QLatin1Char('.')).remove(QLatin1Char('/')).isEmpty()
            && !info.name.contains(QLatin1String("..")))
            return true;
        qCWarning(pryx::lcNetwork) << Q_FUNC_INFO << "entry leaves the folder, archive refused:" << info.name;
        return false;
    }
    if (passesLink(root, name)) {
        qCWarning(pryx::lcNetwork) << Q_FUNC_INFO << "entry passes through a link, archive refused:" << info.name;
        return false;
    }
    *path = root + QLatin1Char('/') + name;
    return true;
}

// A link entry (its data is the target), kept only when it stays beneath root.
bool unpackLink(QuaZipFile &file, const QuaZipFileInfo64 &info, const QString &path, Unpacking &u)
{
    // The target is resolved against the link's own folder: link root/a/l with target "../b"
    // resolves to root/b and is kept, while "../../x" leaves root and is refused. Chains of links
    // are checked later by linksStayInside.
    const QString target = QString::fromUtf8(file.readAll());
    file.close();
    if (file.getZipError() != UNZ_OK) {
        qCWarning(pryx::lcNetwork, "testRead(): file.close(): %d", file.getZipError());
        return false;
    }
    const QString resolved = QDir::cleanPath(QFileInfo(path).absolutePath()
                                             + QLatin1Char('/') + target);
    if (target.isEmpty() || QDir::isAbsolutePath(target) || !isInside(resolved, u.root)) {
        qCWarning(pryx::lcNetwork) << Q_FUNC_INFO << "link leads out of the folder, archive refused:"
                                   << info.name << "->" << target;
        return false;
    }
    if (!QFile::link(target, path)) {
        qCWarning(pryx::lcNetwork) << Q_FUNC_INFO << "cannot make link" << path;
        return false;
    }
    u.links.append(path);
    return true;
}

// The entry's permissions; an archive made on Windows has no Unix
// attributes and gives rw-r--r--.
bool applyPermissions(const QuaZipFileInfo64 &info, const QString &path)
{
    // When the entry carries no owner bit at all, read for group and others is used, so nothing
    // from such an archive is executable. Owner read and write are always added, and an execute
    // bit on either owner flag is set on both.
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                     | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    QFile::Permissions permissions = info.getPermissions();
    if (!(permissions & owner))
        permissions = QFile::ReadGroup | QFile::ReadOther;
    permissions |= QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    if (permissions & (QFile::ExeOwner | QFile::ExeUser))
        permissions |= QFile::ExeOwner | QFile::ExeUser;
    if (!QFile::setPermissions(path, permissions)) {
        qCWarning(pryx::lcNetwork) << Q_FUNC_INFO << "cannot set permissions of" << path;
        return false;
    }
    return true;
}

// Copies a file entry to path, counting its bytes against the limit.
bool unpackFile(QuaZipFile &file, const QuaZipFileInfo64 &info, const QString &path, Unpacking &u)
{
    // The limit counts bytes really decompressed rather than declared sizes, so an entry whose
    // header understates its size still stops at maxBytes for the whole archive. A refused file
    // stays behind until the staging folder in extract is removed.
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(pryx::lcNetwork) << Q_FUNC_INFO << "cannot write" << path << out.errorString();
        return false;
    }
    char buffer[65536];
    qint64 n = 0;
    while ((n = file.read(buffer, sizeof buffer)) > 0) {
        u.written += n;
        if (u.written > u.maxBytes) {
            qCWarning(pryx::lcNetwork) << Q_FUNC_INFO << "archive unpacks to more than" << u.maxBytes
                                       << "bytes, refused";
            return false;
        }
        if (out.write(buffer, n) != n) {
            qCWarning(pryx::lcNetwork) << Q_FUNC_INFO << "write failed" << path << out.errorString();
            return false;
        }
    }
    if (n < 0 || file.getZipError() != UNZ_OK) {
        qCWarning(pryx::lcNetwork, "testRead(): file.getFileName(): %d", file.getZipError());
        return false;
    }
    if (!out.flush()) {
        qCWarning(pryx::lcNetwork) << Q_FUNC_INFO << "write failed" << path << out.errorString();
        return false;
    }
    out.close();
    // A read that returns 0 before the entry's end counts as a failure.
    if (!file.atEnd()) {
        qCWarning(pryx::lcNetwork, "testRead(): read all but not EOF");
        return false;
    }
    file.close();   // also checks the CRC
    if (file.getZipError() != UNZ_OK) {
        qCWarning(pryx::lcNetwork, "testRead(): file.close(): %d", file.getZipError());
        return false;
    }
    return applyPermissions(info, path);
}

// Writes the archive's current entry: a folder, a link or a file.
bool unpackEntry(QuaZip &zip, const QuaZipFileInfo64 &info, Unpacking &u)
{
    QString path;
    if (!entryPath(info, u.root, &path))
        return false;
    if (path.isEmpty())
        return true;   // "./": nothing to make
    // A name ending in a separator is a folder entry; no permissions are applied to it.
    if (info.name.endsWith(QLatin1Char('/')) || info.name.endsWith(QLatin1Char('\\'))) {
        if (!QDir().mkpath(path)) {
            qCWarning(pryx::lcNetwork) << Q_FUNC_INFO << "cannot make folder" << path;
            return false;
        }
        return true;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        qCWarning(pryx::lcNetwork) << Q_FUNC_INFO << "cannot make folder for" << path;
        return false;
    }
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(pryx::lcNetwork, "testRead(): file.open(): %d", file.getZipError());
        return false;
    }
    removeEntry(path);   // a later entry of the same name wins
    if (info.isSymbolicLink())
        return unpackLink(file, info, path, u);
    return unpackFile(file, info, path, u);
}

// A chain of links may still end outside; dangling links are refused too.
bool linksStayInside(const Unpacking &u)
{
    // canonicalFilePath follows the whole chain and is empty when the final target does not exist,
    // so dangling links are refused; root is resolved the same way so that both sides of isInside
    // compare in one form.
    const QString canonicalRoot = QFileInfo(u.root).canonicalFilePath();
    for (const QString &link : u.links) {
        const QString target = QFileInfo(link).canonicalFilePath();
        if (target.isEmpty() || !isInside(target, canonicalRoot)) {
            qCWarning(pryx::lcNetwork) << Q_FUNC_INFO << "link leads out of the folder, archive refused:" << link;
            return false;
        }
    }
    return true;
}

// Writes every entry of the open archive beneath root, at most maxBytes in all.
bool unpackInto(QuaZip &zip, const QString &root, qint64 maxBytes)
{
    Unpacking u;
    u.root = root;
    u.maxBytes = maxBytes;
    // The first failing entry stops the walk and refuses the archive; nothing is undone here,
    // because everything written so far is in extract's staging folder.
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) {
            qCWarning(pryx::lcNetwork, "testRead(): getCurrentFileInfo(): %d", zip.getZipError());
            return false;
        }
        if (!unpackEntry(zip, info, u))
            return false;
    }
    if (zip.getZipError() != UNZ_OK) {
        qCWarning(pryx::lcNetwork, "testRead(): getCurrentFileInfo(): %d", zip.getZipError());
        return false;
    }
    return linksStayInside(u);
}

} // namespace

bool extract(const QString &archivePath, const QString &folder, qint64 maxBytes)
{
    // The parent is made first because the staging folder lives beside the destination.
    const QString destination = QDir::cleanPath(QDir(folder).absolutePath());
    const QString parent = QFileInfo(destination).absolutePath();
    if (!QDir().mkpath(parent)) {
        qCWarning(pryx::lcNetwork) << Q_FUNC_INFO << "cannot make" << parent;
        return false;
    }

    QuaZip zip(archivePath);
    zip.setFileNameCodec("IBM866");
    if (!zip.open(QuaZip::mdUnzip)) {
        qCWarning(pryx::lcNetwork, "testRead(): zip.open(): %d", zip.getZipError());
        return false;
    }
    // What the directory declares is checked before anything is written;
    // the bytes really unpacked are counted as well.
    const qint64 declared = declaredSize(zip, maxBytes);
    if (declared < 0 || declared > maxBytes) {
        if (declared < 0)
            qCWarning(pryx::lcNetwork, "testRead(): getCurrentFileInfo(): %d", zip.getZipError());
        else
            qCWarning(pryx::lcNetwork) << Q_FUNC_INFO << "archive would unpack to more than" << maxBytes
                                       << "bytes, refused";
        zip.close();
        return false;
    }
    // Staged on the same file system, so that moving into place is a rename.
    QTemporaryDir staging(parent + QLatin1Char('/') + QFileInfo(destination).fileName()
                          + QLatin1String(".part-XXXXXX"));
    if (!staging.isValid()) {
        qCWarning(pryx::lcNetwork) << Q_FUNC_INFO << "cannot make a staging folder in" << parent;
        zip.close();
        return false;
    }
    // Canonical, so that isInside and linksStayInside compare resolved paths.
    const QString root = QFileInfo(staging.path()).canonicalFilePath();
    const bool ok = unpackInto(zip, root, maxBytes);
    zip.close();
    if (!ok)
        return false;

    // A destination that does not exist (and is not a dangling link) takes the whole staging
    // folder in one rename; auto-removal is then turned off because that folder is now the
    // destination.
    if (!QFileInfo::exists(destination) && !QFileInfo(destination).isSymLink()) {
        if (QDir().rename(root, destination)) {
            staging.setAutoRemove(false);
            return true;
        }
        qCWarning(pryx::lcNetwork) << Q_FUNC_INFO << "cannot move into" << destination;
        return false;
    }
    // Otherwise the destination must be a real folder: each staged top-level entry replaces the
    // entry of the same name, and other entries already there stay. A failure midway leaves the
    // entries moved so far in place.
    if (!QFileInfo(destination).isDir() || QFileInfo(destination).isSymLink()) {
        qCWarning(pryx::lcNetwork) << Q_FUNC_INFO << "not a folder:" << destination;
        return false;
    }
    const QStringList entries = QDir(root).entryList(
        QDir::NoDotAndDotDot | QDir::System | QDir::Hidden | QDir::AllDirs | QDir::Files);
    for (const QString &entry : entries) {
        const QString target = destination + QLatin1Char('/') + entry;
        if (!removeEntry(target) || !QDir().rename(root + QLatin1Char('/') + entry, target)) {
            qCWarning(pryx::lcNetwork) << Q_FUNC_INFO << "cannot move into" << target;
            return false;
        }
    }
    return true;
}

// updaterArchive_ starts as the resource path and is what startCriticalUpdate copies.
Updater::Updater(QObject *parent) : QObject(parent), updaterArchive_(kUpdaterResource)
{
    recheckTimer_.setSingleShot(true);
    recheckTimer_.setInterval(kRecheckMs);
    connect(&recheckTimer_, &QTimer::timeout, this, &Updater::startUpdate);
}

Updater::~Updater() = default;

// The three paths below append bare names to updateDirPath(), so they join correctly only when
// pryx::updatePath() ends in a separator.
QString Updater::downloadDirPath() { return pryx::dataPath() + QStringLiteral("update"); }
QString Updater::archivePath() { return updateDirPath() + QStringLiteral("update.zip"); }
QString Updater::updateDirPath() { return pryx::updatePath(); }
QString Updater::versionFilePath() { return updateDirPath() + QStringLiteral(".version"); }
QString Updater::updaterProgramPath() { return updateDirPath() + QStringLiteral("pryxUpdater"); }

// Deletes archivePath() unconditionally, so it must not run while a download is being written.
void Updater::sweepLeftovers(const QStringList &programFiles)
{
    // Staging folders of an unpacking that was cut short.
    QDir data(pryx::dataPath());
    for (const QString &name : data.entryList({QStringLiteral("update.part-*")},
                                              QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << "removing" << name;
        removeDir(data.filePath(name));
    }
    // A download that did not finish.
    if (QFile::remove(archivePath()))
        qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << "removed a partial download";
    // Copies that earlier hand-overs made in the temporary folder.
    QDir temp(QDir::tempPath());
    for (const QString &name : temp.entryList({QStringLiteral("pryx-update-*")},
                                              QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QFileInfo info(temp.filePath(name));
        // Only folders owned by the same user as the data folder, and not links, are removed,
        // since the temporary folder is shared with other users.
        if (info.ownerId() == QFileInfo(pryx::dataPath()).ownerId() && !info.isSymLink()) {
            qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << "removing" << info.filePath();
            removeDir(info.filePath());
        }
    }
    // New program files a hand-over wrote but did not put in place (only
    // those of this program: the folder may hold other programs' files).
    QDir program(QCoreApplication::applicationDirPath());
    QStringList staged;
    for (const QString &own : programFiles)
        staged << QLatin1Char('.') + own + QStringLiteral(".new-*");
    for (const QString &name : program.entryList(staged, QDir::Files | QDir::Hidden | QDir::System)) {
        if (program.remove(name))
            qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << "removed" << name;
    }
}

QString Updater::pendingVersion()
{
    QFile file(versionFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // At most 64 bytes are read; a missing file gives an empty string, which never equals a newer
    // version, because isNewerVersion rejects empty text.
    return QString::fromUtf8(file.read(64)).trimmed();
}

bool Updater::canReplaceProgram()
{
    const QString folder = QCoreApplication::applicationDirPath();
    // The probe really creates a file in the program folder and removes it when it goes out of
    // scope; open() fails when the folder is not writable.
    QTemporaryFile probe(folder + QStringLiteral("/.pryx-write-XXXXXX"));
    return QFileInfo(folder).isDir() && probe.open();
}

QString Updater::packageOwner()
{
    // Computed once per process: dpkg-query runs only on the first call, and a failure, a timeout
    // or a system without dpkg-query caches an empty string.
    static const QString owner = [] {
        const QString program = QCoreApplication::applicationFilePath();
        QString pattern = program;   // dpkg-query takes a glob
        // Glob characters are escaped so that only this exact path matches; the backslash comes
        // first in the list so the escapes added later are not doubled.
        for (const QChar c : {QLatin1Char('\\'), QLatin1Char('*'), QLatin1Char('?'), QLatin1Char('[')})
            pattern.replace(c, QLatin1Char('\\') + QString(c));
        QProcess dpkg;
        dpkg.start(QStringLiteral("dpkg-query"), {QStringLiteral("--search"), pattern});
        if (!dpkg.waitForFinished(10000) || dpkg.exitStatus() != QProcess::NormalExit || dpkg.exitCode() != 0) {
            dpkg.kill();
            return QString();
        }
        // "package[, package...]: path"
        const QString suffix = QStringLiteral(": ") + program;
        for (const QString &line : QString::fromLocal8Bit(dpkg.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            // For "a, b: /usr/bin/pryx" this returns "a, b"; a line starting "diversion by " names
            // a diverting package, not the owner.
            if (line.endsWith(suffix) && !line.startsWith(QLatin1String("diversion by ")))
                return line.left(line.size() - suffix.size());
        }
        return QString();
    }();
    return owner;
}

QString Updater::cannotInstallMessage(const QString &version)
{
    const QString running = QCoreApplication::applicationVersion();
    const QString package = packageOwner();
    if (!package.isEmpty())
        return tr("Pryx %1 is available. Pryx %2 here belongs to the package \"%3\": "
                  "update it with the package manager.")
            .arg(version, running, package);
    return tr("Pryx %1 is available, but it cannot be installed: the folder %2 "
              "is not writable. Pryx %3 keeps running.")
        .arg(version, QCoreApplication::applicationDirPath(), running);
}

bool Updater::noteUnwritable(const QString &version)
{
    // Returns true only the first time a version is noted, so cannotInstall is emitted once per
    // version, also across runs.
    Setting *settings = Setting::instance();
    if (settings->getValue(QStringLiteral("update_unwritable_version")).toString() == version)
        return false;
    settings->setValue(QStringLiteral("update_unwritable_version"), version);
    settings->flush();   // told once, also when the program is ended right after
    return true;
}

void Updater::noteFailed(const QString &version)
{
    // checkUpdate does not download the version stored here again; only one version is remembered
    // at a time.
    Setting::instance()->setValue(QStringLiteral("update_failed_version"), version);
    Setting::instance()->flush();
}

bool Updater::isNewerVersion(const QString &remote, const QString &local)
{
    // Missing parts count as zero: "1.2" equals "1.2.0", and "1.10" is newer than "1.9"; when
    // either side cannot be parsed, the result is not newer.
    const QList<qulonglong> r = versionParts(remote);
    const QList<qulonglong> l = versionParts(local);
    if (r.isEmpty() || l.isEmpty())
        return false;
    for (int i = 0; i < qMax(r.size(), l.size()); ++i) {
        const qulonglong a = i < r.size() ? r.at(i) : 0;
        const qulonglong b = i < l.size() ? l.at(i) : 0;
        if (a != b)
            return a > b;
    }
    return false;
}

void Updater::startChecks()
{
    startUpdate();
    recheckTimer_.start();
}

void Updater::startUpdate()
{
    // runHead runs the first queued step, so a call while a step is still queued requests the
    // version again.
    queue_.append(VersionStep);
    runHead();
}

void Updater::runHead()
{
    if (queue_.isEmpty())
        return;
    // VersionStep is the only step kind handled.
    switch (queue_.first()) {
    case VersionStep:
        requestVersion();
        break;
    }
}

void Updater::checkQueue()
{
    // Pops the finished step, then starts the next one if any is queued.
    if (!queue_.isEmpty())
        queue_.removeFirst();
    runHead();
}

void Updater::prepareRequest(QNetworkRequest &request) const
{
    // Peer verification on (with the extra CA of the tests when given).
    request.setSslConfiguration(NetworkAccessManager::sslConfiguration());
}

void Updater::requestVersion()
{
    // The manager is made on first use and kept; its finished signal brings both version and
    // download replies to networkManagerFinished.
    if (!manager_) {
        manager_ = new pryx::net::ProxiedAccessManager(this);
        connect(manager_, &QNetworkAccessManager::finished, this,
                &Updater::networkManagerFinished);
    }
    const QUrl url(QStringLiteral("https://") + pryx::serviceHost(pryx::Service::Update)
                   + QStringLiteral("/current_version_") + Setting::platformName());
    qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << url;
    QNetworkRequest request(url);
    request.setAttribute(kKindAttribute, VersionReply);
    prepareRequest(request);
    // A host that accepts and never answers ends like one that is gone.
    pryx::net::abortWhenQuiet(manager_->get(request), pryx::net::services().transferTimeoutMs);
}

void Updater::startDownloadUpdate(QString link)
{
    // A valid absolute address with a scheme other than https is refused as insecure; an invalid,
    // relative or host-less one, or one given before any version request made the manager, is
    // refused as missing. While download_ is set, a second call does nothing.
    qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << link;
    const QUrl url(link);
    // The program that runs next comes from here: only over verified TLS.
    if (url.isValid() && !url.isRelative()
        && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        qCWarning(pryx::lcNetwork) << Q_FUNC_INFO << "refused, not https:" << url.scheme();
        emit error(tr("The update was refused: its address is not a secure (https) one."));
        return;
    }
    if (!manager_ || !url.isValid() || url.isRelative() || url.host().isEmpty()) {
        qCWarning(pryx::lcNetwork) << Q_FUNC_INFO << "no download address";
        emit error(tr("The update has no valid download address."));
        return;
    }
    if (download_) {
        qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << "a download is already running";
        return;
    }
    if (!QDir().mkpath(downloadDirPath())) {
        emit error(tr("The update folder cannot be made."));
        return;
    }
    // Streamed to the data folder, never held in memory.
    downloadFile_ = new QFile(archivePath(), this);
    if (!downloadFile_->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(pryx::lcNetwork) << Q_FUNC_INFO << "cannot write" << archivePath()
                                   << downloadFile_->errorString();
        dropDownload();
        emit error(tr("The update cannot be saved."));
        return;
    }
    // Reset for each download: refuseDownload and finishDownload take an empty downloadError_ to
    // mean nothing was refused.
    downloaded_ = 0;
    downloadError_.clear();
    QNetworkRequest request(url);
    request.setAttribute(kKindAttribute, DownloadReply);
    // Redirects may not go from https to http; the metaDataChanged check below also refuses any
    // address the reply ends at that is not https.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    prepareRequest(request);
    download_ = manager_->get(request);
    // A read buffer of 256 KiB lets the network pause when downloadData falls behind, instead of
    // buffering the whole body.
    download_->setReadBufferSize(1 << 18);
    // A download that stalls ends, and leaves nothing behind.
    pryx::net::abortWhenQuiet(download_, pryx::net::services().transferTimeoutMs);
    connect(download_, &QNetworkReply::metaDataChanged, this, [this] {
        if (!download_)
            return;
        const QUrl at = download_->url();
        if (at.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
            refuseDownload(tr("The update was refused: its address is not a secure (https) one."));
            return;
        }
        const QVariant length = download_->header(QNetworkRequest::ContentLengthHeader);
        // A declared Content-Length above sizeLimit_ is refused before the body is read; without
        // that header, the running count in downloadData keeps the limit.
        if (length.isValid() && length.toLongLong() > sizeLimit_)
            refuseDownload(tr("The update is larger than allowed and was refused."));
    });
    connect(download_, &QIODevice::readyRead, this, &Updater::downloadData);
}

void Updater::downloadData()
{
    if (!download_ || !downloadFile_)
        return;
    char buffer[65536];
    qint64 n = 0;
    // download_ is tested on each turn because refuseDownload aborts the reply, and finishing it
    // may clear download_ while this loop is still running.
    while (download_ && (n = download_->read(buffer, sizeof buffer)) > 0) {
        downloaded_ += n;
        if (downloaded_ > sizeLimit_) {
            refuseDownload(tr("The update is larger than allowed and was refused."));
            return;
        }
        if (downloadFile_->write(buffer, n) != n) {
            qCWarning(pryx::lcNetwork) << Q_FUNC_INFO << "cannot write" << downloadFile_->fileName()
                                       << downloadFile_->errorString();
            refuseDownload(tr("The update cannot be saved."));
            return;
        }
    }
}

void Updater::refuseDownload(const QString &message)
{
    // Only the first refusal is kept; finishDownload reports its message instead of the abort's
    // own error.
    if (!download_ || !downloadError_.isEmpty())
        return;
    qCWarning(pryx::lcNetwork) << Q_FUNC_INFO << message << downloaded_ << "bytes read";
    downloadError_ = message;
    download_->abort();   // finishes the reply, which drops the download
}

void Updater::dropDownload()
{
    // The reply is only forgotten here, since its deletion is already scheduled in
    // networkManagerFinished; rmdir removes the download folder only when it is empty.
    if (downloadFile_) {
        downloadFile_->close();
        downloadFile_->remove();
        delete downloadFile_;
        downloadFile_ = nullptr;
    }
    download_ = nullptr;
    // Leave no empty update folder behind.
    QDir().rmdir(downloadDirPath());
}

void Updater::finishDownload(QNetworkReply *reply)
{
    // Data still buffered when the reply finishes is drained first, so the size limit and the file
    // cover the whole body.
    if (downloadError_.isEmpty() && reply->error() == QNetworkReply::NoError)
        downloadData();
    const QString refused = downloadError_;
    if (!refused.isEmpty() || reply->error() != QNetworkReply::NoError) {
        const QString message = !refused.isEmpty() ? refused : failureMessage(reply);
        dropDownload();
        emit error(message);
        return;
    }
    const bool written = downloadFile_->flush();
    downloadFile_->close();
    delete downloadFile_;
    downloadFile_ = nullptr;
    // download_ is cleared before installArchive, so a later download can start.
    download_ = nullptr;
    if (!written) {
        QFile::remove(archivePath());
        emit error(tr("The update cannot be saved."));
        return;
    }
    installArchive();
}

void Updater::networkManagerFinished(QNetworkReply *reply)
{
    // Deletion is scheduled first, so that every return path below still frees the reply.
    reply->deleteLater();
    qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << reply->url() << reply->error();
    if (reply == download_) {
        finishDownload(reply);
        return;
    }
    const bool versionReply = reply->request().attribute(kKindAttribute).toInt() == VersionReply;
    if (reply->error() != QNetworkReply::NoError) {
        // Its step is done: the next check asks once, and a failure is told once.
        if (versionReply && !queue_.isEmpty())
            queue_.removeFirst();
        emit error(failureMessage(reply));
        return;
    }
    // A successful reply that is neither the download nor the version feed is ignored.
    if (versionReply) {
        const QByteArray body = reply->read(1 << 20);   // a feed is a few hundred bytes
        qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << body;
        readVersionReply(body);
    }
}

QString Updater::failureMessage(const QNetworkReply *reply)
{
    const QString cause = pryx::net::failureText(reply);
    qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << reply->url() << reply->errorString() << cause;
    return cause.isEmpty() ? reply->errorString() : cause;
}

void Updater::readVersionReply(const QByteArray &body)
{
    auto *reader = new NetworkReadReply(this);
    // checkUpdate receives the parsed version, flags, link and checksum through
    // updateVersionReady.
    connect(reader, &NetworkReadReply::updateVersionReady, this, &Updater::checkUpdate);
    reader->readReply(body);
    reader->deleteLater();
}

void Updater::checkUpdate(QString nVersion, bool critical, bool license, QString link, QString md5)
{
    // Checks run in this order: a version remembered as failed is skipped; a packaged program, or
    // a non-critical one in an unwritable folder, is only reported; a version already unpacked
    // with its program file present is left waiting; otherwise the download starts. Every path
    // ends with checkQueue popping the version step.
    const QString local = QCoreApplication::applicationVersion();
    const bool newer = isNewerVersion(nVersion, local);
    critical_ = critical;
    qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << "remote" << nVersion << "local" << local << "newer" << newer
             << "critical" << critical << "license" << license << link << md5;
    // The critical flag only decides how a newer version is installed.
    if (newer) {
        const QString version = nVersion.trimmed();
        Setting *settings = Setting::instance();
        if (settings->getValue(QStringLiteral("update_failed_version")).toString() == version) {
            qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << version << "did not start before, not downloaded";
        } else if (!packageOwner().isEmpty() || (!critical && !canReplaceProgram())) {
            // A packaged program, or a system install: the installed
            // version keeps running, and nothing is downloaded that could
            // not be put in place.
            qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << "not downloaded: package" << packageOwner();
            if (noteUnwritable(version))
                emit cannotInstall(cannotInstallMessage(version));
        } else if (pendingVersion() == version && QFileInfo::exists(updateDirPath()
                                                   + QFileInfo(QCoreApplication::applicationFilePath()).fileName())) {
            qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << version << "is already waiting in the update folder";
        } else {
            // Kept for installArchive's checksum and version file, and for dialogResult to start
            // the download again.
            link_ = link;
            md5_ = md5;
            version_ = version;
            startDownloadUpdate(link);
        }
    }
    checkQueue();
}

void Updater::installArchive()
{
    QFile archive(archivePath());
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!archive.open(QIODevice::ReadOnly) || !hash.addData(&archive)) {
        qCWarning(pryx::lcNetwork) << Q_FUNC_INFO << "cannot read" << archive.fileName() << archive.errorString();
        // Any read failure removes the whole download folder.
        removeDir(downloadDirPath());
        emit error(tr("The update cannot be saved."));
        return;
    }
    archive.close();
    const QString sum = QString::fromLatin1(hash.result().toHex());
    qCDebug(pryx::lcNetwork) << "url md5 = " << md5_ << "file md5 " << sum;
    // The hex digest is lower case; the comparison ignores case and any spaces around the feed's
    // value.
    if (md5_.trimmed().compare(sum, Qt::CaseInsensitive) != 0) {
        removeDir(downloadDirPath());
        emit error(tr("The update is damaged."));
        return;
    }

    const bool unpacked = extract(archivePath(), updateDirPath(), sizeLimit_);
    // The archive is removed whether or not unpacking worked.
    QFile::remove(archivePath());
    if (!unpacked) {
        // Nothing half-written stays for the next start.
        removeDir(downloadDirPath());
        emit error(tr("The update cannot be unpacked."));
        return;
    }
    // The hand-over at the next start compares it with its own version.
    QFile version(versionFilePath());
    if (!version_.isEmpty() && version.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        version.write(version_.toUtf8());
        version.close();
    }
    // A critical update is handed over now; any other update waits in the update folder for the
    // next start.
    if (critical_)
        startCriticalUpdate();
}

void Updater::startCriticalUpdate()
{
    // A failed copy is only logged; whether the hand-over goes ahead is decided by startDetached
    // finding an updater program in place. Once the updater has started, this program quits at
    // once.
    qCDebug(pryx::lcNetwork) << "start copy zip";
    const QString copy = updateDirPath() + QStringLiteral("pryxUpdater.zip");
    QFile::remove(copy);
    if (!QFile::copy(updaterArchive_, copy))
        qCWarning(pryx::lcNetwork) << Q_FUNC_INFO << "no updater archive" << updaterArchive_;
    extract(copy, updateDirPath());
    QFile::remove(copy);

    qint64 pid = 0;
    if (QProcess::startDetached(updaterProgramPath(), {}, updateDirPath(), &pid)) {
        qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << "updater started, pid" << pid;
        QCoreApplication::quit();
        return;
    }
    const QString message = tr("The update could not be installed: the updater did not start.");
    qCWarning(pryx::lcNetwork) << Q_FUNC_INFO << message << updaterProgramPath();
    emit criticalUpdateFailed(message);
}

void Updater::stateChanged(QProcess::ProcessState state)
{
    // Exits as soon as the sending process reports Running; other states are only logged.
    if (state == QProcess::Running) {
        QCoreApplication::exit(0);
        return;
    }
    auto *process = qobject_cast<QProcess *>(sender());
    qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << state << (process ? process->error() : QProcess::UnknownError);
}

void Updater::dialogResult(int result)
{
    // Result 0 starts the download with the link kept by the last checkUpdate that started one.
    if (result == 0)
        startDownloadUpdate(link_);
}
