/*
 * A movable, frameless settings window. Its QML page fixes the height through setHeight, and the
 * window opens centred on the primary screen. The page gets this window and a HotkeyTools helper
 * as context properties.
 */
#include "windows/settingwidget.h"

#include "windows/hotkeytools.h"
#include "windows/windowflags.h"
#include "windows/windowslog.h"

#include <QDebug>
#include <QGuiApplication>
#include <QQmlContext>
#include <QScreen>

SettingWidget::SettingWidget(QWindow *parent) : BasicWindow(parent)
{
    setMovable(true);
    setup();
}

void SettingWidget::init()
{
    setFlags(pryx::framelessWindow());
    setObjectName(QStringLiteral("SettingWidget"));
    rootContext()->setContextProperty(QStringLiteral("window"), this);
    rootContext()->setContextProperty(QStringLiteral("hotkeyTools"), new HotkeyTools(this));
    loadPage(QStringLiteral("qrc:/qml/qml/Window/SettingPage.qml"));
}

QString SettingWidget::titleText() const { return pryx::titleWithUser(tr("Settings")); }

void SettingWidget::setHeight(int arg)
{
    qCDebug(pryx::lcWindows) << Q_FUNC_INFO << arg;
    // A repeated value returns here, so neither heightChanged nor re-centring fires for it.
    if (height() == arg)
        return;
    // Pinning the minimum and maximum to the value keeps the height fixed.
    setMinimumHeight(arg);
    setMaximumHeight(arg);
    QQuickView::setHeight(arg);
    emit heightChanged(arg);
    // Re-centring happens only while centring is on and the window has not been moved.
    if (posCenter_ && !moved_)
        checkCenterPosition();
    update();
}

void SettingWidget::show()
{
    if (moved_)
        return;
    QScreen *screen = QGuiApplication::primaryScreen();
    // With no primary screen the area is an empty rect, so x becomes -width/2 (for example, -200
    // for width 400).
    const QRect area = screen ? screen->availableGeometry() : QRect();
    // The card's top 285 px above the middle, with or without the margin.
    move(area.left() + area.width() / 2 - width() / 2,
         area.top() + area.height() / 2 - 285 - shadowMargin());
    emit showed();
    QQuickView::show();
}
