/*
 * Declares the on-top upload window. It loads its page, takes a title with the user name, and has
 * a resize handler that defers to the base window.
 */
#pragma once
// The upload list window.

#include "windows/basicwindow.h"

class UploadWidget : public BasicWindow
{
    Q_OBJECT
public:
    explicit UploadWidget(QWindow *parent = nullptr);

public slots:
    void rebuildProgress() {}
    void updateUpload() {}
    void translate() {}
    void on_pbCancel_clicked() {}
    void on_cbDoNotShow_clicked(bool) {}

protected:
    void init() override;
    QString titleText() const override;
    void resizeEvent(QResizeEvent *event) override;
};
