// Self-update: version decision, unpacking, MD5 check and the critical path.

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <cstdio>

#include <zlib.h>

#include "core/base/paths.h"
#include "network/session.h"
#include "network/updater.h"
#include "network/uploadservices.h"
#include "support/mutetcp.h"
#include "support/standin.h"
#include "support/testsupport.h"
#include "support/updatehost.h"

using pryx::test::md5Of;
using pryx::test::readFile;
using pryx::test::updateFeedDir;
using pryx::test::updateFeedXml;

// A zip entry for a test archive: its stored name, its bytes, its Unix mode and whether it is a
// symbolic link. Each data row builds a list of these to describe one archive.
struct Entry {
    QString name;
    QByteArray data;
    int mode = 0644;          // Unix mode bits; 0 = no Unix attributes
    bool link = false;        // data is the link target
};
// Registered so QList<Entry> can be a QTest data column and read back with QFETCH.
Q_DECLARE_METATYPE(Entry)

namespace {

// Turns Unix mode bits into Qt permission flags so permissions() can compare what extraction set
// with what the archive carried. Each owner bit sets both the Owner and the User flag; for
// example, 0750 gives the owner read, write and exec, the group read and exec, and others nothing.
QFile::Permissions toPermissions(int mode)
{
    QFile::Permissions p;
    if (mode & 0400) p |= QFile::ReadOwner | QFile::ReadUser;
    if (mode & 0200) p |= QFile::WriteOwner | QFile::WriteUser;
    if (mode & 0100) p |= QFile::ExeOwner | QFile::ExeUser;
    if (mode & 040) p |= QFile::ReadGroup;
    if (mode & 020) p |= QFile::WriteGroup;
    if (mode & 010) p |= QFile::ExeGroup;
    if (mode & 04) p |= QFile::ReadOther;
    if (mode & 02) p |= QFile::WriteOther;
    if (mode & 01) p |= QFile::ExeOther;
    return p;
}

// Writes a zip archive; names are stored in codec, or in UTF-8 with the
// UTF-8 flag (general purpose bit 11) when utf8 is set.
bool writeZip(const QString &path, const QList<Entry> &entries, const char *codec = "IBM866",
              bool utf8 = false)
{
    // The codec applies to names stored without the UTF-8 flag. The IBM866 default lets unpacks()
    // check that Cyrillic names come back right from an archive that is not UTF-8.
    QuaZip zip(path);
    zip.setFileNameCodec(codec);
    zip.setUtf8Enabled(utf8);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const Entry &e : entries) {
        QuaZipNewInfo info(e.name);
        // The Unix mode sits in the upper 16 bits of the external attributes. 0120777 is the
        // symlink file type with all permissions, and 0100000 | mode is a regular file, so 0644
        // becomes 0100644 << 16. Zero leaves no Unix attributes, as a Windows archive would.
        if (e.link)
            info.externalAttr = quint32(0120777) << 16;
        else if (e.mode)
            info.externalAttr = quint32(0100000 | e.mode) << 16;
        else
            info.externalAttr = 0;
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, info))
            return false;
        // For a link, the written bytes are its target path, which is how zip stores a symbolic
        // link.
        file.write(e.data);
        file.close();
        // Write errors show only after close, so each entry is checked before the next one is
        // opened.
        if (file.getZipError() != 0)
            return false;
    }
    // The central directory is written on close, so a failure there also makes writeZip return
    // false.
    zip.close();
    return zip.getZipError() == 0;
}

// Lists every entry under root, hidden ones included, as sorted paths relative to root, for
// example {"a", "a/top.txt"}. Comparing this list shows that nothing extra was left behind.
QStringList tree(const QString &root)
{
    QStringList names;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(root).relativeFilePath(it.next());
    names.sort();
    return names;
}

QString programName() { return QStringLiteral("pryx"); }

// The program that the test archives ship. It is compared byte for byte after installation and
// must come out executable.
const QByteArray kProgram = "#!/bin/sh\necho new\n";
const QByteArray kFeedPath = "/current_version_linux_x86_64";


// Puts the feed reply and an archive where the stand-in's update routes read them.
void serve(const QByteArray &xml, const QByteArray &archive = QByteArray())
{
    // An empty xml still truncates the feed file, which is how init() resets the reply between
    // rows.
    QFile feed(updateFeedDir() + "/feed-linux_x86_64.xml");
    QVERIFY(feed.open(QIODevice::WriteOnly | QIODevice::Truncate));
    feed.write(xml);
    feed.close();
    // The archive is always rewritten, and left empty when none is given, so a row never serves
    // the previous row's archive.
    QFile zip(updateFeedDir() + "/u.zip");
    QVERIFY(zip.open(QIODevice::WriteOnly | QIODevice::Truncate));
    zip.write(archive);
}

// Puts body where a finished download lies and installs it.
void installBody(Updater &updater, const QByteArray &body)
{
    // Writing straight to archivePath skips the network. installArchive then unpacks whatever lies
    // there, checked against the md5 stored by an earlier checkUpdate call.
    QVERIFY(QDir().mkpath(Updater::downloadDirPath()));
    QFile archive(Updater::archivePath());
    QVERIFY(archive.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(archive.write(body), qint64(body.size()));
    archive.close();
    updater.installArchive();
}

QByteArrayList paths(const pryx::test::StandIn &standIn)
{
    QByteArrayList list;
    for (const pryx::test::StandInRequest &r : standIn.requests())
        list << r.path;
    return list;
}
// The peak resident size of this process so far, in bytes.
qint64 peakResident()
{
    // VmHWM in /proc/self/status is the high-water resident size in kB. The number after the
    // 6-character label is read and multiplied by 1024. Without that line the result is -1.
    const QByteArray status = readFile("/proc/self/status");
    const int at = status.indexOf("VmHWM:");
    if (at < 0)
        return -1;
    return status.mid(at + 6, status.indexOf('\n', at) - at - 6).trimmed().split(' ').first().toLongLong() * 1024;
}

// A zip archive whose entries each declare entrySize zero bytes, written raw
// from one deflated block, so that making it costs one compression.
bool writeBomb(const QString &path, int entries, qint64 entrySize, qint64 declaredSize)
{
    // The zeros are compressed only once, as raw deflate (negative window bits, no zlib header).
    // That same block is then copied into every entry, so the file stays small while each entry
    // claims declaredSize.
    QByteArray compressed;
    // The CRC covers the entrySize zeros that each entry really inflates to, because the raw
    // entries are written with this CRC and not recomputed.
    uLong crc = crc32(0, nullptr, 0);
    {
        const QByteArray zeros(int(entrySize), '\0');
        crc = crc32(crc, reinterpret_cast<const Bytef *>(zeros.constData()), uInt(zeros.size()));
        z_stream z{};
        // Level 9 and memLevel 9 give the smallest output for the long run of zeros.
        if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
            return false;
        // deflateBound is the worst-case output size, so one deflate call with Z_FINISH can end
        // the stream without a second buffer.
        compressed.resize(int(deflateBound(&z, uLong(zeros.size()))));
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
        z.avail_in = uInt(zeros.size());
        z.next_out = reinterpret_cast<Bytef *>(compressed.data());
        z.avail_out = uInt(compressed.size());
        const int rc = deflate(&z, Z_FINISH);
        compressed.resize(int(z.total_out));
        deflateEnd(&z);
        // Any result but Z_STREAM_END means the stream did not end, so no archive is written.
        if (rc != Z_STREAM_END)
            return false;
    }
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (int i = 0; i < entries; ++i) {
        QuaZipNewInfo info(QStringLiteral("part%1.bin").arg(i));
        // The declared size may exceed what the data inflates to; for example, 2 GiB is declared
        // over 64 MiB of zeros. A check of the directory alone must therefore refuse it.
        info.uncompressedSize = quint64(declaredSize);
        info.externalAttr = quint32(0100644) << 16;
        QuaZipFile file(&zip);
        // The final true opens the entry raw: QuaZip writes compressed as it is, with the given
        // CRC and method, instead of compressing it again.
        if (!file.open(QIODevice::WriteOnly, info, nullptr, quint32(crc), Z_DEFLATED, 9, true))
            return false;
        file.write(compressed);
        file.close();
        if (file.getZipError() != 0)
            return false;
    }
    zip.close();
    return zip.getZipError() == 0;
}

// The child of the memory test: downloads what the feed names and prints
// its peak resident size before and after.
int downloadChild(int argc, char **argv)
{
    // Runs in a fresh process so that VmHWM, which only ever grows, reflects this download and not
    // the parent's earlier tests.
    QCoreApplication app(argc, argv);
    // The child's own version is 1.0, so the feed's 2.0 counts as newer and the download starts.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    Updater updater;
    std::printf("peak-before=%lld\n", peakResident());
    // The download should end in an error because the feed's md5 is of other bytes. Exit code 0
    // tells the parent that this path was taken.
    QObject::connect(&updater, &Updater::error, [](const QString &message) {
        std::printf("error: %s\n", qPrintable(message));
        QCoreApplication::exit(0);
    });
    QTimer::singleShot(0, &updater, &Updater::startUpdate);
    // Exit code 5 marks a child that neither finished nor failed within a minute. The parent
    // demands 0.
    QTimer::singleShot(60000, [] { QCoreApplication::exit(5); });
    const int rc = app.exec();
    // Printed after the loop, so the peak covers the whole download, including writing it to the
    // file.
    std::printf("peak-after=%lld\n", peakResident());
    return rc;
}

// Records that it ran, and from where.
const QByteArray kTestUpdater = "#!/bin/sh\npwd > \"$PRYX_UPDATER_MARK\"\n";

// The child of the critical-path test: takes a critical update from the feed
// (the stand-in's host and CA come in the environment); the argument names
// the updater archive.
int criticalChild(int argc, char **argv)
{
    // Version 1.0 makes the feed's 1.1 newer here, even though 1.1 is older than the parent's
    // 1.9.9.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    Updater updater;
    // argv[2] is the updater archive path; main() calls this only with exactly three arguments.
    updater.setUpdaterArchive(QString::fromLocal8Bit(argv[2]));
    // Exit code 3, 300 ms after the failure, proves the process survived a failed critical
    // install. When the updater takes over instead, the parent expects exit code 0 and no "kept
    // running" line.
    QObject::connect(&updater, &Updater::criticalUpdateFailed, [](const QString &message) {
        std::printf("kept running: %s\n", qPrintable(message));
        std::fflush(stdout);
        // Still alive well after the failure.
        QTimer::singleShot(300, [] { QCoreApplication::exit(3); });
    });
    // Exit code 4 separates an ordinary error, such as a failed request, from the critical-failure
    // path.
    QObject::connect(&updater, &Updater::error, [](const QString &message) {
        std::printf("error: %s\n", qPrintable(message));
        QCoreApplication::exit(4);
    });
    QTimer::singleShot(0, &updater, &Updater::startUpdate);
    const int rc = app.exec();
    // Printed so that the parent's captured output shows how the loop ended.
    std::printf("event loop ended: %d\n", rc);
    return rc;
}

} // namespace

class TestUpdater : public QObject
{
    Q_OBJECT

    QString work() const { return pryx::test::testRoot() + "/work"; }
    // Archives are written under work(), so init() removes them along with everything else.
    QString zipPath(const QString &name) const { return work() + "/" + name + ".zip"; }
    QString link() const { return "https://" + standIn_.host() + "/files/u.zip"; }

    pryx::test::StandIn standIn_;

    // Prepares an update as the version reply would (link and md5 stored).
    void expectArchive(Updater &updater, const QByteArray &body, bool critical = false)
    {
        // Hex md5 of the archive body, as the version reply carries it.
        const QString md5 =
            QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex());
        // Version 9.0 is newer than the local 1.9.9, so checkUpdate keeps the md5. The link stays
        // empty because installBody puts the body in place without a download.
        updater.checkUpdate("9.0", critical, false, QString(), md5);
    }

private slots:
    void initTestCase()
    {
        // The local version every feed row is compared with: "equal" rows send 1.9.9 and "newer"
        // rows send 2.0.
        QCoreApplication::setApplicationVersion("1.9.9");
        QVERIFY2(pryx::test::startUpdateHost(standIn_), qPrintable(standIn_.error()));
    }

    void init()
    {
        standIn_.clearLog();
        // Empties the feed and archive left by the previous row; rows that need a reply call serve
        // again.
        serve(QByteArray());
        QDir(work()).removeRecursively();
        QVERIFY(QDir().mkpath(work()));
        // Removing the update folder lets each row assert whether installation created it.
        QDir(pryx::updatePath()).removeRecursively();
    }

    void versions_data()
    {
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QString>("local");
        QTest::addColumn<bool>("newer");
        // Parts compare as numbers, not text, so 1.9.10 and 1.10.0 beat 1.9.9. Missing parts count
        // as zero, so 2.0.0 equals 2.0 while 2.0.1 is newer.
        QTest::newRow("equal") << "1.9.9" << "1.9.9" << false;
        QTest::newRow("older") << "1.9.8" << "1.9.9" << false;
        QTest::newRow("newer patch") << "1.9.10" << "1.9.9" << true;
        QTest::newRow("2.0 after 1.9.9") << "2.0" << "1.9.9" << true;
        QTest::newRow("1.10.0 after 1.9.9") << "1.10.0" << "1.9.9" << true;
        QTest::newRow("trailing zero equal") << "2.0.0" << "2.0" << false;
        QTest::newRow("extra part newer") << "2.0.1" << "2.0" << true;
        QTest::newRow("1.9.9 before 2.0") << "1.9.9" << "2.0" << false;
        // Surrounding blanks are ignored. Letters, an empty part, a sign or an empty string make a
        // version unreadable and never newer, and an unknown local version also gives false.
        QTest::newRow("blanks") << " 2.0\n" << "1.9.9" << true;
        QTest::newRow("empty remote") << "" << "1.9.9" << false;
        QTest::newRow("letters") << "2.0beta" << "1.9.9" << false;
        QTest::newRow("empty part") << "2..0" << "1.9.9" << false;
        QTest::newRow("sign") << "+3.0" << "1.9.9" << false;
        QTest::newRow("unknown local") << "2.0" << "" << false;
    }
    void versions()
    {
        QFETCH(QString, remote);
        QFETCH(QString, local);
        QFETCH(bool, newer);
        // isNewerVersion is called statically, with no Updater and no network.
        QCOMPARE(Updater::isNewerVersion(remote, local), newer);
    }

    // Which feed replies start a download, with the critical flag on each.
    void decision_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("critical");
        QTest::addColumn<bool>("download");
        // Each version row runs both with and without the critical flag, which checks that the
        // flag never changes whether a download starts.
        for (bool critical : {false, true}) {
            const char *c = critical ? " critical" : "";
            QTest::addRow("equal%s", c) << "1.9.9" << critical << false;
            QTest::addRow("older%s", c) << "1.2" << critical << false;
            QTest::addRow("newer%s", c) << "2.0" << critical << true;
            QTest::addRow("malformed%s", c) << "abc" << critical << false;
        }
    }
    void decision()
    {
        QFETCH(QString, version);
        QFETCH(bool, critical);
        QFETCH(bool, download);
        Updater updater;
        // The port-1 link is never contacted here; only what checkUpdate stores is checked.
        updater.checkUpdate(version, critical, false, "https://127.0.0.1:1/u.zip", "abc");
        // The critical flag is stored even when nothing is newer, while link and md5 are kept only
        // for a newer version.
        QCOMPARE(updater.critical(), critical);
        QCOMPARE(updater.link().isEmpty(), !download);
        QCOMPARE(updater.md5().isEmpty(), !download);
    }

    void md5_data()
    {
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("upperCase");
        QTest::newRow("right") << true << false;
        QTest::newRow("right, upper-case hex") << true << true;
        QTest::newRow("wrong") << false << false;
    }
    void md5()
    {
        QFETCH(bool, right);
        QFETCH(bool, upperCase);
        // A one-entry archive holding the executable program, the smallest body the install path
        // takes.
        QVERIFY(writeZip(zipPath("u"), {{programName(), kProgram, 0755, false}}));
        const QByteArray body = readFile(zipPath("u"));
        // A wrong sum is the md5 of the body with one byte appended, so it differs from the right
        // sum but is still well-formed hex.
        QByteArray sum = QCryptographicHash::hash(right ? body : body + "x",
                                                  QCryptographicHash::Md5).toHex();
        // Upper-case hex from the reply must match as well.
        if (upperCase)
            sum = sum.toUpper();
        Updater updater;
        QSignalSpy errors(&updater, &Updater::error);
        updater.checkUpdate("2.0", false, false, QString(), QString::fromLatin1(sum));
        errors.clear();   // no network manager: the download itself is not made here
        installBody(updater, body);

        // updatePath() ends in a separator, since names are appended to it directly.
        const QString program = pryx::updatePath() + programName();
        if (right) {
            QCOMPARE(readFile(program), kProgram);
            QVERIFY(QFileInfo(program).isExecutable());
            // The archive is gone; the version it brings is noted for the hand-over.
            QCOMPARE(tree(pryx::updatePath()), (QStringList{".version", programName()}));
            QCOMPARE(readFile(Updater::versionFilePath()), QByteArray("2.0"));
            QCOMPARE(errors.count(), 0);
        } else {
            // On a wrong sum nothing is unpacked: the update folder is not even created, and
            // exactly one error is raised.
            QVERIFY(!QFileInfo::exists(pryx::updatePath()));
            QCOMPARE(errors.count(), 1);
        }
    }

    void unpacks_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("utf8");
        // Cyrillic names fit IBM866, the default codec, so they are stored without the UTF-8 flag.
        const QString cyr = QString::fromUtf8("Скриншот");
        QTest::newRow("IBM866 names")
            << QList<Entry>{{cyr + "/" + QString::fromUtf8("файл.txt"), "a", 0644, false}}
            << QStringList{cyr, cyr + "/" + QString::fromUtf8("файл.txt")} << false;
        // Names IBM866 cannot hold, flagged UTF-8.
        const QString mixed = QString::fromUtf8("Снимок 画面 ü");
        // Japanese and the euro sign have no IBM866 code, so these names go in as UTF-8 with bit
        // 11 set.
        QTest::newRow("UTF-8 flagged names")
            << QList<Entry>{{mixed + "/" + QString::fromUtf8("ファイル.txt"), "u", 0644, false},
                            {QString::fromUtf8("€uro.txt"), "e", 0644, false}}
            << QStringList{mixed, mixed + "/" + QString::fromUtf8("ファイル.txt"), QString::fromUtf8("€uro.txt")}
            << true;
        // Folder entries end in '/', and "empty/" must come out as an empty folder.
        QTest::newRow("three levels, folder entries")
            << QList<Entry>{{"a/", {}, 0755, false},
                            {"a/b/", {}, 0755, false},
                            {"a/b/c/", {}, 0755, false},
                            {"a/b/c/deep.txt", "d", 0644, false},
                            {"a/top.txt", "t", 0644, false},
                            {"empty/", {}, 0755, false}}
            << QStringList{"a", "a/b", "a/b/c", "a/b/c/deep.txt", "a/top.txt", "empty"} << false;
        // Parent folders are made even when the archive has no entry of their own, and a backslash
        // counts as a separator, so "p\\q.txt" becomes p/q.txt.
        QTest::newRow("folders without entries of their own, backslashes")
            << QList<Entry>{{"x/y/z.txt", "z", 0644, false}, {"p\\q.txt", "q", 0644, false}}
            << QStringList{"p", "p/q.txt", "x", "x/y", "x/y/z.txt"} << false;
        // Links that stay inside are kept as links: libx.so points at its sibling, and "up" leaves
        // lib through ".." and comes back into it.
        QTest::newRow("link inside") << QList<Entry>{{"lib/libx.so.1", "elf", 0755, false},
                                                     {"lib/libx.so", "libx.so.1", 0, true},
                                                     {"up", "lib/../lib", 0, true}}
                                     << QStringList{"lib", "lib/libx.so", "lib/libx.so.1", "up"} << false;
    }
    void unpacks()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(QStringList, expected);
        QFETCH(bool, utf8);
        QVERIFY(writeZip(zipPath("n"), entries, "IBM866", utf8));
        // The first local header carries the flag as asked.
        const QByteArray zip = readFile(zipPath("n"));
        // "PK\x03\x04" is the local header signature. Bytes 6 and 7 hold the general purpose flag
        // in little-endian order, so bit 11 (0x0800) is bit 3 (0x08) of byte 7.
        QVERIFY(zip.startsWith("PK\x03\x04"));
        QCOMPARE(bool(quint8(zip.at(7)) & 0x08), utf8);
        const QString dest = work() + "/dest";
        // extract returns false on any refusal, and several rows below rely on that.
        QVERIFY(extract(zipPath("n"), dest));
        QCOMPARE(tree(dest), expected);
        for (const Entry &e : entries) {
            // Backslashes become '/' to match the paths the names were unpacked to.
            const QString path = dest + "/" + QString(e.name).replace('\\', '/');
            QCOMPARE(QFileInfo(path).isSymLink(), e.link);
            // A link's target is compared after resolving, so "up" pointing at lib/../lib must
            // resolve to dest/lib.
            if (e.link)
                QCOMPARE(QFileInfo(path).symLinkTarget(),
                         QFileInfo(QFileInfo(path).absolutePath() + "/" + e.data).canonicalFilePath());
            else if (!e.name.endsWith('/'))
                QCOMPARE(readFile(path), e.data);
        }
        // Only dest remains as a folder in work(), so extraction left no staging folder beside it.
        QCOMPARE(QDir(work()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"dest"});
    }

    // Windows archives carry no Unix modes; Unix ones keep theirs.
    void permissions_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("executable");
        // 0755 and 0700 both carry the owner exec bit and 0644 does not. A file with no Unix
        // attributes is not made executable.
        QTest::newRow("0755") << 0755 << true;
        QTest::newRow("0700") << 0700 << true;
        QTest::newRow("0644") << 0644 << false;
        QTest::newRow("no Unix attributes") << 0 << false;
    }
    void permissions()
    {
        QFETCH(int, mode);
        QFETCH(bool, executable);
        QVERIFY(writeZip(zipPath("p"), {{"prog", kProgram, mode, false}}));
        QVERIFY(extract(zipPath("p"), work() + "/dest"));
        const QFileInfo info(work() + "/dest/prog");
        QCOMPARE(info.isExecutable(), executable);
        // Whatever the mode, the owner can read and write the unpacked file.
        QVERIFY(info.isReadable() && info.isWritable());
        // Qt's User flags describe the current user rather than the stored mode, so they are
        // masked out on both sides. The owner, group and other bits must match the archive
        // exactly. Rows without a mode have nothing to compare.
        if (mode)
            QCOMPARE(info.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                     toPermissions(mode) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser));
    }

    // Anything that would write outside the folder drops the whole archive.
    void confined_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        // Each row pairs a harmless entry with one that escapes, so a passing row also proves the
        // good entry was not written.
        const Entry good{"good.txt", "g", 0644, false};
        QTest::newRow("dot-dot") << QList<Entry>{good, {"../evil.txt", "e", 0644, false}};
        // "a/../../evil.txt" climbs one level above the folder after first entering a.
        QTest::newRow("dot-dot inside") << QList<Entry>{good, {"a/../../evil.txt", "e", 0644, false}};
        QTest::newRow("backslash dot-dot") << QList<Entry>{good, {"..\\evil.txt", "e", 0644, false}};
        QTest::newRow("absolute") << QList<Entry>{good, {"/tmp/evil.txt", "e", 0644, false}};
        // A drive letter counts as absolute even on Unix.
        QTest::newRow("drive letter") << QList<Entry>{good, {"C:/evil.txt", "e", 0644, false}};
        // A link whose target resolves outside the folder is refused, even though the link itself
        // would be written inside.
        QTest::newRow("link to parent") << QList<Entry>{good, {"out", "..", 0, true}};
        QTest::newRow("link absolute") << QList<Entry>{good, {"out", "/tmp", 0, true}};
        // The archive is refused even though sub/in, pointing at ".." from sub, resolves to dest
        // itself, with evil.txt written through it.
        QTest::newRow("write through link")
            << QList<Entry>{{"sub/", {}, 0755, false}, {"sub/in", "..", 0, true},
                            {"sub/in/evil.txt", "e", 0644, false}};
        // Read without links, "s/b/../.." names dest. But s/b points at dest, so following it
        // lands two levels above dest.
        QTest::newRow("chain of links")
            << QList<Entry>{{"s/b", "..", 0, true}, {"a", "s/b/../..", 0, true}};
        // A link to a missing target cannot be shown to stay inside, so it is refused.
        QTest::newRow("dangling link") << QList<Entry>{good, {"d", "missing", 0, true}};
    }
    void confined()
    {
        QFETCH(QList<Entry>, entries);
        QVERIFY(writeZip(zipPath("bad"), entries));
        const QString dest = work() + "/dest";
        QVERIFY(QDir().mkpath(dest));
        // A file already in dest must survive a refused archive untouched.
        QFile keep(dest + "/kept.txt");
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write("old");
        keep.close();

        QVERIFY(!extract(zipPath("bad"), dest));
        QCOMPARE(tree(dest), QStringList{"kept.txt"});
        QCOMPARE(tree(work()), (QStringList{"bad.zip", "dest", "dest/kept.txt"}));
        // /tmp/evil.txt may exist for other reasons; only one holding this row's "e" would show an
        // escape.
        QVERIFY(!QFileInfo::exists("/tmp/evil.txt") || readFile("/tmp/evil.txt") != "e");
    }

    // A damaged entry (CRC) or a cut archive leaves nothing behind.
    void partial_data()
    {
        QTest::addColumn<bool>("truncate");
        QTest::newRow("damaged data") << false;
        QTest::newRow("cut short") << true;
    }
    void partial()
    {
        QFETCH(bool, truncate);
        // A 4000-byte second entry gives the damage or the cut real data to hit.
        QByteArray second(4000, 'x');
        QVERIFY(writeZip(zipPath("c"), {{programName(), kProgram, 0755, false},
                                        {"data.bin", second, 0644, false}}));
        QByteArray body = readFile(zipPath("c"));
        if (truncate) {
            // Chopping a third of the bytes removes the central directory at the end, along with
            // part of the data.
            body.chop(body.size() / 3);
        } else {
            // The stored bytes of the second entry follow its name in the local header.
            const int at = body.indexOf("data.bin") + 8;
            // at > 8 means the name was found. The four bytes two past the name are XORed with
            // 0x5a, so every one of them changes.
            QVERIFY(at > 8);
            for (int i = at + 2; i < at + 6; ++i)
                body[i] = char(body.at(i) ^ 0x5a);
        }
        Updater updater;
        // The md5 is taken from the damaged body, so the sum check passes and only unpacking can
        // catch the damage.
        expectArchive(updater, body);
        QSignalSpy errors(&updater, &Updater::error);
        installBody(updater, body);
        QCOMPARE(errors.count(), 1);
        QVERIFY(!QFileInfo::exists(pryx::updatePath()));
        // No "update*" entry in the data folder means that neither the update folder nor any
        // partial one is left.
        QCOMPARE(QDir(pryx::dataPath()).entryList({"update*"}, QDir::AllEntries), QStringList());
    }

    void notAnArchive()
    {
        // A missing archive fails before dest is made.
        QVERIFY(!extract(work() + "/missing.zip", work() + "/dest"));
        QVERIFY(!QFileInfo::exists(work() + "/dest"));
    }

    // The feed decides; the archive comes from the link it names.
    void feed_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("critical");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("md5Right");
        QTest::addColumn<bool>("downloads");
        QTest::addColumn<bool>("installs");
        // An error attribute of "1" stops everything after the version request, while a reply with
        // no attribute at all counts as having no error. An older version never downloads, even
        // when flagged critical.
        QTest::newRow("newer") << "2.0" << false << "0" << true << true << true;
        QTest::newRow("newer, wrong md5") << "2.0" << false << "0" << false << true << false;
        QTest::newRow("equal") << "1.9.9" << false << "0" << true << false << false;
        QTest::newRow("older, critical") << "1.9" << true << "0" << true << false << false;
        QTest::newRow("error 1") << "2.0" << false << "1" << true << false << false;
        QTest::newRow("no error attribute") << "2.0" << false << "" << true << true << true;
    }
    void feed()
    {
        QFETCH(QString, version);
        QFETCH(bool, critical);
        QFETCH(QString, error);
        QFETCH(bool, md5Right);
        QFETCH(bool, downloads);
        QFETCH(bool, installs);

        QVERIFY(writeZip(zipPath("u"), {{programName(), kProgram, 0755, false},
                                        {"lib/data.txt", "d", 0644, false}}));
        const QByteArray archive = readFile(zipPath("u"));
        QByteArray xml = updateFeedXml(version, critical, link(),
                                       md5Right ? md5Of(archive) : md5Of("other"), error);
        // The attribute is removed entirely, not left empty, for the "no error attribute" row.
        if (error.isEmpty())
            xml.replace(" error=\"\"", "");
        serve(xml, archive);

        Updater updater;
        QSignalSpy errors(&updater, &Updater::error);
        updater.startUpdate();
        // The first request must be the version request.
        QVERIFY(standIn_.waitForRequests(1));
        QCOMPARE(paths(standIn_).first(), kFeedPath);
        const QString program = pryx::updatePath() + programName();
        if (installs) {
            // Installation follows the download asynchronously, so QTRY waits for the program to
            // appear.
            QTRY_VERIFY(QFileInfo::exists(program));
            QVERIFY(QFileInfo(program).isExecutable());
            QCOMPARE(readFile(pryx::updatePath() + "lib/data.txt"), QByteArray("d"));
        } else if (downloads) {
            // A wrong sum shows up as one error after the download.
            QTRY_COMPARE(errors.count(), 1);
        } else {
            // Nothing is expected to happen, so a fixed wait gives any stray download time to show
            // in the request count.
            QTest::qWait(300);
        }
        QCOMPARE(paths(standIn_).size(), downloads ? 2 : 1);
        if (downloads)
            QCOMPARE(paths(standIn_).at(1), QByteArray("/files/u.zip"));
        // The downloaded archive is removed whether or not it was installed.
        QVERIFY(!QFileInfo::exists(Updater::archivePath()));
        QCOMPARE(QFileInfo::exists(pryx::updatePath()), installs);
        // An error is expected only for a download that failed its check.
        if (!downloads || installs)
            QCOMPARE(errors.count(), 0);
        // The reply's server element names the session and the server version.
        QCOMPARE(Session::instance()->session(), QString("s-42"));
        QCOMPARE(Session::instance()->version(), QString("7.1"));
    }

    void refusedArchiveFromFeed()
    {
        // "../escape" passes the md5 check but must be refused when the archive is unpacked.
        QVERIFY(writeZip(zipPath("u"), {{programName(), kProgram, 0755, false},
                                        {"../escape", "e", 0644, false}}));
        const QByteArray archive = readFile(zipPath("u"));
        serve(updateFeedXml("2.0", false, link(), md5Of(archive)), archive);
        Updater updater;
        QSignalSpy errors(&updater, &Updater::error);
        updater.startUpdate();
        QTRY_COMPARE(errors.count(), 1);
        // Two requests: the archive was downloaded before it was refused.
        QCOMPARE(paths(standIn_).size(), 2);
        QVERIFY(!QFileInfo::exists(pryx::updatePath()));
        QVERIFY(!QFileInfo::exists(pryx::dataPath() + "escape"));
    }

    // Only https links are followed: the others are refused before any
    // connection, also when an https link redirects to one.
    void refusedSchemes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("http") << "http";
        QTest::newRow("ftp") << "ftp";
        QTest::newRow("file") << "file";
        QTest::newRow("https redirected to http") << "redirect";
    }
    void refusedSchemes()
    {
        QFETCH(QString, kind);
        QVERIFY(writeZip(zipPath("u"), {{programName(), kProgram, 0755, false}}));
        const QByteArray archive = readFile(zipPath("u"));
        // A plain server that closes every connection. Its count must stay at zero to show that no
        // refused link was ever contacted.
        pryx::test::MuteServer plain(pryx::test::MuteServer::Close);
        QVERIFY(plain.listen());
        const QString port = QString::number(plain.port());
        QString target;
        // http and ftp links point at the plain server; the file link points at a local copy of a
        // valid archive.
        if (kind == "http" || kind == "redirect")
            target = "http://127.0.0.1:" + port + "/files/u.zip";
        else if (kind == "ftp")
            target = "ftp://127.0.0.1:" + port + "/u.zip";
        else
            target = QUrl::fromLocalFile(zipPath("u")).toString();
        QString link = target;
        if (kind == "redirect") {
            link = "https://" + standIn_.host() + "/moved/u.zip";
            standIn_.setScript(QJsonArray{QJsonObject{{"path", "^/moved/"}, {"redirect", target}}});
        }
        serve(updateFeedXml("2.0", false, link, md5Of(archive)), archive);

        Updater updater;
        QSignalSpy errors(&updater, &Updater::error);
        updater.startUpdate();
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 10000);
        // A short wait after the error, so a late connection to the plain server would still be
        // counted.
        QTest::qWait(200);
        // Clearing the script keeps the redirect from reaching later tests.
        standIn_.setScript(QJsonArray());
        QCOMPARE(plain.connections(), 0);
        const QByteArrayList asked = kind == "redirect" ? QByteArrayList{kFeedPath, "/moved/u.zip"}
                                                        : QByteArrayList{kFeedPath};
        QCOMPARE(paths(standIn_), asked);
        // The redirect row's error text is not checked; the other rows must name https.
        if (kind != "redirect")
            QVERIFY2(errors.first().first().toString().contains("https"),
                     qPrintable(errors.first().first().toString()));
        QVERIFY(!QFileInfo::exists(pryx::updatePath()));
    }

    // More than the limit is refused as soon as it shows: a declared
    // length at once, an undeclared one when the bytes pass it; nothing stays.
    void oversizedDownload_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<qint64>("limit");   // 0: the default
        QTest::addColumn<bool>("refused");
        // The default limit is 1 GiB, 1073741824 bytes, so a declared 1073741825 is one byte over.
        // 8 << 20 is 8388608, so 8388609 is one byte too many and 8388608 fits exactly.
        QTest::newRow("declared 1.5 GiB") << "size=-1&declare=1610612736" << qint64(0) << true;
        QTest::newRow("declared 1 GiB and a byte") << "size=-1&declare=1073741825" << qint64(0) << true;
        QTest::newRow("no length, endless") << "size=-1" << qint64(8 << 20) << true;
        QTest::newRow("no length, a byte too many") << "size=8388609" << qint64(8 << 20) << true;
        QTest::newRow("no length, exactly the limit") << "size=8388608" << qint64(8 << 20) << false;
    }
    void oversizedDownload()
    {
        QFETCH(QString, query);
        QFETCH(qint64, limit);
        QFETCH(bool, refused);
        // The default limit is checked on a fresh Updater before any override.
        QCOMPARE(Updater().sizeLimit(), qint64(1) << 30);
        // The md5 is of "x", so a download that is not refused fails its check instead.
        serve(updateFeedXml("2.0", false, "https://" + standIn_.host() + "/stream?" + query, md5Of("x")));
        Updater updater;
        if (limit)
            updater.setSizeLimit(limit);
        QSignalSpy errors(&updater, &Updater::error);
        QElapsedTimer clock;
        clock.start();
        updater.startUpdate();
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 30000);
        // Not refused: all of it came and was then found not to be the update.
        QVERIFY2(errors.first().first().toString().contains(refused ? "larger than allowed" : "damaged"),
                 qPrintable(errors.first().first().toString()));
        // Finishing under 20 s shows the refusal came early, not after reading 1.5 GiB or an
        // endless stream.
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
        // Two requests: the version request and the one download.
        QCOMPARE(paths(standIn_).size(), 2);
        QVERIFY(!QFileInfo::exists(Updater::archivePath()));
        QVERIFY(!QFileInfo::exists(pryx::updatePath()));
    }

    // The download goes to a file as it arrives: a 256 MiB download leaves
    // the peak memory of the process nearly where it was.
    void downloadIsStreamed()
    {
        // 256 MiB is 268435456 bytes, declared up front so the length is known from the headers.
        const qint64 size = qint64(256) << 20;
        serve(updateFeedXml("2.0", false,
                            "https://" + standIn_.host() + "/stream?size=" + QString::number(size)
                                + "&declare=" + QString::number(size),
                            md5Of("not these bytes")));
        // Reruns this same binary with --download-child, which main() routes to downloadChild
        // before any test runs.
        const pryx::test::ChildResult r = pryx::test::runChild(
            QCoreApplication::applicationFilePath(), {"--download-child"}, 90000);
        // The child exits 0 only after the updater reports an error, so any other result means the
        // download never finished.
        QVERIFY2(!r.timedOut && !r.crashed && r.exitCode == 0, (r.out + r.err).constData());
        // All of it came, and was found not to be the update.
        QVERIFY2(r.out.contains("error: The update is damaged."), r.out.constData());
        QCOMPARE(paths(standIn_).size(), 2);
        // Reads "key=number" from the child's output, giving -1 when the key is absent.
        const auto value = [&](const QByteArray &key) {
            const int at = r.out.indexOf(key + "=");
            return at < 0 ? -1 : r.out.mid(at + key.size() + 1).split('\n').first().toLongLong();
        };
        const qint64 before = value("peak-before");
        const qint64 after = value("peak-after");
        QVERIFY2(before > 0 && after > 0, r.out.constData());
        // Growth below 64 MiB, a quarter of the download, shows the bytes were not held in memory.
        QVERIFY2(after - before < (qint64(64) << 20),
                 qPrintable(QString("peak grew by %1 MiB").arg((after - before) >> 20)));
        QVERIFY(!QFileInfo::exists(pryx::updatePath()));
    }

    // An archive that would unpack past the limit is refused from its
    // directory, before a byte is written and without memory growth.
    void zipBomb_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<qint64>("declared");
        // 17 × 64 MiB is 1088 MiB, which is past 1 GiB although no single entry is; 16 entries
        // would make exactly 1 GiB.
        QTest::newRow("17 entries of 64 MiB") << 17 << (qint64(64) << 20);
        // One entry really holds 64 MiB but declares 2 GiB, so the declaration alone must be
        // enough to refuse it.
        QTest::newRow("one entry declaring 2 GiB") << 1 << (qint64(2) << 30);
    }
    void zipBomb()
    {
        QFETCH(int, entries);
        QFETCH(qint64, declared);
        // Each entry really inflates to 64 MiB of zeros.
        QVERIFY(writeBomb(zipPath("bomb"), entries, qint64(64) << 20, declared));
        const QByteArray body = readFile(zipPath("bomb"));
        // Under 2 MiB on disk confirms that the large sizes exist only in the directory.
        QVERIFY2(body.size() < (2 << 20), qPrintable(QString::number(body.size())));

        // Measured after writeBomb, which itself held 64 MiB of zeros, so the later comparison
        // covers only the refusals.
        const qint64 before = peakResident();
        QElapsedTimer clock;
        clock.start();
        const QString dest = work() + "/dest";
        QVERIFY(!extract(zipPath("bomb"), dest));
        // Under 5 s shows the refusal came from the directory, not from inflating a gigabyte or
        // more.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!QFileInfo::exists(dest));
        QCOMPARE(tree(work()), QStringList{"bomb.zip"});   // no staging folder left

        // The same as a downloaded update whose sum is right.
        Updater updater;
        expectArchive(updater, body);
        QSignalSpy errors(&updater, &Updater::error);
        installBody(updater, body);
        QCOMPARE(errors.count(), 1);
        // The message for an archive refused at unpacking, as reported through installArchive.
        QCOMPARE(errors.first().first().toString(), QStringLiteral("The update cannot be unpacked."));
        QVERIFY(!QFileInfo::exists(pryx::updatePath()));
        QCOMPARE(QDir(pryx::dataPath()).entryList({"update*"}, QDir::AllEntries), QStringList());
        // Growth under 32 MiB, half of one entry, shows nothing was inflated into memory.
        QVERIFY2(peakResident() - before < (qint64(32) << 20),
                 qPrintable(QString("peak grew by %1 MiB").arg((peakResident() - before) >> 20)));
    }

    // The limit counts: exactly at it unpacks, a byte over is refused.
    void unpackLimit()
    {
        // 600000 + 400000 is 1000000 bytes unpacked in all.
        QVERIFY(writeZip(zipPath("m"), {{"a.bin", QByteArray(600000, 'a'), 0644, false},
                                        {"b.bin", QByteArray(400000, 'b'), 0644, false}}));
        // The third argument is the unpack limit in bytes. 999999 is one under the total, so the
        // archive is refused and nothing is written.
        QVERIFY(!extract(zipPath("m"), work() + "/under", 999999));
        QVERIFY(!QFileInfo::exists(work() + "/under"));
        // A limit equal to the total unpacks both entries in full.
        QVERIFY(extract(zipPath("m"), work() + "/exact", 1000000));
        QCOMPARE(QFileInfo(work() + "/exact/a.bin").size(), qint64(600000));
        QCOMPARE(QFileInfo(work() + "/exact/b.bin").size(), qint64(400000));
    }

    // A failed request is reported and changes nothing.
    void unreachableFeed()
    {
        QFile::remove(updateFeedDir() + "/feed-linux_x86_64.xml");
        Updater updater;
        QSignalSpy errors(&updater, &Updater::error);
        updater.startUpdate();
        QTRY_COMPARE(errors.count(), 1);
        // Only the version request is made; no download follows a failed check.
        QCOMPARE(paths(standIn_), QByteArrayList{kFeedPath});
        QVERIFY(!QFileInfo::exists(pryx::updatePath()));
    }

    // An update host that accepts and never answers the version request, and
    // one that sends the download's headers and never its body: each ends
    // after the quiet time-out with one error naming it, leaves nothing in
    // the update folder, and a second check of the same run downloads once
    // the host has healed.
    void stallingHost_data()
    {
        QTest::addColumn<bool>("stallVersion");
        QTest::newRow("version request never answered") << true;
        QTest::newRow("download body never sent") << false;
    }
    void stallingHost()
    {
        QFETCH(bool, stallVersion);
        const QByteArray archive = pryx::test::updateArchive({{programName(), kProgram}});
        QVERIFY(!archive.isEmpty());
        if (stallVersion) {
            // The script holds every version request under the name "stall" until it is released.
            standIn_.setScript(QJsonArray{QJsonObject{{"path", "^/current_version_"}, {"hold", "stall"}}});
            serve(updateFeedXml("2.0", false, link(), md5Of(archive)), archive);
        } else {
            // This link's reply declares 1000 bytes and sends none of them.
            serve(updateFeedXml("2.0", false, "https://" + standIn_.host() + "/stream?size=0&declare=1000",
                                md5Of(archive)),
                  archive);
        }
        // The transfer time-out is shared through services(). It is saved here and restored after
        // the healed check.
        const int timeout = pryx::net::services().transferTimeoutMs;
        // 1500 ms keeps the row short; the error text shows it as 2 s.
        pryx::net::services().transferTimeoutMs = 1500;
        Updater updater;
        QSignalSpy errors(&updater, &Updater::error);
        QElapsedTimer clock;
        clock.start();
        updater.startUpdate();
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 15000);
        // 1400 ms rather than 1500 allows for timer slack while still showing that the error
        // waited for the time-out.
        QVERIFY2(clock.elapsed() >= 1400, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(errors.first().first().toString(), standIn_.host() + " did not answer within 2 s");
        // The wait shows that no second error follows the first.
        QTest::qWait(300);
        QCOMPARE(errors.count(), 1);
        QVERIFY(!QFileInfo::exists(Updater::archivePath()));
        QVERIFY(!QFileInfo::exists(pryx::updatePath()));

        // Healed: the next check of the same updater downloads and unpacks.
        standIn_.setScript(QJsonArray());
        standIn_.release("stall");
        serve(updateFeedXml("2.0", false, link(), md5Of(archive)), archive);
        updater.startUpdate();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(pryx::updatePath() + programName()), 15000);
        pryx::net::services().transferTimeoutMs = timeout;
        QCOMPARE(readFile(pryx::updatePath() + programName()), kProgram);
        // The healed check adds no error.
        QCOMPARE(errors.count(), 1);
        QVERIFY(!QFileInfo::exists(Updater::archivePath()));
        // One version request for each check (the held one is logged once released).
        QTRY_COMPARE(paths(standIn_).count(kFeedPath), 2);
        QCOMPARE(paths(standIn_).count("/files/u.zip"), 1);
    }

    // One check at once, one more when the single-shot timer runs out, none after.
    void rechecks()
    {
        pryx::test::MuteServer server(pryx::test::MuteServer::Close);
        QVERIFY(server.listen());
        // Checks go to a server that closes each connection, so each check fails quickly with one
        // error.
        qputenv("PRYX_UPDATE_HOST", server.host());
        Updater updater;
        QSignalSpy errors(&updater, &Updater::error);
        // startChecks makes the first check at once and leaves the recheck timer armed.
        updater.startChecks();
        QTRY_COMPARE(server.connections(), 1);
        QTRY_COMPARE(errors.count(), 1);
        QTimer *timer = updater.recheckTimer();
        QVERIFY(timer->isActive());
        QVERIFY(timer->isSingleShot());
        // 10800000 ms is 3 × 3600 × 1000, three hours.
        QCOMPARE(timer->interval(), 10800000);
        timer->start(20);   // the three hours pass
        QTRY_COMPARE(server.connections(), 2);
        // After the second check the timer stays stopped, so no third connection appears within
        // 200 ms.
        QTest::qWait(200);
        QCOMPARE(server.connections(), 2);
        QVERIFY(!timer->isActive());
        qputenv("PRYX_UPDATE_HOST", standIn_.host().toLatin1());
    }

    // The critical path runs in a child, which really quits or keeps running.
    void critical_data()
    {
        QTest::addColumn<bool>("withUpdater");
        QTest::newRow("no updater") << false;
        QTest::newRow("test updater") << true;
    }
    void critical()
    {
        QFETCH(bool, withUpdater);
        QVERIFY(writeZip(zipPath("u"), {{programName(), kProgram, 0755, false}}));
        const QByteArray archive = readFile(zipPath("u"));
        // Version 1.1 is newer than the child's 1.0, and the critical flag sends it down the
        // critical path.
        serve(updateFeedXml("1.1", true, link(), md5Of(archive)), archive);
        // Without an updater, the argument names a file that does not exist.
        const QString updaterZip = withUpdater ? zipPath("updater") : work() + "/none.zip";
        if (withUpdater)
            QVERIFY(writeZip(updaterZip, {{"pryxUpdater", kTestUpdater, 0755, false}}));

        const QString mark = work() + "/updater-ran";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PRYX_UPDATER_MARK", mark);
        // The child inherits the environment with the mark path added, and it is stopped after 20
        // s.
        const pryx::test::ChildResult r = pryx::test::runChild(
            QCoreApplication::applicationFilePath(), {"--critical-child", updaterZip}, 20000, env);
        QVERIFY(!r.timedOut && !r.crashed);
        QCOMPARE(paths(standIn_), (QByteArrayList{kFeedPath, "/files/u.zip"}));
        QCOMPARE(readFile(pryx::updatePath() + programName()), kProgram);
        // The updater archive is not left in the update folder.
        QVERIFY(!QFileInfo::exists(pryx::updatePath() + "pryxUpdater.zip"));
        if (withUpdater) {
            QCOMPARE(r.exitCode, 0);
            QVERIFY2(!r.out.contains("kept running"), r.out.constData());
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(mark), 5000);
            // The mark holds the update folder in canonical form, so the updater ran from there.
            QTRY_COMPARE(readFile(mark).trimmed(),
                         QDir(pryx::updatePath()).canonicalPath().toLocal8Bit());
        } else {
            // Exit code 3 comes from criticalChild: the failure was reported and the process kept
            // running.
            QCOMPARE(r.exitCode, 3);
            QVERIFY2(r.out.contains("kept running: The update could not be installed"),
                     r.out.constData());
        }
    }
};

// Child modes are chosen before any QCoreApplication exists, since each child makes its own and a
// process may have only one. Otherwise the tests run as usual.
int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--critical-child") == 0)
        return criticalChild(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], "--download-child") == 0)
        return downloadChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestUpdater test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_updater.moc"
