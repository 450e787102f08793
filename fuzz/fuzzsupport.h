#pragma once
// What the fuzz targets share: a quiet application object in folders of the
// process's own, and the files that readers taking a path are given.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace pryx::fuzz {

// HOME, the XDG folders and TMPDIR point into a new private folder, the
// program's messages are dropped (a fatal one still aborts), and the
// application object is made; then prepare runs (what the program makes at
// its start). At exit the application object ends first, as at the
// program's end. Once per process.
void start(const std::function<void()> &prepare = {});

// The private folder made by start().
QString folder();

QByteArray bytes(const uint8_t *data, size_t size);

// Writes data to path, replacing what was there.
bool writeFile(const QString &path, const QByteArray &data);

// Cuts data into the pieces a socket may deliver: the first byte gives the
// piece size (0: all at once), the rest is the data.
QList<QByteArray> pieces(const uint8_t *data, size_t size);

} // namespace pryx::fuzz
