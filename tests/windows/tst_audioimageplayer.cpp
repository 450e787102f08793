// The image-with-audio player: its page, play and stop through the page's
// clicks, a bad file, closing while playing, and "-o" in a child process.

#include <QtTest>

#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QScreen>
#include <QtEndian>

#include <cmath>

#include <sys/stat.h>

#include "core/base/setting.h"
#include "support/pryxchild.h"
#include "support/quickitems.h"
#include "support/qmlstandins.h"
#include "support/soundserver.h"
#include "support/testsupport.h"
#include "support/xkeyclient.h"
#include "windows/audioimagefile.h"
#include "windows/audioimageplayer.h"

namespace {

// Encodes v as 4 little-endian bytes and keeps the first ones, so le(v, 2) gives the low 16 bits.
QByteArray le(quint32 v, int bytes)
{
    QByteArray b(4, 0);
    qToLittleEndian(v, reinterpret_cast<uchar *>(b.data()));
    return b.left(bytes);
}

// 48 samples per ms at 48000 Hz, mono 16-bit: 300 ms gives 14400 samples, 28800 bytes. The 36 in
// the RIFF size is WAVE, the fmt chunk and the data header.
QByteArray toneWav(int ms)
{
    QByteArray pcm;
    for (int i = 0; i < 48 * ms; ++i)
        pcm += le(quint16(qint16(12000 * std::sin(2 * M_PI * 440 * i / 48000))), 2);
    return "RIFF" + le(quint32(36 + pcm.size()), 4) + "WAVE" + "fmt " + le(16, 4) + le(1, 2)
           + le(1, 2) + le(48000, 4) + le(96000, 4) + le(2, 2) + le(16, 2) + "data"
           + le(quint32(pcm.size()), 4) + pcm;
}

// A red picture, so a screenshot shows whether it is on the page.
QByteArray redPng()
{
    // 320 × 200, the size opensWithPicture expects as the picture's sourceSize.
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Null when the QML root is missing or no item has that objectName.
QQuickItem *item(QQuickView &v, const char *name)
{
    return v.rootObject() ? v.rootObject()->findChild<QQuickItem *>(QLatin1String(name)) : nullptr;
}

} // namespace

class TestAudioImagePlayer : public QObject
{
    Q_OBJECT
    CoreStandIn core_;
    QString dir_;
    pryx::test::SoundServer sound_;
    bool haveSound_ = false;

    // Writes the red PNG and the tone through the library. Returns an empty string if the write
    // fails.
    QString makeFile(const QString &name, int ms)
    {
        AudioImageFile file;
        file.setPath(dir_ + "/" + name);
        return file.write(redPng(), toneWav(ms)) ? file.path() : QString();
    }

    // In a QQuickView scene coordinates are window coordinates, so the mapped centre can be passed
    // to mouseClick directly.
    static void click(QQuickView &view, QQuickItem *target)
    {
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

private slots:
    void initTestCase()
    {
        AudioImageFile::setLibraryPath(QStringLiteral(PRYX_BINARY_DIR "/bin/audiolib.so"));
        BasicWindow::setCoreObject(&core_);
        // Window titles end in this name, as in "Player - " followed by it.
        Setting::instance()->setValue(QStringLiteral("username"), QStringLiteral("anna"));
        dir_ = QDir::tempPath() + "/player";
        QVERIFY(QDir().mkpath(dir_));
        haveSound_ = sound_.start();
    }
    void cleanupTestCase() { sound_.stop(); }

    void opensWithPicture()
    {
        const QString path = makeFile("open.pia", 100);
        QVERIFY(!path.isEmpty());
        AudioImagePlayer player;
        player.setFile(path);
        player.show();
        QVERIFY(QTest::qWaitForWindowExposed(&player));
        QCOMPARE(player.title(), QStringLiteral("Player - anna"));
        QCOMPARE(player.objectName(), QStringLiteral("PlayerWidget"));
        QVERIFY(player.isMovable());
        QCOMPARE(player.errorText(), QString());
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Horizontally: half the available width minus half the window. Vertically: half the
        // available height minus 315.
        QCOMPARE(player.x(), area.width() / 2 - player.width() / 2);
        QCOMPARE(player.y(), area.height() / 2 - 315);
        auto *picture = item(player, "picture");
        QVERIFY(picture);
        QTRY_COMPARE(picture->property("status").toInt(), 1); // Image.Ready
        QCOMPARE(picture->property("sourceSize").toSize(), QSize(320, 200));
        QVERIFY(item(player, "overlay")->isVisible());
        QVERIFY(item(player, "playIcon")->isVisible());
        QVERIFY(!item(player, "errorText")->isVisible());
        const QImage shot = player.grabWindow();
        const QPointF c = picture->mapToScene(QPointF(picture->width() / 2, picture->height() / 4));
        // grabWindow returns device pixels, so the point is scaled by the device pixel ratio.
        const QColor seen = shot.pixelColor(c.toPoint() * player.devicePixelRatio());
        QVERIFY2(seen.red() > 150 && seen.green() < 60, qPrintable(seen.name()));
    }

    // A damaged file is named on the page, in the program's language.
    void badFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("language");
        // The image length field holds 0xFFFF (low bytes first) and the audio length is 0, yet no
        // payload follows the 28 bytes.
        const QByteArray pastTheEnd = QByteArray("PRYXPIA\0", 8) + le(1, 4) + QByteArray("\xff\xff\0\0\0\0\0\0", 8)
                                      + QByteArray(8, 0);
        // Both lengths are zero and one extra byte follows.
        const QByteArray trailing = QByteArray("PRYXPIA\0", 8) + le(1, 4) + QByteArray(16, 0) + "x";
        for (const char *language : {"en", "ru"}) {
            QTest::addRow("empty, %s", language) << QByteArray() << language;
            QTest::addRow("wrong magic, %s", language) << QByteArray(40, 'x') << language;
            QTest::addRow("lengths past the end, %s", language) << pastTheEnd << language;
            QTest::addRow("trailing bytes, %s", language) << trailing << language;
        }
    }
    void badFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, language);
        // Set before the player is built so its texts are translated. The scope guard restores
        // English even when a check fails and returns early.
        Setting::instance()->setLanguage(language);
        const auto english = qScopeGuard([] { Setting::instance()->setLanguage(QStringLiteral("en")); });
        const QString path = dir_ + "/bad.pia";
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        AudioImagePlayer player;
        player.setFile(path);
        player.show();
        QVERIFY(QTest::qWaitForWindowExposed(&player));
        QVERIFY(player.errorText().contains(path));
        if (language == QLatin1String("ru")) {
            // With the path removed, which may itself hold Latin letters, a message with no A-Z
            // letters left is fully translated.
            QVERIFY2(!QString(player.errorText()).remove(path).contains(QRegularExpression("[A-Za-z]")),
                     qPrintable(player.errorText()));
            QCOMPARE(player.title(), QString::fromUtf8("Проигрыватель - anna"));
        }
        auto *text = item(player, "errorText");
        QVERIFY(text && text->isVisible());
        QCOMPARE(text->property("text").toString(), player.errorText());
        QVERIFY(!item(player, "overlay")->isVisible());
        // Play on a file that failed to read must not start.
        player.playAudio();
        QTest::qWait(100);
        QVERIFY(!player.isPlay());
        // The file is left as it was.
        QCOMPARE(QFileInfo(path).size(), qint64(bytes.size()));
    }

    // Without the library the player opens empty, and play ends at once.
    void withoutLibrary()
    {
        const QString path = makeFile("nolib.pia", 100);
        // The path is switched only around setFile, so reading fails for lack of the library,
        // while later cases again see the built one.
        AudioImageFile::setLibraryPath(dir_ + "/none.so");
        AudioImagePlayer player;
        player.setFile(path);
        AudioImageFile::setLibraryPath(QStringLiteral(PRYX_BINARY_DIR "/bin/audiolib.so"));
        player.show();
        QVERIFY(QTest::qWaitForWindowExposed(&player));
        // A missing library gives no error text on the page, unlike a damaged file.
        QCOMPARE(player.errorText(), QString());
        QSignalSpy changed(&player, &AudioImagePlayer::isPlayChanged);
        player.playAudio();
        // One change for the start and one for the end.
        QTRY_VERIFY(changed.count() >= 2);
        QVERIFY(!player.isPlay());
        QVERIFY(item(player, "overlay")->isVisible());
    }

    // Overlay click plays, picture click stops, a second play starts again.
    void playAndStopByClicks()
    {
        if (!haveSound_)
            QSKIP("no PulseAudio server could be started here");
        const QString path = makeFile("long.pia", 5000);
        AudioImagePlayer player;
        player.setFile(path);
        player.show();
        QVERIFY(QTest::qWaitForWindowExposed(&player));
        auto *overlay = item(player, "overlay");
        for (int round = 0; round < 2; ++round) {
            click(player, overlay);
            QTRY_VERIFY_WITH_TIMEOUT(player.isPlay(), 3000);
            QTRY_VERIFY(!overlay->isVisible());
            click(player, item(player, "picture"));
            QTRY_VERIFY_WITH_TIMEOUT(!player.isPlay(), 3000);
            QTRY_VERIFY(overlay->isVisible());
        }
    }

    // The same from the keyboard, keys typed through the X server: Tab
    // reaches the picture, Space plays, Return stops.
    void playAndStopByKeys()
    {
        if (!haveSound_)
            QSKIP("no PulseAudio server could be started here");
        pryx::test::XKeyClient keys;
        QVERIFY(keys.isOpen());
        AudioImagePlayer player;
        player.setFile(makeFile("keys.pia", 5000));
        player.show();
        QVERIFY(QTest::qWaitForWindowExposed(&player));
        // Keys typed through the X server go to the focused window, so the player must be active
        // first.
        QVERIFY(pryx::test::activateWindow(&player));
        auto *overlay = item(player, "overlay");
        keys.chord({0xff09});   // Tab
        // One Tab gives focus to an item that accepts Tab focus.
        QTRY_VERIFY(player.activeFocusItem() && player.activeFocusItem()->activeFocusOnTab());
        for (int round = 0; round < 2; ++round) {
            keys.chord({0x20});   // Space
            QTRY_VERIFY_WITH_TIMEOUT(player.isPlay(), 3000);
            QTRY_VERIFY(!overlay->isVisible());
            keys.chord({0xff0d});   // Return
            QTRY_VERIFY_WITH_TIMEOUT(!player.isPlay(), 3000);
            QTRY_VERIFY(overlay->isVisible());
        }
    }

    void playsToTheEnd()
    {
        if (!haveSound_)
            QSKIP("no PulseAudio server could be started here");
        AudioImagePlayer player;
        player.setFile(makeFile("short.pia", 300));
        player.show();
        QVERIFY(QTest::qWaitForWindowExposed(&player));
        player.playAudio();
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlay(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlay(), 5000);
        // A run that reached its end leaves no error.
        QCOMPARE(player.file()->errorString(), QString());
    }

    // Closing while the sound plays stops and joins the playback thread.
    void closeWhilePlaying()
    {
        if (!haveSound_)
            QSKIP("no PulseAudio server could be started here");
        auto *player = new AudioImagePlayer;
        // QPointer clears itself once deleteLater has deleted the player; this is how the test
        // sees that the close has finished.
        QPointer<AudioImagePlayer> guard(player);
        // Closing leads to deletion, so the destructor, which stops playback, runs as part of the
        // close.
        connect(player, &BasicWindow::closed, player, &QObject::deleteLater);
        player->setFile(makeFile("close.pia", 5000));
        player->show();
        QVERIFY(QTest::qWaitForWindowExposed(player));
        player->playAudio();
        QTRY_VERIFY_WITH_TIMEOUT(player->isPlay(), 3000);
        QElapsedTimer t;
        t.start();
        player->close();
        QTRY_VERIFY(guard.isNull());
        QVERIFY(t.elapsed() < 3000);
    }

    // "-o" with a FIFO: the program names the file on the page and runs on
    // instead of waiting for a writer.
    void commandLineFifoRefused()
    {
        const QString fifo = pryx::test::testRoot() + "/player-fifo.pia";
        QFile::remove(fifo);
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        pryx::test::RunningChild child;
        // The child must log that the event loop has started and then report the refused FIFO
        // while still running: it neither blocked on the open nor exited.
        QVERIFY(child.start(pryx::test::programPath(), {"-debug", "-o", fifo}));
        QVERIFY2(child.waitFor("starting event loop", 15000), child.output().constData());
        QVERIFY2(child.waitFor("not a regular file", 5000), child.output().constData());
        QVERIFY(child.running());
        child.stop();
        QFile::remove(fifo);
    }

    // "-o file.pia" opens the player with the picture.
    void commandLineOpensPlayer()
    {
        // The window is found and read through X, so the case needs xdotool and a real display.
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("xdotool is not installed");
        if (qEnvironmentVariable("QT_QPA_PLATFORM") == "offscreen")
            QSKIP("needs the X display");
        const QString path = makeFile("cli.pia", 100);
        // Logged in: no login window opens over the player.
        Setting::instance()->setValue(QStringLiteral("token"), QStringLiteral("test-token"));
        // Written out so that the separate child process reads the token.
        QVERIFY(Setting::instance()->flush());
        QProcess child;
        child.start(pryx::test::programPath(), {"-o", path});
        QVERIFY(child.waitForStarted());
        QString id;
        QElapsedTimer t;
        t.start();
        // Polls every 200 ms, for up to 30 s, for a visible window of this child whose name starts
        // with Player; the first id listed is used.
        while (id.isEmpty() && t.elapsed() < 30000) {
            QTest::qWait(200);
            QProcess find;
            find.start("xdotool", {"search", "--onlyvisible", "--pid",
                                   QString::number(child.processId()), "--name", "^Player"});
            find.waitForFinished(5000);
            id = QString::fromLatin1(find.readAllStandardOutput()).split('\n').value(0).trimmed();
        }
        QVERIFY2(!id.isEmpty(), "no player window");
        // Read straight from the X server. Shown is not yet drawn: look
        // until the picture is there. The picture sits in the middle of the
        // 800 x 600 panel.
        QImage image;
        QColor seen;
        t.restart();
        do {
            QTest::qWait(100);
            // The X window id lets the screen read the child's window straight from the server.
            image = QGuiApplication::primaryScreen()->grabWindow(id.toULong()).toImage();
            if (!image.isNull())
                seen = image.pixelColor(image.width() / 2, image.height() / 2 - 100);
        } while (!(seen.red() > 120 && seen.green() < 60) && t.elapsed() < 30000);
        // The child is ended before the checks so that a failing check does not leave it running.
        child.terminate();
        QVERIFY(child.waitForFinished(5000));
        QVERIFY(!image.isNull());
        QVERIFY2(seen.red() > 120 && seen.green() < 60, qPrintable(seen.name()));
    }

    // A second "-o" (handed to the running program) opens its player down
    // and right of the first one, not over it; as the X server places them.
    void secondPlayerBesideTheFirst()
    {
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("xdotool is not installed");
        if (qEnvironmentVariable("QT_QPA_PLATFORM") == "offscreen")
            QSKIP("needs the X display");
        Setting::instance()->setValue(QStringLiteral("token"), QStringLiteral("test-token"));
        QVERIFY(Setting::instance()->flush());
        pryx::test::RunningChild first;
        QVERIFY(first.start(pryx::test::programPath(), {"-o", makeFile("one.pia", 100)}));
        // Ids of the visible windows of the first instance whose names start with Player; empty
        // lines are dropped.
        const auto players = [&] {
            const auto r = pryx::test::runChild("xdotool", {"search", "--onlyvisible", "--pid",
                                                            QString::number(first.pid()), "--name", "^Player"});
            return QString::fromLatin1(r.out).split('\n', Qt::SkipEmptyParts);
        };
        QVERIFY2(pryx::test::waitUntil([&] { return players().size() == 1; }, 30000), "no first player");
        QProcess second;
        second.start(pryx::test::programPath(), {"-o", makeFile("two.pia", 100)});
        // The second instance only passes its file on, so it must exit, and the new window then
        // belongs to the first instance's pid.
        QVERIFY(second.waitForFinished(15000));
        QVERIFY2(pryx::test::waitUntil([&] { return players().size() == 2; }, 15000), "no second player");
        QList<QPoint> places;
        for (const QString &id : players()) {
            const auto r = pryx::test::runChild("xdotool", {"getwindowgeometry", id});
            const auto m = QRegularExpression("Position: (-?\\d+),(-?\\d+)").match(QString::fromLatin1(r.out));
            QVERIFY2(m.hasMatch(), r.out.constData());
            places << QPoint(m.captured(1).toInt(), m.captured(2).toInt());
        }
        first.stop();
        // Sorted by x so places[0] is the left window. For windows at (100, 80) and (130, 110) the
        // difference is (30, 30), down and right.
        std::sort(places.begin(), places.end(), [](const QPoint &a, const QPoint &b) { return a.x() < b.x(); });
        QCOMPARE(places[1] - places[0], QPoint(30, 30));
    }
};

// A full GUI application, because these cases show windows.
QTEST_MAIN(TestAudioImagePlayer)
#include "tst_audioimageplayer.moc"
