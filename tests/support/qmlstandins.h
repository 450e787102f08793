/*
 * Give QML pages fixed answers in place of the application's core object and its account. They
 * offer notifying properties, invokable methods that return constants or null, and a slot that
 * records opened links. A test sets the public fields and calls setAuth, then reads openedUrls to
 * see what a page asked to open.
 */
#pragma once
// Stand-ins for the objects pages find as "core" and "core.account".

#include <QObject>
#include <QString>
#include <QStringList>

class AccountStandIn : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool auth READ auth NOTIFY authChanged)
public:
    using QObject::QObject;
    bool auth() const { return auth_; }
    // Emits authChanged on every call, even when the value stays the same.
    void setAuth(bool a) { auth_ = a; emit authChanged(a); }
    // The login dialogue starts over, as the login page asks when shown.
    Q_INVOKABLE void resetAutorization() { emit statusAutorizationChanged(); }
    // No Dropbox account.
    Q_INVOKABLE QObject *dropBoxAuth() { return nullptr; }
signals:
    void authChanged(bool auth);
    void statusAutorizationChanged();
private:
    // Starts logged in.
    bool auth_ = true;
};

class CoreStandIn : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *account READ account NOTIFY accountChange)
    Q_PROPERTY(QString emptyString READ emptyString NOTIFY languageChanged)
    Q_PROPERTY(QString lastLink READ lastLink NOTIFY lastLinkChanged)
public:
    explicit CoreStandIn(QObject *parent = nullptr);
    QObject *account() { return &account_; }
    // Always empty, but notified by languageChanged, so emitting that signal makes bindings that
    // use it evaluate again.
    QString emptyString() const { return QString(); }
    // Assigning lastLink_ emits nothing, so lastLinkChanged has to be emitted separately.
    QString lastLink() const { return lastLink_; }

    Q_INVOKABLE QString getPlatform() { return QStringLiteral("Win"); }
    Q_INVOKABLE QString getWindowsManager() { return QStringLiteral("windows"); }
    Q_INVOKABLE QString appVersion() { return QStringLiteral("3.0.48"); }
    // Returns the public clipboard field as a test set it.
    Q_INVOKABLE QString clipboardText() { return clipboard; }
    // No upload list.
    Q_INVOKABLE QObject *uploadModel() { return nullptr; }

    QStringList openedUrls;
    QString clipboard;
    AccountStandIn account_;
    QString lastLink_;

public slots:
    void openUrl(QString url) { openedUrls << url; }

signals:
    void accountChange(QObject *account);
    void languageChanged();
    void lastLinkChanged(QString link);
};
