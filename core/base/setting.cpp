/*
 * Setting is a process-wide singleton that serves named values from an in-memory cache in front of
 * a SqlDatabase whose worker runs on its own thread. A read tries the cache, then the database
 * through readDB, which can report that the database did not answer; in that case defaults are
 * returned, and any start work that needed the file is marked pending until databaseAnswersAgain
 * runs it. Six keys are always stored encrypted under a 32-byte installation key kept in a private
 * file; values in older forms are decrypted on read and written back under that key. The
 * constructor wires the worker's reports, opens the database, registers the shutdown routine, then
 * loads the translation, writes start values and checks encrypted values, in that order. Every
 * change goes out through valueChanged, which changeValue also listens to for autostart.
 */
#include "core/base/setting.h"

#include "core/base/crypto.h"
#include "core/base/paths.h"
#include "core/base/servicehosts.h"
#include "core/base/settingdefaults.h"
#include "core/base/sqldatabase.h"
#include "core/base/sqlworker.h"
#include "platform/autostart.h"
#include "platform/filedialogs.h"
#include "platform/mailclient.h"
#include "platform/privatedir.h"
#include "platform/privatefile.h"
#include "platform/registry.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QDebug>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QStringList>
#include <QSysInfo>
#include <QThread>
#include <QTranslator>

#include <algorithm>
#include <vector>

namespace {

// With QtInfoMsg as the default threshold, the qCDebug lines stay silent unless the category is
// enabled.
Q_LOGGING_CATEGORY(lcSetting, "pryx.setting", QtInfoMsg)

const char *const kPryxKey = "HKEY_CURRENT_USER\\Software\\Pryx\\";
// Every write through setValueDB uses this statement, with the name and the value bound in that
// order.
const char *const kWriteStatement = "INSERT OR REPLACE INTO Settings (name,value) VALUES (?,?)";

// Values that stay out of the debug stream.
bool isSecret(const QString &name, bool encrypted)
{
    // Hidden when the value is encrypted, when the key is "token", or when the key contains
    // "password". A key such as "ftp_password" is therefore hidden even if a caller passes
    // is_encrypt false.
    return encrypted || name == QLatin1String("token") || name.contains(QLatin1String("password"));
}

// The keys stored encrypted, with what the user calls them.
struct Secret {
    const char *key;
    const char *label;
};
// These are the same six names that isAlwaysEncrypted lists, so both lists must change together.
// Labels are only marked for translation here; checkEncryptedValues translates them with tr in the
// "Setting" context.
const Secret kSecrets[] = {
    {"ftp_user", QT_TRANSLATE_NOOP("Setting", "FTP login")},
    {"ftp_password", QT_TRANSLATE_NOOP("Setting", "FTP password")},
    {"sftp_user", QT_TRANSLATE_NOOP("Setting", "SFTP login")},
    {"sftp_password", QT_TRANSLATE_NOOP("Setting", "SFTP password")},
    {"proxy_password", QT_TRANSLATE_NOOP("Setting", "proxy password")},
    {"drop_box_token_apiv2", QT_TRANSLATE_NOOP("Setting", "Dropbox login")},
};

// The empty text, never a null one: encrypted keys read as "".
QString nonNull(const QString &text)
{
    // A failed decryption gives a null QString; callers of encrypted keys receive "" instead.
    return text.isNull() ? QString(QLatin1String("")) : text;
}

} // namespace

Setting *Setting::instance()
{
    // Created on first use and never deleted, so the post routine registered in the constructor
    // can still reach it at shutdown.
    static Setting *self = new Setting();
    return self;
}

// For these names the caller's is_encrypt flag is forced to true, in both getValue and setValue.
bool Setting::isAlwaysEncrypted(const QString &name)
{
    return name == QLatin1String("ftp_user") || name == QLatin1String("sftp_user")
        || name == QLatin1String("ftp_password") || name == QLatin1String("sftp_password")
        || name == QLatin1String("proxy_password") || name == QLatin1String("drop_box_token_apiv2");
}

Setting::Setting() : QObject(nullptr)
{
    database_ = new SqlDatabase(this);

    const QString data = pryx::dataPath();
    pryx::platform::ensurePrivateDir(data);
    pryx::platform::ensurePrivateDir(data + QStringLiteral("tmp"));
    pryx::platform::ensurePrivateDir(pryx::audioTmpPath());

    // Seeded before any database read, so these keys are never looked up, and writeStartValues
    // skips them because they are already cached.
    cache_.insert(QStringLiteral("mainFontColor"), QString::fromLatin1(pryx::kFontColor));
    cache_.insert(QStringLiteral("mainFontFamily"), QString::fromLatin1(pryx::kFontFamily));

    // The worker's reports arrive inside the connect wait below. The
    // database's own reason (English, partly in Qt's language) goes to the
    // log; the user reads what it means in the program's language.
    connect(database_->worker(), &SqlWorker::databaseReplaced, this,
            [this](const QString &keptAs, const QString &reason, int salvaged) {
                qCWarning(lcSetting) << Q_FUNC_INFO << "settings file replaced:" << reason;
                // Three outcomes: the file could not be moved aside (no keptAs), it was moved but
                // nothing was saved from it, or salvaged values were kept.
                if (keptAs.isEmpty())
                    reportDatabaseError(tr("The settings file could not be read and could not be moved "
                                           "aside; settings are kept only until the program ends."));
                else if (salvaged == 0)
                    reportDatabaseError(tr("The settings file could not be read. It was kept as \"%1\"; "
                                           "none of its values could be read, the settings were reset.")
                                            .arg(keptAs));
                else
                    reportDatabaseError(tr("The settings file could not be read. It was kept as \"%1\"; "
                                           "%2 of its values were read from it and kept, the others were reset.")
                                            .arg(keptAs).arg(salvaged));
            });
    connect(database_->worker(), &SqlWorker::databaseBusy, this, [this](const QString &reason) {
        qCWarning(lcSetting) << Q_FUNC_INFO << "settings file locked:" << reason;
        reportDatabaseError(tr("The settings file is in use by another program. Settings are taken from "
                               "memory, and changes are saved as soon as the file is free."));
    });
    // The worker's databaseFree and the database's answeringAgain both lead to the same catch-up
    // in databaseAnswersAgain.
    connect(database_->worker(), &SqlWorker::databaseFree, this, &Setting::databaseAnswersAgain);
    connect(database_->worker(), &SqlWorker::databaseFailed, this, [this](const QString &reason) {
        qCWarning(lcSetting) << Q_FUNC_INFO << "settings not saved:" << reason;
        reportDatabaseError(tr("The settings could not be saved."));
    });
    // stalled may fire repeatedly; stallReported_ allows one message until databaseAnswersAgain
    // clears the flag.
    connect(database_, &SqlDatabase::stalled, this, [this] {
        if (stallReported_)
            return;
        stallReported_ = true;
        reportDatabaseError(tr("The settings database does not answer; settings are taken from memory "
                               "and changes are kept until it answers again."));
    });
    connect(database_, &SqlDatabase::answeringAgain, this, &Setting::databaseAnswersAgain);

    qCDebug(lcSetting) << Q_FUNC_INFO << QThread::currentThread();
    database_->connectToDatabase(pryx::databasePath());
    // A normal end of the application object writes what is queued and ends
    // the database thread before the process tears down. Added after the
    // connection exists: post routines run last-added first, so this one runs
    // before Qt Sql drops its connections from the GUI thread while the
    // database thread may still be writing.
    qAddPostRoutine([] { Setting::instance()->database()->shutdown(); });

    // Connected before writeStartValues, so start values written in the next steps already reach
    // changeValue, synchronously on this thread.
    connect(this, &Setting::valueChanged, this, &Setting::changeValue);
    loadTranslation();
    writeStartValues();
    checkEncryptedValues();
    // From here on, reportDatabaseError replaces the kept message instead of appending to it.
    starting_ = false;
}

// For each default that has a start value and is not yet cached: if the database answered with no
// row, the start value is written; an existing row goes into the cache instead. Keys that could
// not be read set startValuesPending_, so that databaseAnswersAgain runs this again. On that later
// pass, keys done earlier are skipped because setValue or the insert cached them.
void Setting::writeStartValues()
{
    // Cleared first, so only the current pass decides whether anything is still pending.
    startValuesPending_ = false;
    for (const pryx::settings::Default &entry : pryx::settings::kDefaults) {
        const QString key = QLatin1String(entry.key);
        if (!entry.atStart || cache_.contains(key))
            continue;
        bool answered = false;
        const QVariant stored = readDB(key, &answered);
        if (!answered) {
            // Not known yet: writing now could replace the user's choice.
            startValuesPending_ = true;
            continue;
        }
        if (stored.isNull())
            setValue(key, QString::fromLatin1(entry.atStart));
        else
            cache_.insert(key, stored);
    }
}

// Runs on either recovery signal: it finishes the pending start work, then makes every listener
// read again.
void Setting::databaseAnswersAgain()
{
    stallReported_ = false;
    if (startValuesPending_) {
        // The start ran on defaults: finish it with what the file holds.
        writeStartValues();
        loadTranslation();
    }
    if (keyCheckPending_)
        checkEncryptedValues();
    // Values read meanwhile were defaults: every listener reads again.
    emit valueChanged(QString(QLatin1String("")), QString(QLatin1String("")));
}

void Setting::reportDatabaseError(const QString &message)
{
    qCWarning(lcSetting).noquote() << message;
    // While the constructor runs, messages are joined with a blank line, so that the one kept for
    // startup holds all of them; afterwards each message replaces the last. Each message is
    // emitted either way.
    if (starting_ && !databaseError_.isEmpty())
        databaseError_ += QStringLiteral("\n\n") + message;
    else
        databaseError_ = message;
    emit databaseError(message);
}

// Gathers the labels of encrypted keys whose stored text no key can open and reports them once.
// The first unanswered read stops the check with keyCheckPending_ set, and the labels gathered so
// far are dropped; the check starts over when the database answers again.
void Setting::checkEncryptedValues()
{
    keyCheckPending_ = false;
    QStringList unreadable;
    for (const Secret &secret : kSecrets) {
        const QString name = QLatin1String(secret.key);
        // Typed in this run: written under the key in use.
        if (typed_.contains(name))
            continue;
        bool answered = false;
        const QString stored = readDB(name, &answered).toString();
        if (!answered) {
            keyCheckPending_ = true;
            return;
        }
        // An empty stored value counts as nothing stored, not as unreadable.
        if (!stored.isEmpty() && !readable(name, stored))
            unreadable << tr(secret.label);
    }
    if (unreadable.isEmpty())
        return;
    // The message opens with the likely cause that keyFileProblem gives.
    reportDatabaseError(keyFileProblem() + QLatin1Char(' ')
                        + tr("These settings cannot be read and have to be typed again: %1. If you have a copy of "
                             "that file, put it back while Pryx is not running; until you type them again the "
                             "stored values are kept as they are.")
                              .arg(unreadable.join(QStringLiteral(", "))));
}

// Applies the same three tests as decryptStored, without rewriting anything: the installation key,
// the key derived from the token, or a proxy password that was never encrypted. valueKey(false)
// never creates or replaces the key file.
bool Setting::readable(const QString &name, const QString &stored)
{
    if (!pryx::decryptWithKey(stored, valueKey(false)).isEmpty())
        return true;
    // Goes through getValue, so it may wait on the database like any other read.
    const QString token = getValue(QStringLiteral("token")).toString();
    if (!decryptString(stored, token).isEmpty())
        return true;
    return name == QLatin1String("proxy_password") && !pryx::looksEncrypted(stored);
}

// Chooses the cause in this order: missing, not a regular file, unusable as a key (valueKey(false)
// gives nothing), or else a valid key that does not match.
QString Setting::keyFileProblem()
{
    const QString path = pryx::valueKeyPath();
    const QFileInfo info(path);
    // QFileInfo::exists follows links, so a dangling link is not "missing"; it falls through to
    // "not a file".
    if (!info.exists() && !info.isSymLink())
        return tr("The key file of the encrypted settings, \"%1\", is missing.").arg(path);
    if (!info.isFile())
        return tr("The key file of the encrypted settings, \"%1\", is not a file.").arg(path);
    if (valueKey(false).isEmpty())
        return tr("The key file of the encrypted settings, \"%1\", is damaged.").arg(path);
    return tr("The key file of the encrypted settings, \"%1\", is not the one they were saved with.").arg(path);
}

// Lookup order: cache, then the absent_ set, then the database, then defaults. Encrypted values
// are cached as ciphertext and decrypted on each read, so the cache never holds their plain text.
QVariant Setting::getValue(QString name, bool is_encrypt)
{
    if (isAlwaysEncrypted(name))
        is_encrypt = true;

    const auto it = cache_.constFind(name);
    // A null cached value counts as not cached.
    if (it != cache_.constEnd() && !it->isNull()) {
        if (is_encrypt)
            return nonNull(pryx::decryptWithKey(it->toString(), valueKey(false)));
        return *it;
    }

    // absent_ only ever holds names read as plain values; setValue removes a name from it.
    if (!is_encrypt && absent_.contains(name))
        return nullDefault(name);
    bool answered = false;
    QVariant value = readDB(name, &answered);
    // Nothing is cached on this path, so the next call asks the database again.
    if (!answered) {
        // Nothing known and nothing remembered: the default, at once.
        if (is_encrypt)
            return QString(QLatin1String(""));
        return fallbackValue(name);
    }
    if (is_encrypt) {
        bool rewrite = false;
        const QString plain = decryptStored(name, value.toString(), &rewrite);
        // A key file is created only when there is text to protect; reading an empty value never
        // makes one.
        const QByteArray key = valueKey(!plain.isEmpty());
        if (rewrite) {
            // Stored in an older form: kept from now on under this
            // installation's key.
            const QString stored = pryx::encryptWithKey(plain, key);
            if (!stored.isEmpty())
                setValueDB(name, stored);
        }
        // The cache gets a fresh ciphertext under the current key rather than the stored text, so
        // later cache reads only need valueKey. With no key, encryptWithKey gives "", the cache
        // then holds "", and later reads return "" without asking the database.
        cache_.insert(name, nonNull(pryx::encryptWithKey(plain, key)));
        return nonNull(plain);
    }
    // A null value from an answered read means no row exists for the name.
    if (value.isNull()) {
        // Remembered, so a key that is not stored costs no second wait for
        // the database thread.
        absent_.insert(name);
        return nullDefault(name);
    }
    cache_.insert(name, value);
    return value;
}

// Names marked falseWhenMissing read as false; any other name reads as an invalid QVariant.
QVariant Setting::nullDefault(const QString &name)
{
    const pryx::settings::Default *entry = pryx::settings::defaultOf(name);
    if (entry && entry->falseWhenMissing)
        return false;
    return QVariant();
}

// Tries the installation key, then the key derived from the token, then a plain proxy password.
// *rewrite is only ever set to true, so the caller must start it at false. An empty stored text
// gives the null text.
QString Setting::decryptStored(const QString &name, const QString &stored, bool *rewrite)
{
    if (stored.isEmpty())
        return QString();
    const QString plain = pryx::decryptWithKey(stored, valueKey(false));
    if (!plain.isEmpty())
        return plain;
    // Written by an older version under the key of the account token.
    const QString token = getValue(QStringLiteral("token")).toString();
    const QString old = decryptString(stored, token);
    if (!old.isEmpty()) {
        *rewrite = true;
        return old;
    }
    // Older versions kept the proxy password plain; a ciphertext is not one.
    if (name == QLatin1String("proxy_password") && !pryx::looksEncrypted(stored)) {
        *rewrite = true;
        return stored;
    }
    return QString();
}

// Loads the key once and keeps it in valueKey_. A file counts as a key only if it holds exactly 32
// bytes. With create, a bad file is renamed aside with a time stamp and a new random key is
// written as a private file. If another instance wrote the file first, its key is adopted. If
// nothing can be saved, the new key is used from memory only, so values written in this run cannot
// be read after a restart.
QByteArray Setting::valueKey(bool create)
{
    if (!valueKey_.isEmpty())
        return valueKey_;
    const QString path = pryx::valueKeyPath();
    auto readKey = [&path]() {
        QFile f(path);
        // Reads up to 33 bytes, so a file longer than 32 bytes shows up as the wrong size instead
        // of being cut to a key.
        return f.open(QIODevice::ReadOnly) ? f.read(33) : QByteArray();
    };
    if (QFileInfo::exists(path)) {
        pryx::platform::tightenFile(path);
        const QByteArray key = readKey();
        if (key.size() == 32) {
            valueKey_ = key;
            return valueKey_;
        }
        if (!create)
            return QByteArray();
        // Not a key: kept for whoever wants to look at it, and replaced. The
        // values it should read were named at start; they stay as stored.
        const QString aside = path + QStringLiteral(".damaged-")
            + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
        if (QFile::rename(path, aside))
            qCWarning(lcSetting).noquote() << "the damaged key file was kept as" << aside;
    }
    if (!create)
        return QByteArray();
    const QByteArray fresh = pryx::randomKey();
    if (fresh.isEmpty())
        return QByteArray();
    if (pryx::platform::createPrivateFile(path, fresh)) {
        valueKey_ = fresh;
        return valueKey_;
    }
    // Another instance made it first: its key is the one.
    const QByteArray theirs = readKey();
    if (theirs.size() == 32) {
        valueKey_ = theirs;
        return valueKey_;
    }
    reportDatabaseError(tr("The key of the encrypted settings could not be saved in \"%1\"; logins and "
                           "passwords are kept only until the program ends.").arg(path));
    valueKey_ = fresh;
    return valueKey_;
}

// Used only when the database did not answer: entries marked newRow give their new-row value, and
// all others fall back to nullDefault.
QVariant Setting::fallbackValue(const QString &name)
{
    const pryx::settings::Default *entry = pryx::settings::defaultOf(name);
    if (entry && entry->newRow)
        return pryx::settings::newRowValue(*entry);
    return nullDefault(name);
}

// Reads through getValue, so the same cache, database and default rules apply before
// pryx::settings::isOn interprets the value.
bool Setting::flag(const QString &name) { return pryx::settings::isOn(getValue(name)); }

void Setting::setValue(QString name, QVariant value, bool is_encrypt)
{
    QElapsedTimer timer;
    timer.start();
    if (isAlwaysEncrypted(name))
        is_encrypt = true;
    qCDebug(lcSetting) << Q_FUNC_INFO << name
                       << (isSecret(name, is_encrypt) ? QVariant(QStringLiteral("<hidden>")) : value)
                       << is_encrypt;

    // Any write lifts the "no row" mark, so the next read of this name uses the cache again.
    absent_.remove(name);
    if (is_encrypt) {
        // Marks the key as typed in this run, so checkEncryptedValues does not report it.
        typed_.insert(name);
        // Always written: a cache that holds the same text (for instance the
        // empty text of a logout) must not keep an old ciphertext in the file.
        const QString plain = value.toString();
        const QByteArray key = valueKey(!plain.isEmpty());
        const QString cached = pryx::encryptWithKey(plain, key);
        // Each call draws its own IV, so the cache and the file hold different ciphertexts of the
        // same text. An empty text gives "" for both.
        const QString stored = pryx::encryptWithKey(plain, key);
        if (!plain.isEmpty() && stored.isEmpty())
            qCWarning(lcSetting) << "no key: the encrypted value of" << name << "is not kept";
        cache_.insert(name, nonNull(cached));
        setValueDB(name, nonNull(stored));
    } else if (cache_.value(name) != value || cache_.value(name).isNull() != value.isNull()) {
        cache_.insert(name, value);
        setValueDB(name, value);
    }
    qCDebug(lcSetting) << Q_FUNC_INFO << timer.elapsed() << "ms";

    // These change signals carry the value that is now in the cache.
    if (name == QLatin1String("username"))
        emit userNameChanges(cache_.value(name).toString());
    else if (name == QLatin1String("useravatar"))
        emit userAvatarChanges(cache_.value(name).toString());
    else if (name == QLatin1String("keyFragmentScreen"))
        emit keyFragmentScreenChanged();
    else if (name == QLatin1String("keySnapshotScreen"))
        emit keySnapshotScreenChanged();
    else if (name == QLatin1String("keyQuickFragmentScreen"))
        emit keyQuickFragmentScreenChanged();
    // Emitted on every call, even when nothing was written; changeValue reacts before this
    // returns.
    emit valueChanged(name, value);
}

bool Setting::isUseMailClient()
{
    const QString client = pryx::platform::defaultMailClient();
    qCDebug(lcSetting) << Q_FUNC_INFO << client;
    return !client.isEmpty();
}

// The path goes to the registry under kPryxKey, not into the database; valueChanged announces it
// as "saveGamePath".
void Setting::changeSaveGamePath()
{
    const QString path = pryx::platform::existingFolder(tr("Slect screen capture game path"), QString());
    if (path.isEmpty())
        return;
    pryx::platform::setRegistryValue(QLatin1String(kPryxKey), QStringLiteral("game_tmp"), path);
    emit valueChanged(QStringLiteral("saveGamePath"), path);
}

// Unlike readDB, gives no way to tell an absent row from a database that did not answer.
QVariant Setting::getValueDB(QString name) { return database_->getData(name); }

QVariant Setting::readDB(const QString &name, bool *answered) { return database_->getData(name, answered); }

void Setting::setValueDB(QString name, QVariant value)
{
    database_->execute(QLatin1String(kWriteStatement), {name, value});
}

// Only "ru" and "en" select a catalogue; any other value only emits languageChanged and leaves the
// installed translators as they are.
void Setting::loadTranslation()
{
    if (!translator_)
        translator_ = new QTranslator(this);
    const QString language = getValue(QStringLiteral("language")).toString();
    QString file;
    if (language == QLatin1String("ru"))
        file = QStringLiteral(":/translate/pryx.qm");
    else if (language == QLatin1String("en"))
        file = QStringLiteral(":/translate/pryx_en.qm");
    if (file.isEmpty()) {
        emit languageChanged();
        return;
    }
    if (!translator_->load(file))
        qCDebug(lcSetting) << "translation not loaded:" << file;
    loadQtTranslation(language);
    QCoreApplication::installTranslator(translator_);
    emit languageChanged();
}

// The old Qt catalogue is removed before anything else, so switching to English also drops Qt's
// Russian strings.
void Setting::loadQtTranslation(const QString &language)
{
    if (!qtTranslator_)
        qtTranslator_ = new QTranslator(this);
    // Dates and numbers that Qt writes (the file dialog's list) follow too.
    QLocale::setDefault(language == QLatin1String("ru") ? QLocale(QLocale::Russian, QLocale::Russia)
                                                        : QLocale(QLocale::English, QLocale::UnitedStates));
    // English is Qt's source language: no catalogue at all.
    QCoreApplication::removeTranslator(qtTranslator_);
    if (language == QLatin1String("en"))
        return;
    const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    if (!qtTranslator_->load(QStringLiteral("qt_") + language, folder)) {
        qCDebug(lcSetting) << "Qt translation not loaded:" << language << folder;
        return;
    }
    QCoreApplication::installTranslator(qtTranslator_);
}

QString Setting::platformName() { return platformNameFor(QSysInfo::buildCpuArchitecture()); }

// Example: "arm64" becomes "linux_aarch64", "i386" becomes "linux_i686", and "x86_64" gives
// "linux_x86_64" unchanged.
QString Setting::platformNameFor(const QString &cpuArchitecture)
{
    // The update feed names processors as uname -m does; Qt differs for two.
    QString arch = cpuArchitecture;
    if (arch == QLatin1String("arm64"))
        arch = QStringLiteral("aarch64");
    else if (arch == QLatin1String("i386"))
        arch = QStringLiteral("i686");
    return QStringLiteral("linux_") + arch;
}

bool Setting::flush(int timeoutMs) { return database_->flush(timeoutMs); }

// Each use defines a getter and setter pair for one key; the BOOL form reads through flag instead
// of returning the raw value.
#define PRYX_PROP(getter, setter, key) \
    QVariant Setting::getter() { return getValue(QStringLiteral(key)); } \
    void Setting::setter(QVariant value) { setValue(QStringLiteral(key), value); }
#define PRYX_BOOL_PROP(getter, setter, key) \
    QVariant Setting::getter() { return flag(QStringLiteral(key)); } \
    void Setting::setter(QVariant value) { setValue(QStringLiteral(key), value); }
PRYX_PROP(fragmentScreen, setFragmentScreen, "fragmentScreen")
PRYX_PROP(quickFragmentScreen, setQuickFragmentScreen, "quickFragmentScreen")
PRYX_PROP(snapshotFull, setSnapshotFull, "snapshotFull")
PRYX_PROP(sendScreen, setSendScreen, "sendScreen")
PRYX_BOOL_PROP(useProxy, setUseProxy, "useProxy")
PRYX_PROP(qualityImage, setQualityImage, "qualityImage")
PRYX_BOOL_PROP(autostart, setAutostart, "autostart")
PRYX_BOOL_PROP(showUpload, setShowUpload, "show_upload")
PRYX_BOOL_PROP(showLastUpload, setShowLastUpload, "show_last_upload")
PRYX_BOOL_PROP(useSaveScreen, setUseSaveScreen, "useSaveScreen")
PRYX_PROP(saveScreenFolder, setSaveScreenFolder, "saveScreenFolder")
PRYX_PROP(shortLink, setShortLink, "shortLink")
PRYX_PROP(videoQuality, setVideoQuality, "videoQuality")
PRYX_BOOL_PROP(showActiveWindow, setShowActiveWindow, "showActiveWindow")
PRYX_BOOL_PROP(showMagnifier, setShowMagnifier, "showMagnifier")
PRYX_BOOL_PROP(showCloseSurfaceWindow, setShowCloseSurfaceWindow, "showCloseSurfaceWindow")
PRYX_PROP(visibleColorPanel, setVisibleColorPanel, "visibleColorPanel")
PRYX_PROP(widthTextLine, setWidthTextLine, "widthTextLine")
PRYX_PROP(widthBlureLine, setWidthBlureLine, "widthBlureLine")
PRYX_PROP(widthBlackoutLine, setWidthBlackoutLine, "widthBlackoutLine")
#undef PRYX_PROP
#undef PRYX_BOOL_PROP

QVariant Setting::language() { return getValue(QStringLiteral("language")); }
void Setting::setLanguage(QVariant value)
{
    setValue(QStringLiteral("language"), value);
    // Runs after setValue has cached the new value, so the getValue inside loadTranslation sees
    // it.
    loadTranslation();
}

QVariant Setting::typeUpload() { return getValue(QStringLiteral("type_upload")).toString(); }
void Setting::setTypeUpload(QVariant value) { setValue(QStringLiteral("type_upload"), value); }

QVariant Setting::widthColorLine() { return getValue(QStringLiteral("widthColorLine")); }
void Setting::setWidthColorLine(QVariant value)
{
    // Compared through getValue first, so an unchanged width writes nothing and emits no
    // valueChanged.
    if (getValue(QStringLiteral("widthColorLine")) != value)
        setValue(QStringLiteral("widthColorLine"), value);
}

QVariant Setting::lastGraphTools() { return getValue(QStringLiteral("lastGraphTools")).toString(); }
void Setting::setLastGraphTools(QVariant value)
{
    setValue(QStringLiteral("lastGraphTools"), value);
    emit lastGraphToolsChanged(value);
}

QVariant Setting::saveGamePath()
{
    // Read from the registry, not from the settings database.
    return pryx::platform::registryValue(QLatin1String(kPryxKey), QStringLiteral("game_tmp"), QString())
        .toString();
}
void Setting::setSaveGamePath(QVariant value)
{
    pryx::platform::setRegistryValue(QLatin1String(kPryxKey), QStringLiteral("game_tmp"), value.toString());
    emit valueChanged(QStringLiteral("saveGamePath"), value);
}

QVariant Setting::userName() { return getValue(QStringLiteral("username")); }
QVariant Setting::userMail() { return getValue(QStringLiteral("usermail")); }
QVariant Setting::userAvatar()
{
    const QString avatar = getValue(QStringLiteral("useravatar")).toString();
    // An empty or missing avatar gives the built-in default image.
    return avatar.isEmpty() ? QStringLiteral("qrc:/images/images/avatar_default.png") : avatar;
}
QVariant Setting::quota() { return getValue(QStringLiteral("quota")); }
QVariant Setting::usage() { return getValue(QStringLiteral("usage")); }
QVariant Setting::currentHostUrl() { return pryx::serviceHost(pryx::Service::Auth); }
// toInt gives 0 when the value is missing or not a number.
int Setting::colorColorLine() { return getValue(QStringLiteral("colorColorLine")).toInt(); }
void Setting::setColorColorLine(int value) { setValue(QStringLiteral("colorColorLine"), value); }

void Setting::setAutostartProgram(const QString &program)
{
    autostartProgram_ = program;
    // Once set, even an empty program overrides the application path; an empty one makes
    // changeValue register nothing.
    autostartProgramSet_ = true;
}

QString Setting::autostartProgram() const
{
    return autostartProgramSet_ ? autostartProgram_ : QCoreApplication::applicationFilePath();
}

// Brings the platform's autostart entry and the "autostart" setting into line. With no entry, one
// is created only when wanted and a program is known. With an empty program, an entry that starts
// this executable is removed. An entry that starts another file, one that is not executable or is
// a build tree's program, is pointed at the program while keeping its enabled state. Finally the
// setting takes the entry's enabled state.
void Setting::syncAutostart()
{
    const QString program = autostartProgram();
    const bool wanted = flag(QStringLiteral("autostart"));
    if (!pryx::platform::autostartEntryExists()) {
        if (wanted && !program.isEmpty())
            pryx::platform::setAutostart(true, program);
        return;
    }
    const QString starts = pryx::platform::autostartProgram();
    const bool enabled = pryx::platform::autostartEnabled();
    if (program.isEmpty()) {
        // Compares the canonical path, so a link to this executable also counts as this build's
        // entry.
        if (QFileInfo(starts).canonicalFilePath() == QCoreApplication::applicationFilePath()) {
            qCDebug(lcSetting) << Q_FUNC_INFO << "entry of this build tree removed:" << starts;
            pryx::platform::removeAutostart();
            return;
        }
    } else if (starts != program
               && (!QFileInfo(starts).isExecutable() || pryx::platform::isBuildTreeProgram(starts))) {
        qCDebug(lcSetting) << Q_FUNC_INFO << "entry started" << starts << "- now" << program;
        pryx::platform::setAutostart(enabled, program);
    }
    if (enabled == wanted)
        return;
    qCDebug(lcSetting) << "autostart follows the entry:" << enabled;
    followingAutostart_ = true;
    // followingAutostart_ keeps changeValue from writing the entry back while the setting follows
    // it.
    setValue(QStringLiteral("autostart"), enabled ? 1 : 0);
    followingAutostart_ = false;
    // Written out at once, so the followed value is saved before the caller goes on.
    flush();
}

void Setting::changeValue(QString name, QVariant value)
{
    // Only "autostart" changes made elsewhere reach the platform entry.
    if (name != QLatin1String("autostart") || followingAutostart_)
        return;
    qCDebug(lcSetting) << "change autostart";
    const QString program = autostartProgram();
    if (program.isEmpty()) {
        qCDebug(lcSetting) << Q_FUNC_INFO << "a build tree's program registers nothing at login";
        return;
    }
    pryx::platform::setAutostart(value.toBool(), program);
}

void Setting::resetDefault()
{
    std::vector<const pryx::settings::Default *> order;
    for (const pryx::settings::Default &entry : pryx::settings::kDefaults) {
        if (entry.resetAt > 0)
            order.push_back(&entry);
    }
    // Entries reset in ascending resetAt; std::sort is not stable, so entries with the same
    // resetAt have no fixed order.
    std::sort(order.begin(), order.end(),
              [](const pryx::settings::Default *a, const pryx::settings::Default *b) { return a->resetAt < b->resetAt; });
    for (const pryx::settings::Default *entry : order)
        setValue(QLatin1String(entry->key), pryx::settings::resetValue(*entry));
    // Empty name and value tell every listener to read again.
    emit valueChanged(QString(QLatin1String("")), QString(QLatin1String("")));
}

void Setting::resetHootKey()
{
    // Each entry with a hotkeyReset text gets that text, in the order of kDefaults.
    for (const pryx::settings::Default &entry : pryx::settings::kDefaults) {
        if (entry.hotkeyReset)
            setValue(QLatin1String(entry.key), QString::fromLatin1(entry.hotkeyReset));
    }
}
