#pragma once
// The harness of the tests that look at the windows of a real pryx on the
// desktop (wmdesktop.h): the tray shown, the bare desktop of one colour, the
// HTTPS stand-in as the API host, a key client and a small picture to
// upload; pryx started logged in as "tester" with the upload windows on. A
// test object inherits it (after QObject). Header only: it writes the
// program's settings store.

#include <QImage>
#include <QVariantHash>
#include <QtTest/QTest>

#include <memory>

#include "core/base/setting.h"
#include "support/pryxchild.h"
#include "support/standin.h"
#include "support/testsupport.h"
#include "support/wmdesktop.h"
#include "support/xkeyclient.h"

namespace pryx::test {

class PryxOnDesktop
{
public:
    virtual ~PryxOnDesktop() = default;

protected:
    RunningChild pryx_;
    StandIn standIn_;
    std::unique_ptr<XKeyClient> keys_;
    QString uploadFile_;   // a small PNG picture
    WmDesktop *desk_ = nullptr;

    // The tray, the desktop's colour, the key client, the stand-in and the
    // picture; what failed, or nothing.
    QString setUpDesktop(WmDesktop *desk, QRgb background)
    {
        desk_ = desk;
        if (!desk->startTray())
            return QStringLiteral("trayer did not start");
        desk->setBackground(background);
        keys_ = std::make_unique<XKeyClient>();
        if (!keys_->isOpen())
            return QStringLiteral("the key client has no X connection");
        if (!standIn_.start())
            return standIn_.error();
        uploadFile_ = testRoot() + QStringLiteral("/upload.png");
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        return img.save(uploadFile_) ? QString() : QStringLiteral("cannot write ") + uploadFile_;
    }

    void tearDownDesktop()
    {
        pryx_.stop();
        standIn_.stop();
        keys_.reset();
    }

    // After each case: pryx's last output when the case failed; pryx ended,
    // the stand-in's script dropped.
    void endCase()
    {
        if (QTest::currentTestFailed())
            pryx_.printTail(6000, 100);
        pryx_.stop();
        standIn_.setScript({});
    }

    // A fresh pryx logged in as "tester", the upload and last-upload windows
    // on, no close question, `settings` besides (the token and the language
    // among them); its API host is the stand-in, or the closed port with
    // `refusedService`.
    bool startPryx(const QVariantHash &settings, const QStringList &args, bool refusedService,
                   const QProcessEnvironment &base = QProcessEnvironment::systemEnvironment())
    {
        pryx_.stop();
        Setting *s = Setting::instance();
        s->setValue(QStringLiteral("username"), QStringLiteral("tester"));
        s->setValue(QStringLiteral("show_upload"), QStringLiteral("1"));
        s->setValue(QStringLiteral("show_last_upload"), QStringLiteral("1"));
        s->setValue(QStringLiteral("showCloseSurfaceWindow"), QStringLiteral("0"));
        s->setValue(QStringLiteral("max_post_size"), QStringLiteral("104857600"));
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            s->setValue(it.key(), it.value());
        if (!s->flush())
            return false;
        QProcessEnvironment env = desk_->environment(base);
        env.insert(QStringLiteral("PRYX_API_HOST"),
                   refusedService ? QStringLiteral("127.0.0.1:9") : standIn_.host());
        return pryx_.startPryx(args, env);
    }
};

} // namespace pryx::test
