/*
 * Shows an information message or a question on the message page and reports the user's choice
 * through the result signal. Each show method stores the type, title and message as window data,
 * then reloads the page so the QML reads the new values. done() emits the value and closes the
 * window; in this code Ok sends 1 and Cancel sends 0.
 */
#include "windows/messagedialog.h"

#include "windows/windowflags.h"
#include "windows/windowslog.h"

#include <QDebug>
#include <QQmlContext>
#include <QQmlEngine>

MessageDialog::MessageDialog(QWindow *parent) : BasicWindow(parent)
{
    // The button captions are stored before setup() runs, ahead of any show call.
    setData(QStringLiteral("Ok"), tr("Ok"));
    setData(QStringLiteral("Cancel"), tr("Cancel"));
    setup();
}

MessageDialog::~MessageDialog()
{
    qCDebug(pryx::lcWindows) << Q_FUNC_INFO;
}

void MessageDialog::init()
{
    // On top, like the error window: a question placed in the corner must
    // not open behind the main tool window.
    setFlags(pryx::framelessOnTop());
    setObjectName(QStringLiteral("MessagePage"));
    // The page reaches this object as "message". Because done() is Q_INVOKABLE, QML can call it
    // directly.
    rootContext()->setContextProperty(QStringLiteral("message"), this);
    loadPage(QStringLiteral("qrc:/qml/qml/Window/MessagePage.qml"));
}

QString MessageDialog::titleText() const { return tr("Message"); }

void MessageDialog::done(int value)
{
    // The value is emitted before close(), so a slot connected to result runs while the window is
    // still open.
    emit result(value);
    close();
}

void MessageDialog::on_pbOk_clicked() { done(1); }
void MessageDialog::on_pbCancel_clcked() { done(0); }

void MessageDialog::showInformation(QString title, QString message)
{
    setData(QStringLiteral("type"), QStringLiteral("information"));
    setData(QStringLiteral("title"), title);
    setData(QStringLiteral("message"), message);
    reload();
}

void MessageDialog::showQuestion(QString title, QString message)
{
    setData(QStringLiteral("type"), QStringLiteral("questions"));
    setData(QStringLiteral("title"), title);
    setData(QStringLiteral("message"), message);
    reload();
}

void MessageDialog::reload()
{
    const QUrl page = source();
    // Clearing the source and the engine's component cache makes setSource build the page again
    // rather than reuse the cached component, so the new data is picked up.
    setSource(QUrl());
    engine()->clearComponentCache();
    setSource(page);
}
