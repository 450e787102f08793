/*
 * Builds window titles from the stored "username" setting, for example "Settings - user", falling
 * back to the bare title when that setting is empty.
 */
#include "windows/windowflags.h"

#include "core/base/setting.h"

#include <QString>

QString pryx::userName()
{
    return Setting::instance()->getValue(QStringLiteral("username")).toString();
}

QString pryx::titleWithUser(const QString &title)
{
    const QString user = userName();
    return user.isEmpty() ? title : title + QStringLiteral(" - ") + user;
}
