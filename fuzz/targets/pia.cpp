// A ".pia" file as the player opens it: the audio library reads its two
// blocks, the picture is decoded and the sound prepared for playback.
#include "fuzzsupport.h"
#include "windows/audioimagefile.h"

#include <QAudioFormat>
#include <QImage>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    pryx::fuzz::start();
    AudioImageFile::setLibraryPath(QStringLiteral(PRYX_FUZZ_AUDIOLIB));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = pryx::fuzz::folder() + QStringLiteral("/input.pia");
    if (!pryx::fuzz::writeFile(path, pryx::fuzz::bytes(data, size)))
        return 0;
    AudioImageFile file;
    file.setPath(path);
    if (!file.readAll())
        return 0;
    QImage image;
    image.loadFromData(file.image());
    QAudioFormat format;
    QByteArray pcm;
    QString error;
    AudioThreadPlay::decode(file.audio(), &format, &pcm, &error);
    return 0;
}
