#pragma once
// What the capture views hand their result to: the capture surface, the
// window-scrolling panorama screen and the panorama editor render the
// capture themselves and give it away with the command. Their pages see the
// same object as "core" and call the members below on it. Core implements
// it; tests pass a stand-in.

#include <QColor>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>

namespace pryx::capture {

// A finished capture: the rendered image and where it lay on the desktop
// (device pixels of the desktop; null when it does not lie on the desktop,
// as the panorama editor's).
struct Capture
{
    QImage image;
    QRect selection;
    // Device pixels of the frame line the view draws along the selection's
    // left and top edges (one page pixel: more on a scaled display).
    int frame = 1;
};

class CaptureCommands : public QObject
{
    Q_OBJECT
    // Always empty; the pages append it to every translated text, so that
    // the text is evaluated again when the language changes.
    Q_PROPERTY(QString emptyString READ emptyString NOTIFY languageChanged)

public:
    using QObject::QObject;

    // Writes the capture and uploads it; `type` is what follows the upload
    // (HandlerUpload::TypeAfterAction: 0 nothing, 1 to 5 a share). True when
    // it was taken; false when nothing was written and it stays with the
    // sender.
    virtual bool uploadCapture(const Capture &capture, int type) = 0;
    // Saves the capture to a file the user chooses. True when the user is
    // done with it (saved, or the dialog cancelled); false when it was not
    // saved and should come back.
    virtual bool saveCapture(const Capture &capture) = 0;
    // Puts what the screen shows inside the selection on the clipboard and,
    // when the settings ask for it, keeps the image in the save folder. True
    // when done; false when the capture should stay open.
    virtual bool copyCapture(const Capture &capture) = 0;

    QString emptyString() const { return QString(); }
    // The colour at position x of the toolbar's colour strip.
    Q_INVOKABLE virtual QColor getColorFromX(int x) = 0;
    Q_INVOKABLE virtual bool is_mac() = 0;

signals:
    void languageChanged();
};

} // namespace pryx::capture
