/*
 * Shows an error text on the error dialog page, published as "errorText" before the page loads and
 * replaced in place by setErrorText.
 */
#include "windows/errorwidget.h"

#include "windows/windowflags.h"

#include <QQmlContext>

ErrorWidget::ErrorWidget(QString text, QWindow *parent) : BasicWindow(parent), text_(text)
{
    setup();
}

void ErrorWidget::init()
{
    setFlags(pryx::framelessOnTop());
    setObjectName(QStringLiteral("ErrorWidget"));
    rootContext()->setContextProperty(QStringLiteral("errorText"), text_);
    loadPage(QStringLiteral("qrc:/qml/qml/Window/ErrorDialog.qml"));
}

QString ErrorWidget::titleText() const { return tr("Error"); }

void ErrorWidget::setErrorText(QString text)
{
    text_ = text;
    // Setting the context property again updates the page's bindings to errorText without
    // reloading it.
    rootContext()->setContextProperty(QStringLiteral("errorText"), text_);
}
