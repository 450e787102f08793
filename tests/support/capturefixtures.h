#pragma once
// Stand-ins for the capture surface's partners: Core (records the commands it
// is given and what came with them), and a window that paints a known
// pattern on the desktop.

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRasterWindow>
#include <QStringList>

#include "capture/capturecommands.h"
#include "capture/surfacewidget.h"

class FakeCore : public pryx::capture::CaptureCommands
{
    Q_OBJECT
public:
    QStringList calls;
    QPointer<SurfaceWidget> surface;
    // The last capture handed over.
    pryx::capture::Capture last;
    // What a save answers: false asks for the capture back.
    bool saveDone = false;
    // Whether the surface showed while the save ran.
    bool visibleWhileSaving = false;

    // Behaves like Core's deleteSurfaceScreen: deletes later, forgets it.
    void attach(SurfaceWidget *s)
    {
        surface = s;
        connect(s, &SurfaceWidget::closed, this, &FakeCore::deleteSurfaceScreen);
        connect(s, &SurfaceWidget::uploadedScreen, this, [this] { calls << "uploadedScreen"; });
    }

    void deleteSurfaceScreen()
    {
        calls << "closed";
        if (surface) {
            surface->deleteLater();
            surface = nullptr;
        }
    }
    // Recorded under the names of Core's commands for the same actions.
    bool uploadCapture(const pryx::capture::Capture &capture, int type) override
    {
        static const QStringList shares = {"screenPostFacebook", "screenPostOdnoklassniki", "screenPostVK",
                                           "screenPostTwitter", "screenPostMail"};
        last = capture;
        calls << (type == 0 ? QStringLiteral("screenUpload(0,0)") : shares.value(type - 1, "unknown share"));
        return true;
    }
    bool saveCapture(const pryx::capture::Capture &capture) override
    {
        last = capture;
        visibleWhileSaving = surface && surface->isVisible();
        calls << "screenSaveToDisk";
        return saveDone;
    }
    bool copyCapture(const pryx::capture::Capture &capture) override
    {
        last = capture;
        calls << (surface ? "screenSaveToClipboard" : "screenSaveToClipboard without surface");
        return true;
    }
    QColor getColorFromX(int x) override { return QColor::fromHsv(((x + 2) * 11) % 360, 255, 220); }
    bool is_mac() override { return false; }
};

class PatternWindow : public QRasterWindow
{
public:
    explicit PatternWindow(const QImage &img) : image(img)
    {
        setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
        resize(img.size());
    }
    QImage image;
    int presses = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawImage(0, 0, image);
    }
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};
