/*
 * Reads and writes an image-with-audio file through functions resolved from a shared library at
 * run time, and plays the file's sound on a thread of its own. readAll and write load the library
 * from libraryPath() on each call, hand it the UTF-8 path, and turn the library's English reason
 * into a translated message kept in error_. play() creates one AudioThreadPlay on first use; each
 * run decodes the sound, feeds a QAudioOutput and reports 1, then 0, through playChange.
 * stopPlayback may be called from the GUI thread at any moment, so the output pointer is shared
 * under a mutex and the stop flag is atomic.
 */
#include "windows/audioimagefile.h"
#include "windows/windowslog.h"

#include <QAudioDeviceInfo>
#include <QAudioOutput>
#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLibrary>
#include <QMetaEnum>
#include <QMutexLocker>
#include <QtEndian>

namespace {

using ReadFn = const char *(*)(const char *, int *);
using WriteFn = int (*)(const char *, const char *, int, const char *, int);
using ErrorFn = const char *(*)();

// Set by setLibraryPath; while it is empty, libraryPath() searches for the library.
QString s_libraryPath;

// Asks the library for the reason of its last failure; the result is empty when the library
// exports no lastError.
QString libraryError(QLibrary &lib)
{
    auto fn = reinterpret_cast<ErrorFn>(lib.resolve("lastError"));
    return fn ? QString::fromUtf8(fn()) : QString();
}

// What the library's reason (English, for the log) means, in the program's
// language.
QString readReason(const QString &why, const QString &path)
{
    // Matching goes by substrings of the library's message, tested in this order, so a message
    // holding several phrases gets the first match. Only when none matches is the file itself
    // examined: missing, then unreadable, then a general failure.
    if (why.contains(QLatin1String("too short")))
        return AudioImageFile::tr("the file is too short for an image-with-audio file");
    if (why.contains(QLatin1String("not an image-with-audio file")))
        return AudioImageFile::tr("it is not an image-with-audio file");
    // The version shown is the last space-separated word of the message, so a reason ending in
    // "version 7" gives 7.
    if (why.contains(QLatin1String("version")))
        return AudioImageFile::tr("its format version %1 is not supported").arg(why.section(QLatin1Char(' '), -1));
    if (why.contains(QLatin1String("past the end")))
        return AudioImageFile::tr("the file is damaged: it ends before the lengths its header gives, past the end");
    if (why.contains(QLatin1String("trailing")))
        return AudioImageFile::tr("the file is damaged: trailing bytes follow its picture and sound");
    if (why.contains(QLatin1String("too large")))
        return AudioImageFile::tr("its picture or sound is too large");
    if (why.contains(QLatin1String("not a regular file")))
        return AudioImageFile::tr("not a regular file");
    const QFileInfo info(path);
    if (!info.exists())
        return AudioImageFile::tr("the file does not exist");
    if (!info.isReadable())
        return AudioImageFile::tr("there is no permission to read it");
    return AudioImageFile::tr("the file cannot be read");
}

QString writeReason(const QString &why, const QString &path)
{
    if (why.contains(QLatin1String("not a regular file")))
        return AudioImageFile::tr("not a regular file");
    // Other failures are judged by the target's folder: missing, then not writable, and otherwise
    // a full disk is suspected.
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.isDir())
        return AudioImageFile::tr("the folder does not exist");
    if (!folder.isWritable())
        return AudioImageFile::tr("there is no permission to write in its folder");
    return AudioImageFile::tr("the file cannot be written; the disk may be full");
}

} // namespace

// Playback thread.

AudioThreadPlay::AudioThreadPlay(const QByteArray &audio, QObject *parent)
    : QThread(parent), audio_(audio)
{
}

AudioThreadPlay::~AudioThreadPlay()
{
    stopPlayback();
    quit();
    wait();
}

bool AudioThreadPlay::decode(const QByteArray &audio, QAudioFormat *format, QByteArray *pcm,
                             QString *error)
{
    // Starts from the raw default, so a block that is not RIFF/WAVE keeps this format.
    format->setCodec(QStringLiteral("audio/pcm"));
    format->setByteOrder(QAudioFormat::LittleEndian);
    format->setSampleType(QAudioFormat::SignedInt);
    format->setSampleRate(48000);
    format->setSampleSize(16);
    format->setChannelCount(1);
    if (!audio.startsWith("RIFF") || audio.size() < 12 || audio.mid(8, 4) != "WAVE") {
        *pcm = audio;
        return true;
    }
    const uchar *p = reinterpret_cast<const uchar *>(audio.constData());
    const qint64 size = audio.size();
    qint64 pos = 12;
    bool haveFormat = false;
    // Walks the RIFF chunks after the 12-byte header. Each chunk has a 4-byte id and a
    // little-endian 32-bit length, followed by its body.
    while (pos + 8 <= size) {
        const QByteArray id = audio.mid(int(pos), 4);
        const qint64 length = qFromLittleEndian<quint32>(p + pos + 4);
        const qint64 body = pos + 8;
        if (id == "fmt ") {
            // The format chunk needs at least 16 bytes: the tag at 0, channels at 2, rate at 4 and
            // bits per sample at 14.
            if (length < 16 || body + 16 > size) {
                *error = tr("Broken WAV format chunk.");
                return false;
            }
            const int tag = qFromLittleEndian<quint16>(p + body);
            const int channels = qFromLittleEndian<quint16>(p + body + 2);
            const int rate = int(qFromLittleEndian<quint32>(p + body + 4));
            const int bits = qFromLittleEndian<quint16>(p + body + 14);
            // Only tag 1 and the extensible tag are accepted, at 8, 16, 24 or 32 bits. 8-bit
            // samples are unsigned and the wider ones signed.
            if ((tag != 1 && tag != 0xfffe) || channels < 1 || rate < 1
                || (bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
                *error = tr("Unsupported WAV audio format.");
                return false;
            }
            format->setChannelCount(channels);
            format->setSampleRate(rate);
            format->setSampleSize(bits);
            format->setSampleType(bits == 8 ? QAudioFormat::UnSignedInt : QAudioFormat::SignedInt);
            haveFormat = true;
        } else if (id == "data") {
            // The data chunk must come after fmt; otherwise the format would still be the raw
            // default.
            if (!haveFormat) {
                *error = tr("WAV data before its format.");
                return false;
            }
            // A recorder that could not finish its header leaves the length
            // open; play what is there.
            const qint64 available = size - body;
            *pcm = audio.mid(int(body), int(qMin(length, available)));
            return true;
        }
        // Chunks are padded to an even length: a 7-byte chunk at position 12 puts the next chunk
        // at 12 + 8 + 7 + 1 = 28.
        pos = body + length + (length & 1);
    }
    *error = tr("WAV file without audio data.");
    return false;
}

void AudioThreadPlay::stopPlayback()
{
    // The flag is set before the lock, so a run that has not yet published its output still sees
    // it. The stop itself is queued to the output, which lives on the playback thread; its
    // StoppedState then ends the run through stateChanged.
    stopRequested_ = true;
    QMutexLocker lock(&mutex_);
    if (output_) {
        QAudioOutput *output = output_;
        QMetaObject::invokeMethod(output, [output] { output->stop(); }, Qt::QueuedConnection);
    }
}

void AudioThreadPlay::startPlayback()
{
    // Clears an earlier stop. A stopPlayback that comes after this, but before the output starts,
    // still keeps the run from playing.
    stopRequested_ = false;
    start();
}

void AudioThreadPlay::run()
{
    // Runs on the playback thread. It either ends at once with 0, or plays until stateChanged sees
    // the output idle or stopped and quits the event loop.
    emit playChange(1);

    QAudioFormat format;
    QByteArray pcm;
    QString error;
    if (!decode(audio_, &format, &pcm, &error)) {
        qCWarning(pryx::lcWindows) << Q_FUNC_INFO << error;
        emit playError(error);
        emit playChange(0);
        return;
    }
    if (pcm.isEmpty()) {
        // Nothing to play: end at once, as the output would at its idle state.
        emit playChange(0);
        return;
    }
    QBuffer buffer(&pcm);
    buffer.open(QIODevice::ReadOnly);

    const QAudioDeviceInfo device = QAudioDeviceInfo::defaultOutputDevice();
    if (device.isNull() || !device.isFormatSupported(format)) {
        qCWarning(pryx::lcWindows) << "Raw audio format not supported by backend, cannot play audio.";
        emit playError(tr("Raw audio format not supported by backend, cannot play audio."));
        emit playChange(0);
        return;
    }

    // The output is created here, so it belongs to this thread. The direct connection runs
    // stateChanged on this thread as well, where quit() ends exec().
    QAudioOutput output(device, format);
    output.setVolume(1.0);
    connect(&output, &QAudioOutput::stateChanged, this, &AudioThreadPlay::stateChanged,
            Qt::DirectConnection);
    {
        QMutexLocker lock(&mutex_);
        output_ = &output;
    }
    // The flag is checked after the output is published, so a stop asked for before this point
    // still prevents playback.
    if (!stopRequested_) {
        output.start(&buffer);
        // When the output cannot open, the error and 0 are reported and the event loop is not
        // entered.
        if (output.error() != QAudio::NoError) {
            emit playError(tr("The audio output cannot be opened."));
            emit playChange(0);
        } else {
            exec();
        }
    } else {
        emit playChange(0);
    }
    {
        // Withdrawn before the output goes out of scope, so stopPlayback no longer queues stops to
        // it.
        QMutexLocker lock(&mutex_);
        output_ = nullptr;
    }
    // Disconnected first, so the final stop does not send another 0 through stateChanged.
    output.disconnect(this);
    output.stop();
}

void AudioThreadPlay::stateChanged(QAudio::State state)
{
    qCDebug(pryx::lcWindows) << Q_FUNC_INFO << state;
    // Idle means the buffer has run out; both states end the run with 0.
    if (state == QAudio::StoppedState || state == QAudio::IdleState) {
        emit playChange(0);
        quit();
    }
}

// The file.

AudioImageFile::AudioImageFile(QObject *parent) : QObject(parent) {}

AudioImageFile::~AudioImageFile()
{
    // The thread is a child, but it must be stopped and joined before the
    // QObject tree deletes it.
    if (thread_) {
        thread_->stopPlayback();
        thread_->quit();
        thread_->wait();
    }
}

QString AudioImageFile::libraryPath()
{
    if (!s_libraryPath.isEmpty())
        return s_libraryPath;
    const QString folder = QCoreApplication::applicationDirPath();
    const QString beside = folder + QStringLiteral("/audiolib.so");
    if (QFileInfo::exists(beside))
        return beside;
    return QDir::cleanPath(folder + QStringLiteral("/" PRYX_AUDIOLIB_DIR "/audiolib.so"));
}

void AudioImageFile::setLibraryPath(const QString &path) { s_libraryPath = path; }

// Clears all three fields first, so after a failure image and audio are empty and only the new
// error is set. When the library is missing, only errorString is set and errorOccurred is not
// emitted, unlike the other failures.
bool AudioImageFile::readAll()
{
    image_.clear();
    audio_.clear();
    error_.clear();
    QLibrary lib(libraryPath());
    auto readImage = reinterpret_cast<ReadFn>(lib.resolve("readImageData"));
    auto readAudio = reinterpret_cast<ReadFn>(lib.resolve("readAudioData"));
    if (!readImage || !readAudio) {
        qCDebug(pryx::lcWindows) << Q_FUNC_INFO << "audio library not available" << lib.errorString();
        error_ = tr("The audio library is not available.");
        return false;
    }
    // A FIFO or a device would hold the reader (and the window) forever, and
    // a library of another make may not look before it opens.
    const QFileInfo info(path_);
    if (info.exists() && !info.isFile()) {
        error_ = tr("Cannot open \"%1\": %2.").arg(path_, tr("not a regular file"));
        qCWarning(pryx::lcWindows) << Q_FUNC_INFO << error_;
        emit errorOccurred(error_);
        return false;
    }
    const QByteArray name = path_.toUtf8();
    // -1 marks a length the library did not fill in.
    int length = -1;
    const char *data = readImage(name.constData(), &length);
    if (!data || length < 0) {
        error_ = readError(lib);
        emit errorOccurred(error_);
        return false;
    }
    // The library's buffer is copied at once into a QByteArray.
    image_ = QByteArray(data, length);
    qCDebug(pryx::lcWindows) << "image size = " << length;
    length = -1;
    data = readAudio(name.constData(), &length);
    if (!data || length < 0) {
        // A failed sound read drops the picture too, so both blocks are set or neither.
        image_.clear();
        error_ = readError(lib);
        emit errorOccurred(error_);
        return false;
    }
    audio_ = QByteArray(data, length);
    qCDebug(pryx::lcWindows) << "audio size = " << length;
    return true;
}

QString AudioImageFile::readError(QLibrary &lib) const
{
    const QString why = libraryError(lib);
    qCWarning(pryx::lcWindows) << Q_FUNC_INFO << path_ << why;
    return tr("Cannot open \"%1\": %2.").arg(path_, readReason(why, path_));
}

// Leaves image and audio untouched; any nonzero return from the library counts as a failure.
bool AudioImageFile::write(const QByteArray &image, const QByteArray &audio)
{
    error_.clear();
    QLibrary lib(libraryPath());
    auto writeFn = reinterpret_cast<WriteFn>(lib.resolve("write"));
    if (!writeFn) {
        qCDebug(pryx::lcWindows) << Q_FUNC_INFO << "audio library not available" << lib.errorString();
        error_ = tr("The audio library is not available.");
        return false;
    }
    const QByteArray name = path_.toUtf8();
    if (writeFn(name.constData(), image.constData(), image.size(), audio.constData(), audio.size())
        != 0) {
        const QString why = libraryError(lib);
        qCWarning(pryx::lcWindows) << Q_FUNC_INFO << path_ << why;
        error_ = tr("Cannot write \"%1\": %2.").arg(path_, writeReason(why, path_));
        qCWarning(pryx::lcWindows) << Q_FUNC_INFO << error_;
        emit errorOccurred(error_);
        return false;
    }
    return true;
}

void AudioImageFile::play()
{
    if (!thread_) {
        // The thread is made once and keeps its own QByteArray of the sound held at this moment,
        // so later reads do not reach it.
        thread_ = new AudioThreadPlay(audio_, this);
        connect(thread_, &AudioThreadPlay::playChange, this, &AudioImageFile::playChange);
        connect(thread_, &AudioThreadPlay::playError, this, &AudioImageFile::threadError);
    }
    // A running thread that is not stopping is already playing, so a repeated play does nothing.
    if (thread_->isRunning()) {
        if (!thread_->isStopping())
            return;
        // A stopped run still winding down: let it end, then play again.
        thread_->wait();
    }
    thread_->startPlayback();
}

void AudioImageFile::stop()
{
    if (thread_)
        thread_->stopPlayback();
}

void AudioImageFile::playError(QMediaPlayer::Error error)
{
    const QMetaObject &meta = QMediaPlayer::staticMetaObject;
    const QMetaEnum e = meta.enumerator(meta.indexOfEnumerator("Error"));
    // Only logs the enum key name of the error; no state changes.
    qCDebug(pryx::lcWindows) << Q_FUNC_INFO << (QStringLiteral("QMediaPlayer::") + QLatin1String(e.valueToKey(error)));
}

void AudioImageFile::playChange(int state)
{
    // Only 0 and 1 update the flag, but stateChange is emitted for any value.
    if (state == 0 || state == 1)
        playing_ = state;
    emit stateChange();
}

void AudioImageFile::threadError(QString text)
{
    // Reached on the GUI thread, because the thread emits from its run and this object lives
    // elsewhere, which makes the connection queued.
    error_ = text;
    emit errorOccurred(text);
}
