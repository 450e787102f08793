/*
 * Records each address opened and sets offGui when a call arrives on a thread other than the
 * application's.
 */
#include "urlrecorder.h"

#include <QCoreApplication>
#include <QThread>

namespace pryx::test {

QStringList UrlRecorder::encoded() const
{
    QStringList out;
    for (const QUrl &url : urls)
        out << url.toString(QUrl::FullyEncoded);
    return out;
}

void UrlRecorder::open(const QUrl &url)
{
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        offGui = true;
    urls << url;
}

} // namespace pryx::test
