#pragma once
// Stands in for the browser and the mail program: keeps the addresses the
// program opens. Installed for a scheme with
// QDesktopServices::setUrlHandler(scheme, &recorder, "open").

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace pryx::test {

class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
    bool offGui = false;   // an address was opened off the GUI thread

    // The addresses, fully encoded.
    QStringList encoded() const;

public slots:
    void open(const QUrl &url);
};

} // namespace pryx::test
