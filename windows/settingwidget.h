/*
 * Declares the settings window. Its height property lets the QML page set a fixed height and get
 * heightChanged notifications.
 */
#pragma once
// The settings window.

#include "windows/basicwindow.h"

class SettingWidget : public BasicWindow
{
    Q_OBJECT
    Q_PROPERTY(int height READ height WRITE setHeight NOTIFY heightChanged)
public:
    explicit SettingWidget(QWindow *parent = nullptr);

public slots:
    void setHeight(int arg) override;
    void show();

signals:
    void heightChanged(int height);

protected:
    void init() override;
    QString titleText() const override;
};
