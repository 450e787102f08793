// Every page and component in the resources loads without a QML warning; the
// names pages use on "core", "settings", "window" and "message" exist; every
// resource path named in the pages and in the C++ sources exists; the
// artwork, icon, palette, fonts and translations are in place.
#include "core/base/setting.h"
#include "core/core.h"
#include "windows/basicwindow.h"
#include "windows/messagedialog.h"

#include "support/logcollector.h"
#include "support/qmlstandins.h"
#include "support/quickitems.h"

#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QQmlContext>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTranslator>
#include <QtTest>

namespace {
// Pages shown by views of their own (capture surface, panorama editor,
// player) with other context objects; their own tests load them.
const QStringList kOwnViewPages = {"SurfaceWindow.qml", "SurfacePonoram.qml",
                                   "EditPonoramPage.qml", "AudioPlayer.qml"};
// The annotation toolbar lies only on those capture views, whose "surface"
// and "core" it reads; tst_toolbar loads it with them.
const QStringList kCaptureViewComponents = {"ToolBar.qml", "AreaToolBar.qml"};
// Resources that the updater's build step provides.
const QStringList kProvidedElsewhere = {":/zip/bin/pryxUpdater.zip"};

// Hosts one page URL as a frameless window, with a real MessageDialog as "message" and a fixed
// "errorText" in the root context, so the tests load pages against the same context names the
// program uses.
class PageWindow : public BasicWindow
{
public:
    // url_ and dialog_ are both constructed before the constructor body runs setup().
    explicit PageWindow(const QString &url) : url_(url) { setup(); }
protected:
    // Sets the flags and context properties before loadPage, so bindings that read "message" or
    // "errorText" already resolve while the page is created.
    void init() override
    {
        setFlags(Qt::Window | Qt::FramelessWindowHint);
        rootContext()->setContextProperty(QStringLiteral("message"), &dialog_);
        rootContext()->setContextProperty(QStringLiteral("errorText"), QStringLiteral("An error"));
        loadPage(url_);
    }
private:
    QString url_;
    MessageDialog dialog_;
};

// Walks root recursively and keeps only files; empty filters keep every file. The sort gives data
// rows and error lists a stable order from run to run.
QStringList resourceFiles(const QString &root, const QStringList &filters = {})
{
    QStringList out;
    QDirIterator it(root, filters, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
}

// Returns an empty string when the file can't be opened, so an unreadable source yields no matches
// instead of failing here.
QString readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// QML and script texts without their line comments.
QString codeOf(const QString &path)
{
    QString text = readAll(path);
    text.remove(QRegularExpression(QStringLiteral("(^|\\s)//[^\\n]*")));
    return text;
}

// A name counts if it is a property or any method, signal or slot with that name, whatever its
// parameters. Inherited members count too, since both lookups include superclasses.
bool hasMember(const QMetaObject *mo, const QString &name)
{
    if (mo->indexOfProperty(name.toLatin1().constData()) >= 0)
        return true;
    for (int i = 0; i < mo->methodCount(); ++i) {
        if (QString::fromLatin1(mo->method(i).name()) == name)
            return true;
    }
    return false;
}

const QMetaObject *coreMeta() { return &Core::staticMetaObject; }
} // namespace

// core_ is shared by every test; tests that change its login state or last link put them back
// before returning.
class TstPages : public QObject
{
    Q_OBJECT
    CoreStandIn core_;

private slots:
    void initTestCase() { BasicWindow::setCoreObject(&core_); }

    void loadsWithoutWarnings_data()
    {
        QTest::addColumn<QString>("url");
        // Fewer than 20 pages would mean the resource tree is missing or moved, and the test would
        // pass with almost no rows.
        const QStringList files = resourceFiles(QStringLiteral(":/qml/qml"), {"*.qml"});
        QVERIFY(files.size() >= 20);
        for (const QString &f : files) {
            // Skipped pages need context objects PageWindow does not provide and would warn for
            // that reason alone.
            if (kOwnViewPages.contains(QFileInfo(f).fileName())
                || kCaptureViewComponents.contains(QFileInfo(f).fileName()))
                continue;
            // mid(9) drops ":/qml/qml", so ":/qml/qml/Window/A.qml" gives the row "/Window/A.qml"
            // and the URL "qrc:/qml/qml/Window/A.qml".
            QTest::newRow(qPrintable(f.mid(9))) << QString("qrc" + f);
        }
    }
    void loadsWithoutWarnings()
    {
        QFETCH(QString, url);
        // Created before the window and read after the inner block ends, so warnings raised while
        // the page is built, retranslated and destroyed are all collected.
        pryx::test::LogCollector warnings;
        {
            PageWindow w(url);
            QCOMPARE(w.status(), QQuickView::Ready);
            QVERIFY(w.rootObject());
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // A short wait lets bindings, timers and the first frame run, since some warnings
            // appear only then.
            QTest::qWait(20);
            // Once more in the other language and with no login.
            QTranslator ru;
            QVERIFY(ru.load(QStringLiteral(":/translate/pryx.qm")));
            QCoreApplication::installTranslator(&ru);
            // Logged-out state and the Russian texts are applied together, and languageChanged
            // makes the page evaluate its bindings again. Both are restored before the window
            // closes, so later rows start logged in and untranslated.
            core_.account_.setAuth(false);
            emit core_.languageChanged();
            QTest::qWait(20);
            core_.account_.setAuth(true);
            QCoreApplication::removeTranslator(&ru);
            emit core_.languageChanged();
            w.close();
        }
        QCOMPARE(warnings.takeWarnings(), QStringList());
    }

    // In Russian every text shown lies whole inside the card of its window:
    // none cut by its item (elided) or running past the card's edge.
    void russianTextsFitTheirWindows_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("state");
        QTest::newRow("main, logged in") << "MainToolPage" << "";
        QTest::newRow("main, last link") << "MainToolPage" << "last link";
        QTest::newRow("main, logged out") << "MainToolPage" << "logged out";
        QTest::newRow("settings, web service") << "SettingPage" << "pryx";
        QTest::newRow("settings, ftp") << "SettingPage" << "ftp";
        QTest::newRow("settings, dropbox") << "SettingPage" << "dropbox";
        QTest::newRow("settings, settings tab") << "SettingPage" << "tab 1";
        QTest::newRow("settings, hot key tab") << "SettingPage" << "tab 2";
        for (const char *page : {"RegistrationPage", "ProxyPage", "UploadPage", "LastUploadPage", "ErrorDialog",
                                 "MessagePage"})
            QTest::newRow(page) << QString(page) << "";
    }
    void russianTextsFitTheirWindows()
    {
        QFETCH(QString, page);
        QFETCH(QString, state);
        QTranslator ru;
        QVERIFY(ru.load(QStringLiteral(":/translate/pryx.qm")));
        QCoreApplication::installTranslator(&ru);
        // Only "logged out" clears the login, and only "last link" sets a link. The scope guard
        // below undoes both, and removes the translator, even when a QVERIFY returns early.
        core_.account_.setAuth(state != "logged out");
        core_.lastLink_ = state == "last link" ? QStringLiteral("https://example.org/s/1") : QString();
        const auto restore = qScopeGuard([&] {
            QCoreApplication::removeTranslator(&ru);
            core_.account_.setAuth(true);
            core_.lastLink_.clear();
        });
        PageWindow w("qrc:/qml/qml/Window/" + page + ".qml");
        QQuickItem *root = w.rootObject();
        QVERIFY(root);
        // "tab 2" gives mid(4) == "2", so currentTab becomes 2. Any other SettingPage state, such
        // as "ftp", is the target of the storage tab.
        if (state.startsWith("tab "))
            root->setProperty("currentTab", state.mid(4).toInt());
        else if (page == "SettingPage")
            pryx::test::itemNamed(root, "storageTab")->setProperty("target", state);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(50);
        // The card is the root inset by the shadow margin on each side, then widened by half a
        // pixel for rounding. A 400x300 root with m = 10 gives (9.5, 9.5, 381, 281).
        const int m = w.shadowMargin();
        const QRectF card = QRectF(m, m, root->width() - 2 * m, root->height() - 2 * m).adjusted(-0.5, -0.5, 0.5, 0.5);
        QStringList cut;
        for (QQuickItem *item : root->findChildren<QQuickItem *>()) {
            // The exact class name picks only plain Text items. Hidden items and blank texts are
            // not checked.
            if (qstrcmp(item->metaObject()->className(), "QQuickText") != 0 || !item->isVisible())
                continue;
            const QString text = item->property("text").toString();
            if (text.trimmed().isEmpty())
                continue;
            const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            // A text counts as cut if Text reports it elided, if its content is wider than the
            // item by more than half a pixel, or if its scene rectangle leaves the card.
            if (item->property("truncated").toBool() || item->property("contentWidth").toReal() > item->width() + 0.5
                || !card.contains(r))
                cut << QStringLiteral("\"%1\" at %2,%3 %4x%5").arg(text).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
    }

    void namesExistOnContextObjects_data()
    {
        QTest::addColumn<QString>("file");
        // Scripts are checked as well. The capture-view components stay in, because the names they
        // use must exist even though they are not loaded here.
        for (const QString &f : resourceFiles(QStringLiteral(":/qml/qml"), {"*.qml", "*.js"})) {
            if (!kOwnViewPages.contains(QFileInfo(f).fileName()))
                QTest::newRow(qPrintable(f.mid(9))) << f;
        }
    }
    void namesExistOnContextObjects()
    {
        QFETCH(QString, file);
        // Maps each context name that pages use to the class whose members it must have.
        const QHash<QString, const QMetaObject *> objects = {
            {"core", coreMeta()},
            {"settings", &Setting::staticMetaObject},
            {"window", &BasicWindow::staticMetaObject},
            {"message", &MessageDialog::staticMetaObject},
        };
        const QString code = codeOf(file);
        // The look-behind skips names reached through another object or part of a longer word,
        // such as "root.window.x" or "mycore.x". "core.uploadFile(" captures "core" and
        // "uploadFile".
        QRegularExpression use(QStringLiteral("(?<![\\w.])(core|settings|window|message)\\.([A-Za-z_]\\w*)"));
        QStringList missing;
        for (auto it = use.globalMatch(code); it.hasNext();) {
            const auto m = it.next();
            // The value lookup can't miss, because the first group only ever matches the four keys
            // above.
            if (!hasMember(objects.value(m.captured(1)), m.captured(2)))
                missing << m.captured(0);
        }
        // A name used many times in one file is reported once.
        missing.removeDuplicates();
        QCOMPARE(missing, QStringList());
    }

    // Every ":/" and "qrc:/" literal in the pages and the C++ sources names a
    // resource; a literal continued with "+" is a prefix of one.
    void namedResourcesExist()
    {
        // Sources are the pages from the resources plus the C++ under these folders of the source
        // tree that PRYX_SOURCE_DIR names at build time.
        QStringList sources = resourceFiles(QStringLiteral(":/qml/qml"), {"*.qml", "*.js"});
        for (const char *dir : {"core", "capture", "editor", "network", "platform", "windows"}) {
            QDirIterator it(QStringLiteral(PRYX_SOURCE_DIR "/") + dir, {"*.cpp", "*.h"}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                sources << it.next();
        }
        // Every resource file, used to check prefixes of literals continued with "+".
        const QStringList all = resourceFiles(QStringLiteral(":/"));
        // ":/" followed by "/" is a URL scheme separator, not a resource.
        QRegularExpression lit(QStringLiteral("\"(?:qrc)?(:/[^\"/][^\"]*)\"(\\s*\\+)?"));
        QStringList missing;
        int checked = 0;
        for (const QString &src : sources) {
            const QString text = readAll(src);
            for (auto it = lit.globalMatch(text); it.hasNext();) {
                const auto m = it.next();
                const QString path = m.captured(1);
                // Literals with '%' are templates filled by arg() and name no single path.
                if (path.contains('%') || kProvidedElsewhere.contains(path))
                    continue;
                ++checked;
                bool ok;
                // "\"qrc:/qml/qml/Window/\" + page" captures ":/qml/qml/Window/" with a "+", so it
                // passes if any resource starts with it. A path ending in '/' must be a folder,
                // and anything else must be a file.
                if (!m.captured(2).isEmpty())
                    ok = std::any_of(all.begin(), all.end(), [&](const QString &f) { return f.startsWith(path); });
                else if (path.endsWith('/'))
                    ok = QDir(path).exists();
                else
                    ok = QFile::exists(path);
                if (!ok)
                    missing << QFileInfo(src).fileName() + ": " + path;
            }
        }
        // Guards against the pattern or the source list silently matching nothing.
        QVERIFY(checked > 10);
        missing.removeDuplicates();
        QCOMPARE(missing, QStringList());
    }

    // The pictures that pages and the program name, with the 2x faces of the
    // rendered ones.
    void artwork_data()
    {
        QTest::addColumn<QString>("path");
        const QStringList icons = {"main_ico", "fb", "tw", "vk", "od", "fragment", "screen",
                                   "history", "setting", "open", "copy"};
        for (const QString &n : icons)
            QTest::newRow(qPrintable(n)) << ":/icon/image/icon/" + n + ".png";
        QStringList comp = {"close", "close_enter", "turn", "turn_enter", "login_button_background",
                            "dark_button_background", "shadow", "magnifier_background",
                            "magnifier_hotspot", "close_window_background", "close_edit_ponoram"};
        // Gives the 8 names from "checkbox_select_enter" to "radio_unselect_over".
        for (const char *kind : {"checkbox", "radio"})
            for (const char *on : {"select", "unselect"})
                for (const char *hover : {"enter", "over"})
                    comp << QString("%1_%2_%3").arg(kind, on, hover);
        // Gives the four tooltip corners, such as "toolTip_background_left_bottom".
        for (const char *side : {"left", "right"})
            for (const char *edge : {"bottom", "top"})
                comp << QString("toolTip_background_%1_%2").arg(side, edge);
        // Gives 6 names: each settings tab and its "_check" face.
        for (const char *tab : {"storage", "setting", "hoot"})
            comp << QString("setting_tool_%1").arg(tab) << QString("setting_tool_%1_check").arg(tab);
        for (const QString &n : comp)
            QTest::newRow(qPrintable(n)) << ":/component/image/component/" + n + ".png";
        for (const char *n : {"rounded_edge", "background", "avatar_default", "platform_start_win",
                              "platform_start_win_en", "center_key_pos", "ponoram_preview_background",
                              "scroll_dialog_background", "ponoram_arrow"})
            QTest::newRow(n) << QString(":/image/image/image/%1.png").arg(n);
        QTest::newRow("old avatar folder") << ":/images/images/avatar_default.png";
        QTest::newRow("play-icon") << ":/image/image/component/play-icon.png";
        for (const char *n : {"zoom_minus_control", "zoom_plus_control", "zoom_hover_background",
                              "zoom_press_background"})
            QTest::newRow(n) << QString(":/icon/image/component/%1.png").arg(n);
        QTest::newRow("cross_cursor") << ":/cursor/image/cursor/cross_cursor.png";
    }
    void artwork()
    {
        QFETCH(QString, path);
        const QImage one(path);
        QVERIFY2(!one.isNull(), qPrintable(path));
        QString twoPath = path;
        twoPath.replace(".png", "@2x.png");
        const QImage two(twoPath);
        QVERIFY2(!two.isNull(), qPrintable(twoPath));
        QCOMPARE(two.size(), one.size() * 2);
        // Nothing rendered empty.
        bool painted = false;
        // Stops at the first pixel with non-zero alpha. Only the 1x face is checked for this.
        for (int y = 0; y < one.height() && !painted; ++y)
            for (int x = 0; x < one.width() && !painted; ++x)
                painted = qAlpha(one.pixel(x, y)) > 0;
        QVERIFY(painted);
    }

    void programIcon()
    {
        // Both icon paths must load and give pixmaps at 16 and 48 pixels.
        for (const char *p : {":/icon/image/icon.ico", ":/icon/image/icon/icon.ico"}) {
            QIcon icon(QString::fromLatin1(p));
            QVERIFY2(!icon.isNull(), p);
            QVERIFY(!icon.pixmap(16, 16).isNull());
            QVERIFY(!icon.pixmap(48, 48).isNull());
        }
    }

    void busyAnimation()
    {
        QImageReader gif(QStringLiteral(":/component/image/component/download.gif"));
        QVERIFY(gif.supportsAnimation());
        // More than 4 frames, so the animation has frames to cycle through.
        QVERIFY(gif.imageCount() > 4);
    }

    // x is an offset into the strip, read at column x + 7. The rows cover the white left end, the
    // hue sweep, the dark run to black and the last two frame columns.
    void palette_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<QString>("colour");
        QTest::newRow("-2") << -2 << "#ffffff";
        QTest::newRow("1") << 1 << "#ffffff";
        QTest::newRow("2") << 2 << "#b80000";
        QTest::newRow("7, the default") << 7 << "#ba0500";
        QTest::newRow("55") << 55 << "#b9ba00";
        QTest::newRow("109") << 109 << "#00ba01";
        QTest::newRow("163") << 163 << "#00b9ba";
        QTest::newRow("217") << 217 << "#0100ba";
        QTest::newRow("271") << 271 << "#ba00b9";
        QTest::newRow("322") << 322 << "#b80001";
        QTest::newRow("323") << 323 << "#ac0000";
        QTest::newRow("324") << 324 << "#3c0000";
        QTest::newRow("325") << 325 << "#000000";
        QTest::newRow("326") << 326 << "#000000";
        QTest::newRow("330") << 330 << "#000000";
        QTest::newRow("331, frame") << 331 << "#202224";
        QTest::newRow("332, frame") << 332 << "#292b2d";
    }
    void palette()
    {
        QFETCH(int, x);
        QFETCH(QString, colour);
        // Row 5 is the middle of the 11-pixel-high strip. x = -2 reads column 5 and x = 332 reads
        // column 339, the last of 340.
        const QImage strip(QStringLiteral(":/component/image/component/color_line_big.png"));
        QCOMPARE(strip.size(), QSize(340, 11));
        // Without alpha, QColor names compare the plain opaque colour.
        QVERIFY(!strip.hasAlphaChannel());
        QCOMPARE(QColor(strip.pixel(x + 7, 5)).name(), colour);
    }

    void paletteSweepsHues()
    {
        const QImage strip(QStringLiteral(":/component/image/component/color_line_big.png"));
        QSet<QRgb> seen;
        // Offsets 2 to 322 are columns 9 to 329. Each must have some channel at 0xb5 or more, and
        // over 250 of those 321 colours must differ.
        for (int x = 2; x <= 322; ++x) {
            const QColor c(strip.pixel(x + 7, 5));
            QVERIFY(qMax(c.red(), qMax(c.green(), c.blue())) >= 0xb5);
            seen.insert(c.rgb());
        }
        QVERIFY(seen.size() > 250);
    }

    void fonts()
    {
        // Every file in the font folder must register; addApplicationFont returns -1 when a file
        // is not a usable font.
        const QStringList faces = QDir(QStringLiteral(":/font/font/")).entryList();
        QVERIFY(!faces.isEmpty());
        for (const QString &f : faces)
            QVERIFY2(QFontDatabase::addApplicationFont(":/font/font/" + f) != -1, qPrintable(f));
    }

    void translationsLoad()
    {
        QTranslator ru, en;
        QVERIFY(ru.load(QStringLiteral(":/translate/pryx.qm")));
        QVERIFY(en.load(QStringLiteral(":/translate/pryx_en.qm")));
        // The Russian file must translate the dialog's Cancel, while the English file must return
        // the source text.
        QCOMPARE(ru.translate("MessageDialog", "Cancel"), QString::fromUtf8("Отмена"));
        QCOMPARE(en.translate("MessageDialog", "Cancel"), QStringLiteral("Cancel"));
    }

    // The expected width of the filled part is (value - minimum) / (maximum - minimum) times the
    // bar width of 200. The offset row gives (150 - 100) / 200 * 200 = 50, and the empty range
    // must give 0.
    void progressBar_data()
    {
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("empty range") << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("half") << 0.0 << 100.0 << 50.0 << 100.0;
        QTest::newRow("offset range") << 100.0 << 300.0 << 150.0 << 50.0;
        QTest::newRow("full") << 0.0 << 10.0 << 10.0 << 200.0;
    }
    void progressBar()
    {
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(double, value);
        QFETCH(double, expected);
        // The bar is the page's root and is never shown; only the first child's width is read
        // after the bindings update.
        PageWindow w(QStringLiteral("qrc:/qml/qml/Component/ProgressBar.qml"));
        QQuickItem *bar = w.rootObject();
        bar->setWidth(200);
        bar->setProperty("minimum", minimum);
        bar->setProperty("maximum", maximum);
        bar->setProperty("value", value);
        QCOMPARE(bar->childItems().first()->width(), expected);
    }
};

// Creates the application object and runs the private slots in the order they are declared.
QTEST_MAIN(TstPages)
#include "tst_pages.moc"
