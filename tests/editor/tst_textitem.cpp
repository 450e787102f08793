// Text tool: typing and caret moves, selection and clipboard, line wrap,
// the substrate, the callout arrow that follows the box, resizing by the
// handles, and undo of moves.

#include <QtTest>

#include <QClipboard>
#include <QGuiApplication>
#include <QUndoStack>

#include <cmath>

#include "editor/items/arrowitem.h"
#include "editor/items/textitem.h"
#include "editor/ppainterarea.h"
#include "support/editorfixture.h"

using pryx::test::itemsOf;
using pryx::test::near;
using pryx::test::Scene;

namespace {

// Picks the Text tool if another module is current, then presses and releases at p. It returns the
// last text item that itemsOf lists for the scene, or nullptr when there is none, so the caller
// checks the result before using it.
TextItem *clickText(Scene &scene, QPoint p)
{
    // Calling setCurrentModule only when the Text tool is not already current leaves the tool as
    // it is for a series of clicks.
    if (!scene.area->isCurrentModule("Text"))
        scene.area->setCurrentModule("Text");
    scene.press(p);
    scene.release(p);
    const auto all = itemsOf<TextItem>(scene);
    return all.isEmpty() ? nullptr : all.last();
}

// Types a script: plain characters as they are, {Key} and {S+Key}/{C+Key}
// for named keys with Shift or Ctrl.
void type(Scene &scene, const QString &script)
{
    // Maps each brace name to a Qt key. Both "A" and "a" map to Qt::Key_A, so {C+A} and {S+a} read
    // the same way. Any other name fails the check further down and ends the script early.
    static const QHash<QString, Qt::Key> names = {
        {"Left", Qt::Key_Left},   {"Right", Qt::Key_Right},         {"Up", Qt::Key_Up},
        {"Down", Qt::Key_Down},   {"Home", Qt::Key_Home},           {"End", Qt::Key_End},
        {"BS", Qt::Key_Backspace}, {"Del", Qt::Key_Delete},         {"Enter", Qt::Key_Return},
        {"PgUp", Qt::Key_PageUp}, {"PgDn", Qt::Key_PageDown},       {"F1", Qt::Key_F1},
        {"Shift", Qt::Key_Shift}, {"Esc", Qt::Key_Escape},          {"A", Qt::Key_A},
        {"C", Qt::Key_C},         {"V", Qt::Key_V},                 {"a", Qt::Key_A},
    };
    // Walks the script one character at a time. A brace group is consumed whole by jumping i to
    // its closing brace, and the loop's ++i then steps past it.
    for (int i = 0; i < script.size(); ++i) {
        if (script.at(i) == '{') {
            const int close = script.indexOf('}', i);
            QString name = script.mid(i + 1, close - i - 1);
            i = close;
            // Only one prefix is read, either S+ or C+, never both. A name with no prefix is sent
            // with no modifiers.
            Qt::KeyboardModifiers mods;
            if (name.startsWith("S+")) {
                mods = Qt::ShiftModifier;
                name = name.mid(2);
            } else if (name.startsWith("C+")) {
                mods = Qt::ControlModifier;
                name = name.mid(2);
            }
            // QVERIFY2 returns from this void helper on an unknown name, so the keys after it are
            // never sent. The test fails and shows the name.
            QVERIFY2(names.contains(name), qPrintable(name));
            const Qt::Key key = names.value(name);
            QString text;
            // Key_A carries the text "a", or "A" with Shift, so {S+a} types a capital. With Ctrl
            // it carries no text, so {C+A} can act as select-all instead of inserting a letter.
            // Every other named key is sent with empty text and so inserts nothing.
            if (key == Qt::Key_A && !(mods & Qt::ControlModifier))
                text = mods & Qt::ShiftModifier ? "A" : "a";
            QTest::sendKeyEvent(QTest::Click, &scene.window, key, text, mods);
        } else {
            const QChar c = script.at(i);
            // Qt's letter key codes equal the uppercase ASCII codes, so 'w' becomes 'W', which is
            // Qt::Key_W. Non-ASCII letters such as Cyrillic, and any non-letter such as '!', are
            // sent with key 0 and rely on the text alone.
            const Qt::Key key = c.isLetter() && c.unicode() < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key(0);
            QTest::sendKeyEvent(QTest::Click, &scene.window, key, QString(c), Qt::NoModifier);
        }
    }
}

} // namespace

// Each test function builds its own Scene, so no item, undo entry or module choice carries over
// from one test to the next. Only the clipboard is shared, and init resets it.
class TestTextItem : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs init before every test function. It gives the clipboard a known value that none
    // of the scripts type, so a copy that changes nothing can be told apart.
    void init() { QGuiApplication::clipboard()->setText("keep"); }

    // One click with the Text tool makes exactly one text item. That item has one undo entry, no
    // callout arrow, editing on, and is the area's current item.
    void clickOpensABox()
    {
        Scene scene;
        QVERIFY(scene.exposed);
        TextItem *text = clickText(scene, QPoint(100, 150));
        QVERIFY(text);
        QCOMPARE(itemsOf<TextItem>(scene).size(), 1);
        QCOMPARE(scene.area->undoStack()->count(), 1);
        QVERIFY(!text->arrow());
        QVERIFY(!text->isEditingOff());
        const QRectF r = text->textRect();
        QCOMPARE(r.x(), 100.0);
        // The click point sets the left edge and, plus 9, the bottom of the text rect: a click at
        // y 150 gives a bottom at 159.
        QVERIFY(std::fabs(r.bottom() - 159) < 1e-3);
        QCOMPARE(r.width(), text->textWidth());
        QCOMPARE(r.height(), text->textHeight());
        // The item's own geometry is the text rect grown by 5 px on every side.
        QCOMPARE(QRectF(text->x(), text->y(), text->width(), text->height()), r.adjusted(-5, -5, 5, 5));
        QCOMPARE(text->keyPositions().size(), 5);
        QCOMPARE(scene.area->currentItem(), text);
        // A width change re-anchors nothing on a text without an arrow.
        text->setLineWidth(10);
        // With this item the font size follows lineWidth as 0.7 per unit plus 12. A width of 10
        // gives 19.
        QCOMPARE(text->fontSize(), 10 * 0.7 + 12);
        text->move(text->x() + 10, text->y());
        // Without an arrow a move leaves nothing to glide.
        QVERIFY(!text->isArrowGliding());
    }

    // Each row gives a key script, the text it should leave, and the caret as (column, line), both
    // counted from zero.
    void typing_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QPoint>("caret");
        QTest::newRow("letters") << "abc" << "abc" << QPoint(3, 0);
        QTest::newRow("shift capital") << "{S+a}b" << "Ab" << QPoint(2, 0);
        QTest::newRow("cyrillic") << QString::fromUtf8("жук") << QString::fromUtf8("жук") << QPoint(3, 0);
        QTest::newRow("backspace at start") << "ab{Home}{BS}" << "ab" << QPoint(0, 0);
        QTest::newRow("backspace") << "abc{Left}{BS}" << "ac" << QPoint(1, 0);
        QTest::newRow("backspace joins lines") << "a{Enter}b{Home}{BS}" << "ab" << QPoint(1, 0);
        QTest::newRow("delete at end") << "ab{Del}" << "ab" << QPoint(2, 0);
        QTest::newRow("delete") << "abc{Home}{Del}" << "bc" << QPoint(0, 0);
        QTest::newRow("enter") << "ab{Enter}c" << "ab\nc" << QPoint(1, 1);
        QTest::newRow("home end") << "abc{Home}x{End}y" << "xabcy" << QPoint(5, 0);
        // Left at the start of the empty second line lands at the end of "ab", column 2. The x
        // then goes there, and the caret ends at column 3.
        QTest::newRow("left wraps to previous line") << "ab{Enter}{Left}x" << "abx\n" << QPoint(3, 0);
        // PgUp and End put the caret at (2, 0). Right crosses the line break to (0, 1), so x lands
        // before c.
        QTest::newRow("right wraps to next line") << "ab{Enter}c{PgUp}{End}{Right}x" << "ab\nxc" << QPoint(1, 1);
        QTest::newRow("left at start stays") << "{Left}{Left}a" << "a" << QPoint(1, 0);
        QTest::newRow("right at end stays") << "ab{Right}c" << "abc" << QPoint(3, 0);
        // The caret at column 3 of "bcd" moves up to a line only 1 long, so it clamps to column 1
        // and x goes after a.
        QTest::newRow("up clamps the column") << "a{Enter}bcd{Up}x" << "ax\nbcd" << QPoint(2, 0);
        QTest::newRow("down on last line") << "ab{Down}c" << "abc" << QPoint(3, 0);
        QTest::newRow("page down") << "a{Enter}bc{PgUp}{PgDn}x" << "a\nbcx" << QPoint(3, 1);
        QTest::newRow("shift left selects, backspace removes")
            << "abcd{S+Left}{S+Left}{BS}" << "ab" << QPoint(2, 0);
        QTest::newRow("shift right selects, delete removes") << "abcd{Home}{S+Right}{Del}" << "bcd" << QPoint(0, 0);
        // Left puts the caret at (1, 1), and Shift+Up extends the selection to (1, 0). Delete
        // removes "b\nc" and leaves "ad".
        QTest::newRow("selection over lines") << "ab{Enter}cd{Left}{S+Up}{Del}" << "ad" << QPoint(1, 0);
        // From (3, 1), Shift+Up clamps to (1, 0), selecting the line break and "bcd". Backspace
        // leaves just "a".
        QTest::newRow("shift up keeps column within a shorter line")
            << "a{Enter}bcd{S+Up}{BS}" << "a" << QPoint(1, 0);
        QTest::newRow("shift down keeps column within a shorter line")
            << "abc{Enter}d{PgUp}{End}{S+Down}x" << "abc\ndx" << QPoint(2, 1);
        // Ctrl+Right from column 0 stops at 3, the start of "cd". After x is typed, Ctrl+Left from
        // the end stops at 7, the start of "ef", where y goes in, which gives caret column 8.
        QTest::newRow("ctrl right and left by words")
            << "ab cd ef{Home}{C+Right}x{End}{C+Left}y" << "ab xcd yef" << QPoint(8, 0);
        QTest::newRow("keys that insert nothing") << "ab{F1}{Shift}{S+Home}c" << "abc" << QPoint(3, 0);
        // Ctrl+A covers both lines, so one Backspace empties the box before x is typed.
        QTest::newRow("ctrl a then backspace") << "ab{Enter}cd{C+A}{BS}x" << "x" << QPoint(1, 0);
    }

    // Every row starts from a fresh box clicked at (60, 150), which must already hold focus.
    // Besides text and caret, the item's line list must have one entry more than the text has
    // newlines.
    void typing()
    {
        QFETCH(QString, script);
        QFETCH(QString, text);
        QFETCH(QPoint, caret);
        Scene scene;
        TextItem *item = clickText(scene, QPoint(60, 150));
        QVERIFY(item);
        QVERIFY(item->hasActiveFocus());
        type(scene, script);
        QCOMPARE(item->text(), text);
        QCOMPARE(QPoint(item->caretColumn(), item->caretLine()), caret);
        QCOMPARE(item->lines().size(), text.count('\n') + 1);
    }

    // Escape ends the text being typed and keeps it; the next Escape, and
    // keys after it, go on to the view as for any other item.
    void escapeEndsTheTyping()
    {
        Scene scene;
        TextItem *item = clickText(scene, QPoint(60, 150));
        QVERIFY(item);
        type(scene, "ab");
        // Key events are sent straight to the item, not through the window, so isAccepted shows
        // whether the item itself took each Escape.
        QKeyEvent first(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(item, &first);
        QVERIFY(first.isAccepted());
        QVERIFY(item->isEditingOff());
        QVERIFY(!item->isCaretVisible());
        QCOMPARE(item->text(), QStringLiteral("ab"));
        // The wait covers more than one 200 ms blink period, so a caret that restarted blinking
        // would be seen.
        QTest::qWait(450);   // two blinks: the caret stays off
        QVERIFY(!item->isCaretVisible());
        QKeyEvent second(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(item, &second);
        // The second Escape is left unaccepted, and the letter after it changes nothing, because
        // editing is already off.
        QVERIFY(!second.isAccepted());
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));
        QCoreApplication::sendEvent(item, &typed);
        QCOMPARE(item->text(), QStringLiteral("ab"));
        // A double click with the Move tool goes on typing, with the caret
        // blinking.
        scene.area->setCurrentModule("Move");
        QTest::mouseDClick(&scene.window, Qt::LeftButton, Qt::NoModifier, item->textRect().center().toPoint());
        QVERIFY(!item->isEditingOff());
        // QTRY_VERIFY polls until the blink timer turns the caret on, rather than expecting it at
        // once.
        QTRY_VERIFY(item->isCaretVisible());
        type(scene, "c");
        QCOMPARE(item->text(), QStringLiteral("abc"));
    }

    // A pointer that shakes a few pixels between press and release makes a
    // plain text box: no callout, nothing drawn while nothing is typed.
    void shakyClickDrawsNoCallout_data()
    {
        // Each row gives the offset between press and release, and whether that offset should
        // produce a callout arrow.
        QTest::addColumn<QPoint>("shake");
        QTest::addColumn<bool>("callout");
        QTest::newRow("one pixel") << QPoint(1, 1) << false;
        QTest::newRow("two pixels across") << QPoint(-2, 0) << false;
        QTest::newRow("just short of a drag") << QPoint(5, -4) << false;
        QTest::newRow("a drag") << QPoint(12, 6) << true;
    }
    void shakyClickDrawsNoCallout()
    {
        QFETCH(QPoint, shake);
        QFETCH(bool, callout);
        Scene scene;
        // Rendered before any item exists, so it is the reference for a box with no text, no caret
        // and no arrow.
        const QImage blank = pryx::test::render(scene);
        scene.area->setCurrentModule("Text");
        const QPoint at(200, 150);
        scene.press(at);
        scene.move(at + shake);
        scene.move(at + shake);
        scene.release(at + shake);
        TextItem *text = itemsOf<TextItem>(scene).value(0);
        QVERIFY(text);
        // A drag makes both an ArrowItem in the scene and a link to it from the text. Smaller
        // shakes make neither.
        QCOMPARE(itemsOf<ArrowItem>(scene).size(), callout ? 1 : 0);
        QCOMPARE(bool(text->arrow()), callout);
        if (callout)
            return;
        // The caret is switched off by hand so that the comparison with the empty render depends
        // only on the box drawing nothing.
        text->checkFlashing(false);   // no caret either
        QCOMPARE(pryx::test::render(scene), blank);
    }

    void enterGrowsDownwardsTypingKeepsTheBottom()
    {
        Scene scene;
        TextItem *item = clickText(scene, QPoint(60, 150));
        QVERIFY(item);
        const QRectF start = item->textRect();
        type(scene, "abc");
        // Typing on one line widens the box but keeps its bottom edge in place.
        QVERIFY(std::fabs(item->textRect().bottom() - start.bottom()) < 1e-3);
        QVERIFY(item->textRect().width() > start.width());
        const double top = item->textRect().top();
        type(scene, "{Enter}");
        // Enter keeps the top and pushes the bottom down by more than 10 px, so the box grows
        // downwards.
        QCOMPARE(item->textRect().top(), top);
        QVERIFY(item->textRect().bottom() > start.bottom() + 10);
    }

    void wrapAtTheSelectionEdge()
    {
        Scene scene;
        // The select rect's right edge at 160 is the wrap limit for a box clicked at x 100.
        scene.area->setSelectRect(QRectF(0, 0, 160, 300));
        TextItem *item = clickText(scene, QPoint(100, 150));
        QVERIFY(item);
        const double bottom = item->textRect().bottom();
        QString typed;
        // Types w one at a time until the box wraps. The 40-letter cap stops the loop if wrapping
        // never happens, and the check after it then fails with the text shown.
        while (!item->text().contains('\n') && typed.size() < 40) {
            type(scene, "w");
            typed += 'w';
        }
        QVERIFY2(item->text().contains('\n'), qPrintable(item->text()));
        // The last character went to the new line; the box grew upwards.
        QCOMPARE(item->text(), typed.left(typed.size() - 1) + "\nw");
        // After the wrap the caret sits after the moved w, at column 1 of the new second line.
        QCOMPARE(QPoint(item->caretColumn(), item->caretLine()), QPoint(1, 1));
        QVERIFY(std::fabs(item->textRect().bottom() - bottom) < 1e-3);
        QCOMPARE(item->lines().size(), 2);
        // Moving the caret in a box past the edge inserts nothing.
        type(scene, "{Home}{Up}{Left}{F1}");
        QCOMPARE(item->text(), typed.left(typed.size() - 1) + "\nw");
    }

    // A box that already reaches past the limit: keys that insert nothing
    // leave text and box alone; a character typed at the end wraps once.
    void keysInABoxPastTheEdge_data()
    {
        // Each row is a run of keys that moves the caret or changes modifiers without supplying
        // text.
        QTest::addColumn<QString>("keys");
        QTest::newRow("home") << "{Home}";
        QTest::newRow("left") << "{Left}";
        QTest::newRow("right") << "{Right}";
        QTest::newRow("up and down") << "{Up}{Down}";
        QTest::newRow("end") << "{End}";
        QTest::newRow("shift") << "{Shift}";
        QTest::newRow("shift left") << "{S+Left}";
        QTest::newRow("f1") << "{F1}";
        QTest::newRow("all of them") << "{Home}{Right}{Right}{Right}{Left}{Up}{Down}{Shift}{S+Right}{F1}{End}";
    }

    void keysInABoxPastTheEdge()
    {
        QFETCH(QString, keys);
        Scene scene;
        TextItem *item = clickText(scene, QPoint(100, 150));
        QVERIFY(item);
        type(scene, "abcdefghij");
        // The limit moves into the box.
        scene.area->setSelectRect(QRectF(0, 0, 130, 300));
        QVERIFY(item->x() + item->textWidth() > 129);
        const QRectF box = item->textRect();
        type(scene, keys);
        QCOMPARE(item->text(), QStringLiteral("abcdefghij"));
        QCOMPARE(item->lines().size(), 1);
        // None of these keys may re-wrap the existing text or resize the box, even though it
        // overruns the limit.
        QCOMPARE(item->textRect(), box);
        // A character typed at the start would leave an empty line: it stays.
        type(scene, "{Home}k");
        QCOMPARE(item->text(), QStringLiteral("kabcdefghij"));
        type(scene, "{End}k");
        QCOMPARE(item->text(), QStringLiteral("kabcdefghij\nk"));
        QCOMPARE(QPoint(item->caretColumn(), item->caretLine()), QPoint(1, 1));
        // The wrapped k starts a second line while the bottom stays put, so the box grew upwards.
        QVERIFY(std::fabs(item->textRect().bottom() - box.bottom()) < 1e-3);
    }

    void copyAndPaste()
    {
        Scene scene;
        TextItem *item = clickText(scene, QPoint(60, 150));
        QVERIFY(item);
        // This leaves the caret at (3, 1). Two Shift+Left give (1, 1), and Shift+Up extends to (1,
        // 0), so the selection runs from after o to the end.
        type(scene, "one{Enter}two{S+Left}{S+Left}{S+Up}");
        QCOMPARE(item->selectedText(), QStringLiteral("ne\ntwo"));
        type(scene, "{C+C}");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ne\ntwo"));
        // PgDn drops the selection and puts the caret at the end of "two". The paste is inserted
        // there, so the first of its two lines joins "two".
        type(scene, "{PgDn}{C+V}");
        QCOMPARE(item->text(), QStringLiteral("one\ntwone\ntwo"));
        // The caret ends after the pasted text, on its last line.
        QCOMPARE(QPoint(item->caretColumn(), item->caretLine()), QPoint(3, 2));
        type(scene, "!");
        QCOMPARE(item->text(), QStringLiteral("one\ntwone\ntwo!"));
        // Copy with nothing selected keeps the clipboard.
        type(scene, "{C+C}");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ne\ntwo"));
        // A null selectedText means no selection at all. This is what the second copy saw, so it
        // kept the clipboard.
        QVERIFY(item->selectedText().isNull());
    }

    void substrateAndTextPixels()
    {
        // A black background makes the white substrate and the black outside easy to tell apart.
        Scene scene(QSize(400, 300), Qt::black);
        scene.area->setCurrentSubstrate(true);
        TextItem *item = clickText(scene, QPoint(60, 150));
        QVERIFY(item);
        QVERIFY(item->substrate());
        type(scene, "WWW");
        // Clearing the selection and turning off the caret keep handles and caret out of the
        // pixels counted below.
        scene.area->clearSelection();
        item->checkFlashing(false);
        const QImage out = scene.area->renderImage(QRect(0, 0, 400, 300), 50000, true);
        const QRect box = item->textRect().toRect();
        int white = 0, coloured = 0;
        // Only pixels strictly inside the text rect are counted, one pixel in from each edge.
        for (int y = box.top() + 1; y < box.bottom(); ++y)
            for (int x = box.left() + 1; x < box.right(); ++x) {
                const QColor c = out.pixelColor(x, y);
                white += near(c, QColor(Qt::white), 30) ? 1 : 0;
                coloured += near(c, item->color(), 60) ? 1 : 0;
            }
        const int all = (box.width() - 2) * (box.height() - 2);
        // At least a third of the inner pixels must be close to white, so the substrate fills the
        // box. A few must be close to the item's colour, so the letters are drawn on top of it.
        QVERIFY2(white > all / 3, qPrintable(QString("%1 of %2").arg(white).arg(all)));
        QVERIFY(coloured > 10);
        QCOMPARE(out.pixelColor(box.left() - 10, box.center().y()), QColor(Qt::black));

        // Without the substrate the background shows between the letters.
        scene.area->setCurrentItem(item);
        scene.area->setCurrentSubstrate(false);
        QVERIFY(!item->substrate());
        const QImage plain = scene.area->renderImage(QRect(0, 0, 400, 300), 50000, true);
        // Near the top-right corner, inside the box but away from the letters, the black
        // background now shows through.
        QCOMPARE(plain.pixelColor(box.right() - 2, box.top() + 2), QColor(Qt::black));
    }

    // The finished image never shows the caret of the box being typed in.
    void renderAfterClearingHasNoCaret()
    {
        Scene scene(QSize(400, 300), Qt::black);
        TextItem *item = clickText(scene, QPoint(60, 150));
        QVERIFY(item);
        type(scene, "Hi");
        scene.area->clearSelection();
        // Clearing the selection already hides the caret, before any timer runs.
        QVERIFY(!item->isCaretVisible());
        const QImage first = scene.area->renderImage(QRect(0, 0, 400, 300), 50000, true);
        QTest::qWait(250);   // the caret blinks every 200 ms while editing
        const QImage later = scene.area->renderImage(QRect(0, 0, 400, 300), 50000, true);
        item->checkFlashing(false);
        const QImage off = scene.area->renderImage(QRect(0, 0, 400, 300), 50000, true);
        // All three renders must match, so neither a blink during the wait nor the explicit
        // switch-off changes the final image.
        QCOMPARE(first, off);
        QCOMPARE(later, off);
    }

    void calloutArrowFollowsTheBox()
    {
        Scene scene;
        scene.area->setCurrentModule("Text");
        // A press-drag-release with the Text tool makes a callout. Its tip (p2) stays at the press
        // point, and the box is placed at the release point.
        scene.drag(QPoint(100, 250), QPoint(250, 100));
        TextItem *text = itemsOf<TextItem>(scene).value(0);
        QVERIFY(text);
        ArrowItem *arrow = text->arrow();
        QVERIFY(arrow);
        QCOMPARE(arrow->textItem(), text);
        QVERIFY(!arrow->isReversed());
        QCOMPARE(arrow->lineWidth(), 2);
        QCOMPARE(arrow->line().p2(), QPointF(100, 250));
        QCOMPARE(arrow->keyPositions().size(), 1);
        // Arrow added at the first move, then the text.
        QCOMPARE(scene.area->undoStack()->count(), 2);

        // The tail settles on the corner nearest to the tip.
        text->checkFlashing(false);
        // Moving to the same position triggers re-anchoring. QTRY waits until the tail stops
        // gliding.
        text->move(text->x(), text->y());
        QTRY_VERIFY(!text->isArrowGliding());
        const QRectF box = text->textRect();
        // The tip lies down and to the left of the box, so the bottom-left corner of the text rect
        // is the anchor.
        QCOMPARE(text->anchorPoint(), QPoint(int(box.left()), int(box.bottom())));
        QCOMPARE(arrow->line().p1(), QPointF(text->anchorPoint()));

        // Moving the text 120 px to the right: 50 px at the first tick, the
        // anchor exactly at the second.
        const QPointF tail = arrow->line().p1();
        // The anchor jumps with the box at once. The tail then catches up only on updateArrowItem
        // ticks, which are called here by hand to count the steps.
        text->move(text->x() + 120, text->y());
        const QPoint anchor = text->anchorPoint();
        QCOMPARE(QPointF(anchor), tail + QPointF(120, 0));
        QVERIFY(text->isArrowGliding());
        text->updateArrowItem();
        // One tick moves the tail at most 50 px, so a 120 px gap needs more than one tick. The
        // second tick closes the remaining 70 px exactly.
        QCOMPARE(arrow->line().p1(), tail + QPointF(50, 0));
        QVERIFY(text->isArrowGliding());
        text->updateArrowItem();
        QVERIFY(!text->isArrowGliding());
        QCOMPARE(arrow->line().p1(), QPointF(anchor));
        QCOMPARE(arrow->line().p2(), QPointF(100, 250));

        // Dragging the tip re-anchors the tail.
        arrow->setLine(QPointF(anchor), QPointF(500, 50));
        emit arrow->positionChange();
        QTRY_VERIFY(!text->isArrowGliding());
        QCOMPARE(arrow->line().p2(), QPointF(500, 50));
        QVERIFY(arrow->line().p1().x() > anchor.x());
        // Puts the tip back at (100, 250) so the keyboard check below starts from the original
        // layout.
        arrow->resetLine();
        arrow->setLine(QPointF(anchor), QPointF(100, 250));
        emit arrow->positionChange();
        QTRY_VERIFY(!text->isArrowGliding());

        // Shift+Right moves the text 10 px; the tip stays, nothing snaps.
        scene.area->setCurrentModule("Move");
        // A press and release on the box with the Move tool checks it and gives it focus. Arrow
        // keys then move the box.
        scene.press(text->textRect().center().toPoint());
        scene.release(text->textRect().center().toPoint());
        QVERIFY(text->isChecked());
        QVERIFY(text->hasActiveFocus());
        const double x0 = text->x();
        // Shift+Right moves 10 px. In keysMoveTheBoxOnceEditingIsOff a plain Right moves 1 px.
        scene.key(Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(text->x(), x0 + 10);
        QTRY_VERIFY(!text->isArrowGliding());
        QCOMPARE(arrow->line().p2(), QPointF(100, 250));
        QCOMPARE(arrow->line().p1(), QPointF(text->anchorPoint()));

        // The arrow goes with the text's visibility and colour.
        text->setColor(Qt::darkGreen);
        QCOMPARE(arrow->color(), QColor(Qt::darkGreen));
        // Delete hides the text, and its arrow is hidden with it. One undo shows both again.
        scene.key(Qt::Key_Delete);
        QVERIFY(!text->isVisible());
        QVERIFY(!arrow->isVisible());
        scene.area->checkUndo();
        QVERIFY(text->isVisible());
        QVERIFY(arrow->isVisible());
    }

    void draggingTheCalloutTipByMouse()
    {
        Scene scene;
        scene.area->setCurrentModule("Text");
        scene.drag(QPoint(60, 250), QPoint(250, 100));
        TextItem *text = itemsOf<TextItem>(scene).value(0);
        QVERIFY(text && text->arrow());
        ArrowItem *arrow = text->arrow();
        scene.area->setCurrentModule("Move");
        // Switching to Move leaves both the text and its arrow checked.
        QVERIFY(text->isChecked());
        QVERIFY(arrow->isChecked());
        // The text sits above its arrow in z order.
        QVERIFY(text->z() > arrow->z());
        const QPoint tip(60, 250);
        // Hovering from a neighbouring pixel onto the tip is what lets the arrow report that the
        // pointer is on its key. The press then grabs the tip instead of the box.
        scene.move(tip + QPoint(-1, -1));
        scene.move(tip);
        QVERIFY(arrow->isOnKey());
        scene.press(tip);
        scene.move(QPoint(40, 270));
        scene.move(QPoint(20, 290));
        scene.release(QPoint(20, 290));
        QCOMPARE(arrow->line().p2(), QPointF(20, 290));
        QTRY_VERIFY(!text->isArrowGliding());
        QCOMPARE(arrow->line().p1(), QPointF(text->anchorPoint()));
        // The tip drag is recorded as a separate undo command named "Line change", and one undo
        // puts the tip back at the press point.
        QCOMPARE(scene.area->undoStack()->text(scene.area->undoStack()->count() - 1), QStringLiteral("Line change"));
        scene.area->checkUndo();
        QCOMPARE(arrow->line().p2(), QPointF(60, 250));
    }

    void calloutReturningToItsPressPoint()
    {
        Scene scene;
        scene.area->setCurrentModule("Text");
        // The pointer leaves the press point and comes back before release, so the net drag is
        // zero.
        scene.press(QPoint(100, 100));
        scene.move(QPoint(150, 150));
        scene.move(QPoint(200, 160));
        scene.move(QPoint(100, 100));
        scene.release(QPoint(100, 100));
        TextItem *text = itemsOf<TextItem>(scene).value(0);
        QVERIFY(text);
        QVERIFY(!text->arrow());
        QCOMPARE(text->textRect().x(), 100.0);
        ArrowItem *arrow = nullptr;
        for (AbstractGraphItem *item : scene.items())
            if ((arrow = qobject_cast<ArrowItem *>(item)))
                break;
        // Even so, an ArrowItem is left in the scene, not linked to any text, and it points at the
        // press point.
        QVERIFY(arrow);
        QVERIFY(!arrow->textItem());
        QVERIFY(!arrow->isReversed());
        QCOMPARE(arrow->tip(), QPointF(100, 100));
        // The arrow's start is (200, 160), the last pointer position before the return to the
        // press point.
        QCOMPARE(arrow->start(), QPointF(200, 160));
        QCOMPARE(arrow->line(), QLineF(200, 160, 100, 100));
    }

    void moveByMouseAndUndo()
    {
        Scene scene;
        TextItem *item = clickText(scene, QPoint(60, 150));
        QVERIFY(item);
        type(scene, "abc");
        scene.area->setCurrentModule("Move");
        const QPointF pos(item->x(), item->y());
        const QRectF rect = item->textRect();
        const QPoint from = rect.center().toPoint();
        // Press, two moves and release with the Move tool shift the box by (30, 20) in total.
        scene.press(from);
        scene.move(from + QPoint(10, 5));
        scene.move(from + QPoint(30, 20));
        scene.release(from + QPoint(30, 20));
        QCOMPARE(QPointF(item->x(), item->y()), pos + QPointF(30, 20));
        QCOMPARE(item->textRect(), rect.translated(30, 20));
        QUndoStack *stack = scene.area->undoStack();
        // The whole drag adds one "Move" command after the text's own entry, not one per pointer
        // move.
        QCOMPARE(stack->count(), 2);
        QCOMPARE(stack->text(1), QStringLiteral("Move"));
        scene.area->checkUndo();
        QCOMPARE(QPointF(item->x(), item->y()), pos);
        QCOMPARE(item->textRect(), rect);
        scene.area->checkRedo();
        QCOMPARE(item->textRect(), rect.translated(30, 20));
        // Undo of the addition hides the typed text; redo brings it back.
        scene.area->checkUndo();
        scene.area->checkUndo();
        QVERIFY(!item->isVisible());
        scene.area->checkRedo();
        QVERIFY(item->isVisible());
        // Redoing the addition restores the item with the text typed after it was created.
        QCOMPARE(item->text(), QStringLiteral("abc"));
    }

    void resizeByHandleChangesTheFont_data()
    {
        // Each row gives a handle index, the offset per pointer move, and the expected font size.
        // Handle 2 is dragged bottom-right and handle 0 top-left.
        QTest::addColumn<int>("handle");
        QTest::addColumn<QPoint>("step");
        QTest::addColumn<double>("size");
        // Three outward steps give 13.5 + 3 × 0.4 = 14.7.
        QTest::newRow("bottom-right outwards") << 2 << QPoint(3, 3) << 13.5 + 3 * 0.4;
        QTest::newRow("top-left outwards") << 0 << QPoint(-3, -3) << 13.5 + 3 * 0.4;
        QTest::newRow("inwards stays at the minimum") << 2 << QPoint(-3, -3) << 13.5;
        QTest::newRow("outwards stops at the maximum") << 2 << QPoint(1, 1) << 24.8;
    }

    void resizeByHandleChangesTheFont()
    {
        QFETCH(int, handle);
        QFETCH(QPoint, step);
        QFETCH(double, size);
        Scene scene;
        // Setting widthTextLine to 2 in the environment before the click gives a new box the 13.5
        // font checked below.
        scene.env.values.insert("widthTextLine", 2);
        TextItem *item = clickText(scene, QPoint(100, 150));
        QVERIFY(item);
        QCOMPARE(item->fontSize(), 13.5);
        type(scene, "Text");
        scene.area->setCurrentModule("Move");
        scene.press(item->textRect().center().toPoint());
        scene.release(item->textRect().center().toPoint());
        QVERIFY(item->isChecked());
        const QRectF before = item->textRect();
        const QPointF key = item->keyPositions().at(handle);
        // keyPositions are relative to the item, so the item's position is added to get a window
        // point.
        QPoint at = (QPointF(item->x(), item->y()) + key).toPoint();
        scene.move(at + QPoint(-1, -1));
        scene.move(at);
        QVERIFY(item->isOnKey());
        scene.press(at);
        // Forty 1 px steps go far enough to reach the 24.8 cap. Every other row uses three steps.
        const int moves = size == 24.8 ? 40 : 3;
        for (int i = 0; i < moves; ++i) {
            at += step;
            scene.move(at);
        }
        scene.release(at);
        QVERIFY(std::fabs(item->fontSize() - size) < 1e-9);
        // The line width is derived back from the font size and truncated. For 14.7, (14.7 − 8) /
        // 0.7 ≈ 9.57 gives 9.
        QCOMPARE(item->lineWidth(), int((item->fontSize() - 8) / 0.7));
        // The corner opposite the dragged one stays.
        if (handle == 2)
            QCOMPARE(item->textRect().topLeft(), before.topLeft());
        else
            QVERIFY(std::fabs(item->textRect().bottom() - before.bottom()) < 1e-3
                    && std::fabs(item->textRect().right() - before.right()) < 1e-3);
        // Clicks push a text change each (this one with no change).
        QUndoStack *stack = scene.area->undoStack();
        // The stack holds the addition, the entry from the selecting click, and the resize, so one
        // undo reverts only the resize.
        QCOMPARE(stack->count(), 3);
        scene.area->checkUndo();
        QCOMPARE(item->fontSize(), 13.5);
        QCOMPARE(item->textRect(), before);
    }

    void keysMoveTheBoxOnceEditingIsOff()
    {
        Scene scene;
        TextItem *first = clickText(scene, QPoint(60, 150));
        QVERIFY(first);
        type(scene, "ab");
        // Clicking elsewhere with the Text tool turns editing off in the first box and starts a
        // second one, which takes the keys that follow.
        TextItem *second = clickText(scene, QPoint(200, 150));
        QVERIFY(second && second != first);
        QVERIFY(first->isEditingOff());
        QVERIFY(!second->isEditingOff());
        type(scene, "cd");
        QCOMPARE(first->text(), QStringLiteral("ab"));
        QCOMPARE(second->text(), QStringLiteral("cd"));

        scene.area->setCurrentModule("Move");
        const QPoint on = first->textRect().center().toPoint();
        scene.press(on);
        scene.release(on);
        QVERIFY(first->isChecked());
        QVERIFY(first->isEditingOff());
        const double x0 = first->x();
        // With editing off, a plain Right moves the checked box by 1 px and types nothing.
        scene.key(Qt::Key_Right);
        QCOMPARE(first->x(), x0 + 1);
        QCOMPARE(first->text(), QStringLiteral("ab"));
        // A double click resumes editing.
        const QPoint again = first->textRect().center().toPoint();
        // A double click on the box with the Move tool resumes editing, and End puts the new
        // letter after "ab".
        QTest::mouseDClick(&scene.window, Qt::LeftButton, Qt::NoModifier, again);
        QVERIFY(!first->isEditingOff());
        type(scene, "{End}z");
        QCOMPARE(first->text(), QStringLiteral("abz"));
    }
};

// QTEST_MAIN supplies main, which creates the application and runs every private slot. The moc
// include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestTextItem)
#include "tst_textitem.moc"

