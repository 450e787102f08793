// Last link, clipboard and browser commands of Core.

#include "core/core.h"
#include "core/corelog.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDesktopServices>
#include <QUrl>

#include "core/base/setting.h"
#include "core/corelogin.h"

void Core::copyLastLink()
{
    if (clipboard_)
        clipboard_->setText(lastLink_, QClipboard::Clipboard);
}

// The link of an upload that failed or was stopped leads nowhere: it leaves
// the clipboard, unless something else was copied since, and the last link
// goes back to the one given before it.
void Core::dropLink(QString link)
{
    qCDebug(pryx::lcCore) << Q_FUNC_INFO << link;
    if (link.isEmpty())
        return;
    givenLinks_.removeAll(link);
    if (clipboard_ && clipboard_->text(QClipboard::Clipboard) == link)
        clipboard_->clear(QClipboard::Clipboard);
    if (lastLink_ == link) {
        lastLink_ = givenLinks_.isEmpty() ? QString() : givenLinks_.last();
        emit lastLinkChanged(lastLink_);
    }
}

// The user learns that nothing opened the address; `link`, when given, is
// left on the clipboard to be pasted elsewhere.
void Core::addressNotOpened(const QString &link)
{
    qCWarning(pryx::lcCore) << Q_FUNC_INFO << "no program opened the address of" << link;
    if (link.isEmpty()) {
        showErrorWidget(tr("No program could open the address."));
        return;
    }
    if (clipboard_)
        clipboard_->setText(link, QClipboard::Clipboard);
    showErrorWidget(tr("No program could open the link. It is on the clipboard: %1").arg(link));
}

void Core::openLastLink()
{
    qCDebug(pryx::lcCore) << Q_FUNC_INFO << lastLink_;
    if (!QDesktopServices::openUrl(QUrl(lastLink_, QUrl::TolerantMode)))
        addressNotOpened(lastLink_);
}

void Core::openUrl(QString url)
{
    if (!QDesktopServices::openUrl(QUrl(url, QUrl::TolerantMode)))
        addressNotOpened(url);
}

void Core::openHistory()
{
    if (!coreLoginStored(this)) {
        showLoginWindow();
        return;
    }
    const qint64 seconds = QDateTime::currentMSecsSinceEpoch() / 1000;
    QString token = account_ ? account_->token() : QString();
    if (token.isEmpty())
        token = Setting::instance()->getValue(QStringLiteral("token")).toString();
    const QByteArray digest =
        QCryptographicHash::hash(token.toUtf8() + QByteArray::number(seconds), QCryptographicHash::Md5)
            .toHex();
    // The address holds the access token: it is not put on the clipboard.
    if (!QDesktopServices::openUrl(QUrl("https://" + authHost() + "/login/" + token + "/"
                                            + QString::fromLatin1(digest) + "/" + QString::number(seconds),
                                        QUrl::TolerantMode)))
        addressNotOpened(QString());
}
