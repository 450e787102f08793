// The annotation toolbar in a view of its own: start tool, tool buttons, the
// colour strip, the width slider, undo, the menu and the visibility rules;
// and the toolbar wired to two real annotation areas as the capture pages
// have it.

#include <QColor>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTranslator>
#include <QUndoStack>
#include <QtTest>

#include "core/base/setting.h"
#include "editor/abstractgraphitem.h"
#include "editor/ppainterarea.h"
#include "editor/tools/toolcatalog.h"

// Drives the annotation toolbar QML in a QQuickView with QtTest. Each test loads a page with
// open(), which first writes the stored settings the bar reads at load and then exposes core,
// surface, settings and the test flags as context properties. The test then clicks items found by
// objectName and reads back properties of the page, the bar or the areas. ToolbarSurface records
// each menu action in calls, which open() clears. After each test, cleanup() destroys the view and
// fails if the QML engine warned. The glue tests load a page with two PPainterArea items and check
// that tool, colour, width, substrate and undo steps reach them.
class ToolbarCore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString emptyString READ emptyString CONSTANT)
public:
    QString emptyString() const { return QString(); }
    Q_INVOKABLE bool is_mac() { return false; }
    // Only the low eight bits of x become the red channel. x 100 gives QColor(100, 0, 0), and x
    // 300 gives red 44 because 300 & 0xff is 44. The glue tests compare the areas' colour against
    // this same function.
    Q_INVOKABLE QColor getColorFromX(int x) { return QColor(x & 0xff, 0, 0); }
};

// The capture view the bar lies on ("surface"): records what the menu asks.
class ToolbarSurface : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isPonoramWork MEMBER ponoramWork NOTIFY isPonoramWorkChanged)
    Q_PROPERTY(bool isCommandModified MEMBER commandModified CONSTANT)
public:
    // Exposed as isPonoramWork. Because it is a MEMBER property with NOTIFY, a write through the
    // property system emits isPonoramWorkChanged, while a plain C++ write to the field emits
    // nothing.
    bool ponoramWork = false;
    bool commandModified = false;
    // Each Q_INVOKABLE below appends its own name, so a test compares this list to learn which
    // actions the QML asked for and in what order. open() clears it.
    QStringList calls;
    Q_INVOKABLE void uploadScreen() { calls << "uploadScreen"; }
    Q_INVOKABLE void saveScreen() { calls << "saveScreen"; }
    Q_INVOKABLE void screenSaveToClipboard() { calls << "screenSaveToClipboard"; }
    Q_INVOKABLE void screenPostVK() { calls << "screenPostVK"; }
    Q_INVOKABLE void screenPostOdnoklassniki() { calls << "screenPostOdnoklassniki"; }
    Q_INVOKABLE void screenPostFacebook() { calls << "screenPostFacebook"; }
    Q_INVOKABLE void screenPostTwitter() { calls << "screenPostTwitter"; }
    Q_INVOKABLE void screenPostMail() { calls << "screenPostMail"; }
signals:
    void isPonoramWorkChanged(bool enable);
    // Emitted by acceptAndMenu, with the menu open, to check that the bar's menu closes with it.
    void hideToolBar();
};

class TestToolBar : public QObject
{
    Q_OBJECT
    ToolbarCore core;
    ToolbarSurface surface;
    // Holds the view of the page under test. open() replaces it and cleanup() destroys it, which
    // also ends the warnings connection to its engine.
    QScopedPointer<QQuickView> view;
    // What the view's QML engine warned of.
    QStringList qmlWarnings;

    QQuickItem *page() const { return view->rootObject(); }
    // Searched through the visual tree: repeater rows are not QObject children.
    static QQuickItem *findIn(QQuickItem *item, const QString &name)
    {
        // Depth-first with the parent before its children, so the first match in that order is
        // returned, the item itself included.
        if (item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems())
            if (QQuickItem *found = findIn(child, name))
                return found;
        return nullptr;
    }
    QQuickItem *find(const char *name) const
    {
        QQuickItem *item = findIn(page(), QString::fromLatin1(name));
        // A missing item aborts the whole run with qFatal rather than failing one test, so a
        // renamed objectName stops every later test too.
        if (!item)
            qFatal("no item %s", name);
        return item;
    }
    // Searches QObject children, not the visual tree, and returns null when the page has no object
    // named area.
    QObject *area() const { return page()->findChild<QObject *>("area"); }

    // Null when no PPainterArea has that name; glueSetsBothAreas verifies both are found before
    // using them.
    PPainterArea *areaNamed(const char *name) const { return page()->findChild<PPainterArea *>(name); }

    bool open(const QString &lastTool, bool shortTool = false, const QString &panel = "1",
              const QString &url = "qrc:/toolbartest/ToolBarTestPage.qml", const QString &lineWidthSetting = "")
    {
        // Runs on every open so the tool registry is in place before the page builds its buttons
        // from it.
        pryx::editor::ToolCatalog::registerType();
        // Written before the view exists because the page reads these as it loads. lastGraphTools
        // picks the start tool, and visibleColorPanel decides whether the drop panel shows.
        Setting::instance()->setValue("lastGraphTools", lastTool);
        Setting::instance()->setValue("visibleColorPanel", panel);
        // Cleared here so menuActionsReachTheView sees only the call made by its own click.
        surface.calls.clear();
        // Replacing the view destroys the previous page, so each test starts from a freshly loaded
        // one.
        view.reset(new QQuickView);
        // Collected into qmlWarnings, which cleanup() compares against an empty list.
        connect(view->engine(), &QQmlEngine::warnings, this, [this](const QList<QQmlError> &list) {
            for (const QQmlError &e : list)
                qmlWarnings << e.toString();
        });
        // All context properties are set before setSource, since the page's bindings resolve while
        // it loads.
        view->rootContext()->setContextProperty("core", &core);
        view->rootContext()->setContextProperty("surface", &surface);
        view->rootContext()->setContextProperty("settings", Setting::instance());
        view->rootContext()->setContextProperty("testShortTool", shortTool);
        view->rootContext()->setContextProperty("testLineWidthSetting", lineWidthSetting);
        view->setSource(QUrl(url));
        // On a load error the engine's errors are printed and false is returned, which the
        // caller's QVERIFY turns into a failure.
        if (view->status() != QQuickView::Ready) {
            qWarning() << view->errors();
            return false;
        }
        view->show();
        // Returns only after the window is exposed, so the clicks sent next land on laid-out
        // items.
        return QTest::qWaitForWindowExposed(view.data());
    }

    void click(QQuickItem *item, QPointF at = QPointF(-1, -1))
    {
        // Any negative x, such as the default (-1, -1), means the centre: a 40 by 20 item is
        // clicked at (20, 10).
        if (at.x() < 0)
            at = QPointF(item->width() / 2, item->height() / 2);
        // QTest sends the click to the window, so the item-local point is mapped to scene
        // coordinates and rounded to whole pixels.
        QTest::mouseClick(view.data(), Qt::LeftButton, Qt::NoModifier, item->mapToScene(at).toPoint());
    }

private slots:
    void initTestCase()
    {
        // Registered once for the run, before any page importing PryxComponent 1.0 is loaded.
        qmlRegisterType<PPainterArea>("PryxComponent", 1, 0, "PPainterArea");
        // The QML may name this type but cannot create it; the string is the error text reported
        // for such an attempt.
        qmlRegisterUncreatableType<AbstractGraphItem>("PryxComponent", 1, 0, "AbstractGraphItem",
                                                      QStringLiteral("made by the annotation tools"));
    }
    // No page of a test gives a QML warning on the way.
    void init() { qmlWarnings.clear(); }
    void cleanup()
    {
        // The view goes first so that warnings given while the page is torn down are counted as
        // well.
        view.reset();
        QCOMPARE(qmlWarnings, QStringList());
    }

    void startTool_data()
    {
        // Rows: no stored tool or the panorama entry fall back to Line, a stored tool is kept, and
        // the short bar starts on Pen whatever was stored.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("shortTool");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << false << "Line";
        QTest::newRow("panorama") << "Ponoram" << false << "Line";
        QTest::newRow("stored tool") << "Rect" << false << "Rect";
        QTest::newRow("short bar") << "Rect" << true << "Pen";
    }
    void startTool()
    {
        QFETCH(QString, stored);
        QFETCH(bool, shortTool);
        QFETCH(QString, expected);
        QVERIFY(open(stored, shortTool));
        QCOMPARE(area()->property("currentModule").toString(), expected);
        // The expected tool's button is found by the name tool plus the tool name and must show as
        // checked.
        QCOMPARE(find(qPrintable("tool" + expected))->property("check").toBool(), true);
    }

    // The buttons come from the tool registry: their order on the bar, and
    // their tooltips translated in the toolbar's own context.
    void buttonsInOrderWithTheirTooltips_data()
    {
        QTest::addColumn<bool>("russian");
        QTest::newRow("English") << false;
        QTest::newRow("Russian") << true;
    }
    void buttonsInOrderWithTheirTooltips()
    {
        QFETCH(bool, russian);
        // Installed only while open() builds the page, then removed before the checks. The
        // tooltips compared below must therefore keep the text they were given while loading.
        QTranslator ru;
        if (russian) {
            QVERIFY(ru.load(QStringLiteral(":/translate/pryx.qm")));
            QCoreApplication::installTranslator(&ru);
        }
        const bool opened = open("Line");
        if (russian)
            QCoreApplication::removeTranslator(&ru);
        QVERIFY(opened);
        // Only children whose objectName starts with tool are counted, so any other child of the
        // row is skipped.
        QStringList names;
        for (QQuickItem *button : find("toolButtons")->childItems())
            if (button->objectName().startsWith("tool"))
                names << button->property("name").toString();
        QCOMPARE(names, QStringList({"Move", "Pen", "Marker", "Line", "Arrow", "Text", "Ellipse", "Rect",
                                     "Counter", "Blur", "Blackout"}));
        QCOMPARE(find("toolBlur")->property("toolTipText").toString(),
                 russian ? QString::fromUtf8("<b>Инструмент «Размытие»</b>") : QString("<b>Tool Blur</b>"));
        QCOMPARE(find("toolBlur")->property("subToolTipText").toString(), QString());
        const QString rectDetail = find("toolRect")->property("subToolTipText").toString();
        // The Russian detail text is only checked not to be the English one.
        if (russian)
            QVERIFY2(!rectDetail.contains("draw square"), qPrintable(rectDetail));
        else
            QCOMPARE(rectDetail, QString("+ Shift - draw square.\n+ Ctrl - draws a filled."));
    }

    void toolButtonsCheckAndUncheck()
    {
        QVERIFY(open("Line"));
        click(find("toolPen"));
        QCOMPARE(area()->property("currentModule").toString(), QString("Pen"));
        QVERIFY(find("toolPen")->property("check").toBool());
        QVERIFY(!find("toolLine")->property("check").toBool());

        // The checked button again: no tool at all.
        click(find("toolPen"));
        QCOMPARE(area()->property("currentModule").toString(), QString());
        QVERIFY(!find("toolPen")->property("check").toBool());
        // The page logs each click as name:checked. Line:true is already there before either
        // click, from the start tool.
        QCOMPARE(page()->property("toolClicks").toStringList(),
                 QStringList({"Line:true", "Pen:true", "Pen:false"}));

        // The selection follows the area.
        area()->setProperty("currentModule", "Blur");
        QVERIFY(find("toolBlur")->property("check").toBool());
    }

    void colorStripClicks_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("expected");
        QTest::newRow("inside") << 100 << 95;
        QTest::newRow("left end") << 1 << -2;
        QTest::newRow("right end") << 339 << 326;
    }
    void colorStripClicks()
    {
        QFETCH(int, x);
        QFETCH(int, expected);
        QVERIFY(open("Line"));
        QQuickItem *strip = find("colorStrip");
        QVERIFY(strip->isVisible());
        // Sets a known earlier position, 7, so colorEndOld can be seen to keep the value from
        // before the click while colorX and colorEnd take the new one.
        QMetaObject::invokeMethod(find("bar"), "setColorLineX", Q_ARG(QVariant, 7));
        click(strip, QPointF(x, 3));   // above the marker's reach
        QCOMPARE(page()->property("colorX").toInt(), expected);
        QCOMPARE(page()->property("colorEnd").toInt(), expected);
        QCOMPARE(page()->property("colorEndOld").toInt(), 7);
        QCOMPARE(int(find("colorMarker")->x()), expected);
    }

    void storedPanelFlag_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("shown");
        // Only 1 shows the panel; 0, false and an empty value all keep it hidden.
        QTest::newRow("0") << "0" << false;
        QTest::newRow("false") << "false" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("1") << "1" << true;
    }
    void storedPanelFlag()
    {
        QFETCH(QString, stored);
        QFETCH(bool, shown);
        QVERIFY(open("Line", false, stored));
        QCOMPARE(find("dropPanel")->isVisible(), shown);
        // The toggle stores the new state.
        click(find("dropPanelButton"));
        QCOMPARE(find("dropPanel")->isVisible(), !shown);
        // The toggle writes the new state back to visibleColorPanel, where it reads as the
        // opposite of the start state.
        QCOMPARE(Setting::instance()->getValue("visibleColorPanel").toBool(), !shown);
    }

    void visibilityRules_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<bool>("strip");
        QTest::addColumn<bool>("substrate");
        QTest::addColumn<bool>("width");
        // Across these rows the colour strip hides for Blur, Blackout and the panorama entry, the
        // substrate box shows only for Text, and the width slider is disabled only for the
        // panorama entry.
        QTest::newRow("line") << "Line" << true << false << true;
        QTest::newRow("text") << "Text" << true << true << true;
        QTest::newRow("blur") << "Blur" << false << false << true;
        QTest::newRow("blackout") << "Blackout" << false << false << true;
        QTest::newRow("panorama") << "Ponoram" << false << false << false;
    }
    void visibilityRules()
    {
        QFETCH(QString, tool);
        QFETCH(bool, strip);
        QFETCH(bool, substrate);
        QFETCH(bool, width);
        QVERIFY(open("Line"));
        area()->setProperty("currentModule", tool);
        QCOMPARE(find("colorStrip")->isVisible(), strip);
        QCOMPARE(find("substrateBox")->isVisible(), substrate);
        QCOMPARE(find("widthSlider")->property("enable").toBool(), width);
    }

    void substrateToggles()
    {
        // Opened on Text because, per visibilityRules, the substrate box shows only for that tool
        // among those tested.
        QVERIFY(open("Text"));
        click(find("substrateBox"));
        QCOMPARE(find("bar")->property("substrate").toBool(), true);
        click(find("substrateBox"));
        QCOMPARE(find("bar")->property("substrate").toBool(), false);
    }

    void widthSlider()
    {
        QVERIFY(open("Line"));
        QQuickItem *slider = find("widthSlider");
        // Before any click the slider shows the area's width, 6.
        QCOMPARE(slider->property("value").toInt(), 6);   // the area's width
        // 4 px per unit, knob at x − 9: x 47 gives (38 + 2) / 4 + 2 = 12.
        click(slider, QPointF(47, slider->height() / 2));
        QCOMPARE(page()->property("widthValue").toInt(), 12);
        QCOMPARE(page()->property("widthEnd").toInt(), 12);
        // widthEndOld keeps the width from before the change ended, 6.
        QCOMPARE(page()->property("widthEndOld").toInt(), 6);
        // The slider follows the area.
        area()->setProperty("currentLineWidth", 20);
        QCOMPARE(slider->property("value").toInt(), 20);
    }

    void undoFollowsTheArea()
    {
        QVERIFY(open("Line"));
        QQuickItem *undo = find("undoButton");
        click(undo);
        // Before canUndo is set, the click reaches no undo and undos stays 0.
        QCOMPARE(area()->property("undos").toInt(), 0);
        area()->setProperty("canUndo", true);
        QVERIFY(undo->property("enable").toBool());
        click(undo);
        QCOMPARE(area()->property("undos").toInt(), 1);
    }

    void acceptAndMenu()
    {
        QVERIFY(open("Line"));
        click(find("acceptButton"));
        QCOMPARE(page()->property("accepts").toInt(), 1);
        QQuickItem *menu = find("toolBarMenu");
        QVERIFY(!menu->isVisible());
        click(find("menuButton"));
        QVERIFY(menu->isVisible());
        QVERIFY(menu->y() > 0);   // room below the bar
        click(find("menuButton"));
        QVERIFY(!menu->isVisible());
        // The view hides the bar's menu when it hides the bar.
        click(find("menuButton"));
        QVERIFY(menu->isVisible());
        emit surface.hideToolBar();
        QVERIFY(!menu->isVisible());
    }

    // Each item of the menu asks the capture view for its action.
    void menuActionsReachTheView_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("call");
        QTest::newRow("Public") << "menuPublic" << "uploadScreen";
        QTest::newRow("Save") << "menuSave" << "saveScreen";
        QTest::newRow("Copy") << "menuCopy" << "screenSaveToClipboard";
        QTest::newRow("Vkontakte") << "menuVk" << "screenPostVK";
        QTest::newRow("Odnoklassniki") << "menuOdnoklassniki" << "screenPostOdnoklassniki";
        QTest::newRow("Facebook") << "menuFacebook" << "screenPostFacebook";
        QTest::newRow("Twitter") << "menuTwitter" << "screenPostTwitter";
    }
    void menuActionsReachTheView()
    {
        QFETCH(QString, item);
        QFETCH(QString, call);
        QVERIFY(open("Line"));
        click(find("menuButton"));
        QQuickItem *menu = find("toolBarMenu");
        QVERIFY(menu->isVisible());
        click(find(qPrintable(item)));
        // Exactly one call is expected, since open() cleared the list and only this item was
        // clicked. The menu closes afterwards.
        QCOMPARE(surface.calls, QStringList{call});
        QVERIFY(!menu->isVisible());
    }

    // Wired to the areas: the stored colour at the start, the tool, the
    // colour, the width and the substrate go to both areas.
    void glueSetsBothAreas()
    {
        // Stored before open so the page starts both areas on this colour position.
        Setting::instance()->setValue("colorColorLine", 100);
        QVERIFY(open("Line", false, "1", "qrc:/toolbartest/AreaToolBarTestPage.qml"));
        PPainterArea *first = areaNamed("first");
        PPainterArea *second = areaNamed("second");
        QVERIFY(first && second);
        for (PPainterArea *a : {first, second}) {
            QCOMPARE(a->currentColor(), core.getColorFromX(100));
            QCOMPARE(a->currentColorX(), 100);
            QCOMPARE(a->currentModuleName(), QString("Line"));
        }
        // The marker sits at the stored position itself, 100.
        QCOMPARE(int(find("colorMarker")->x()), 100);

        click(find("toolText"));
        // As in colorStripClicks, a strip click at x 60 lands at 55. The slider click at 47 gives
        // width 12, as in widthSlider.
        click(find("colorStrip"), QPointF(60, 3));
        click(find("widthSlider"), QPointF(47, find("widthSlider")->height() / 2));
        click(find("substrateBox"));
        for (PPainterArea *a : {first, second}) {
            QCOMPARE(a->currentModuleName(), QString("Text"));
            QCOMPARE(a->currentColorX(), 55);
            QCOMPARE(a->currentColor(), core.getColorFromX(55));
            QCOMPARE(a->currentLineWidth(), 12);
            QVERIFY(a->currentSubstrate());
        }
        // The colour position is stored too, replacing the 100 set at the start.
        QCOMPARE(Setting::instance()->getValue("colorColorLine").toInt(), 55);
        // Checked again, the tool goes from both.
        click(find("toolText"));
        QCOMPARE(first->currentModuleName(), QString());
        QCOMPARE(second->currentModuleName(), QString());
    }

    // A tool change is announced before and after it reaches the areas.
    void glueAnnouncesToolChanges()
    {
        QVERIFY(open("Line", false, "1", "qrc:/toolbartest/AreaToolBarTestPage.qml"));
        click(find("toolPen"));
        // moduleBefore keeps the tool as it was when the change was announced, Line, and
        // moduleAfter the new one, Pen.
        QCOMPARE(page()->property("moduleBefore").toString(), QString("Line"));
        QCOMPARE(page()->property("moduleAfter").toString(), QString("Pen"));
    }

    // The end of a colour or width change is one undo step of the area
    // shown, and only of that one.
    void glueUndoGoesToTheShownArea()
    {
        QVERIFY(open("Rect", false, "1", "qrc:/toolbartest/AreaToolBarTestPage.qml"));
        PPainterArea *first = areaNamed("first");
        PPainterArea *second = areaNamed("second");
        // A press, two moves and a release starting at (50, 50) of the second area draw a
        // rectangle with the Rect tool, which becomes that area's current item.
        const QPoint at = second->mapToScene(QPointF(50, 50)).toPoint();
        QTest::mousePress(view.data(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseMove(view.data(), at + QPoint(30, 30));
        QTest::mouseMove(view.data(), at + QPoint(60, 60));
        QTest::mouseRelease(view.data(), Qt::LeftButton, Qt::NoModifier, at + QPoint(60, 60));
        QVERIFY(second->currentItem());
        // The drawing's own steps are counted first, since it may add one or more. The end of the
        // colour change and the end of the width change must then add exactly one step each.
        const int steps = second->undoStack()->count();
        QVERIFY(steps >= 1);
        click(find("colorStrip"), QPointF(60, 3));
        click(find("widthSlider"), QPointF(47, find("widthSlider")->height() / 2));
        QCOMPARE(second->undoStack()->count(), steps + 2);
        // The first area's stack stays empty: nothing was drawn there and neither change end was
        // sent to it.
        QCOMPARE(first->undoStack()->count(), 0);
        // The rectangle took the colour and the width.
        QCOMPARE(second->currentItem()->colorX(), 55);
        QCOMPARE(second->currentItem()->lineWidth(), 12);
    }

    // The width a tool keeps; the panorama editor's page also stores it as
    // the line tools' width.
    void glueStoresTheWidth_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<int>("lineWidth");
        // Both rows start from widthColorLine 3 and widthTextLine 8. Only when the page is given
        // widthColorLine as its extra width setting does that key follow the slider to 12.
        QTest::newRow("capture page") << "" << 3;
        QTest::newRow("panorama editor") << "widthColorLine" << 12;
    }
    void glueStoresTheWidth()
    {
        QFETCH(QString, extra);
        QFETCH(int, lineWidth);
        Setting::instance()->setValue("widthColorLine", 3);
        Setting::instance()->setValue("widthTextLine", 8);
        // extra reaches the page as testLineWidthSetting.
        QVERIFY(open("Text", false, "1", "qrc:/toolbartest/AreaToolBarTestPage.qml", extra));
        click(find("widthSlider"), QPointF(47, find("widthSlider")->height() / 2));
        // Text keeps its own width key, which follows the slider from 8 to 12 in both rows.
        QCOMPARE(Setting::instance()->getValue("widthTextLine").toInt(), 12);
        QCOMPARE(Setting::instance()->getValue("widthColorLine").toInt(), lineWidth);
    }
};

QTEST_MAIN(TestToolBar)
#include "tst_toolbar.moc"
