// Fuzz target of the settings file, read the way start-up reads it: the bytes become the file in a
// private folder, a fresh store opens it and reads the start-up settings, the stored workspace
// record is made from them, and a setting is written back. Whatever the file held, every read must
// complete; a file that is not a JSON object must be moved aside with its bytes intact; and the
// file written back must be a JSON object that keeps every member of an object it was. Any breach
// aborts.

#include "core/policy/PolicyConfig.h"
#include "core/settings/JsonFileStore.h"
#include "core/settings/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace corvane;

namespace {

constexpr size_t MAX_INPUT_BYTES = 16384;

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "settings-file-fuzzer";
    static char* argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    return app;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the event loop until `done` is true; false if it never becomes so (a completion was lost).
bool settle(const bool& done)
{
    for (int round = 0; round < 100000 && !done; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return done;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > MAX_INPUT_BYTES)
        return 0;
    application();
    static QTemporaryDir home;
    if (!home.isValid())
        std::abort();
    QDir folder(home.path());
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
        folder.remove(name);

    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString path = folder.filePath(core::SETTINGS_FILE);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::abort();
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    const bool isObject = parseError.error == QJsonParseError::NoError && document.isObject();

    core::JsonFileStoreFacility store(home.path());
    core::SettingsStore settings(store);
    bool read = false;
    std::optional<core::StartupSettings> startup;
    settings.readStartupSettings([&](core::Outcome<core::StartupSettings> outcome) {
        if (outcome.ok())
            startup = std::move(outcome.value());
        read = true;
    });
    if (!settle(read))
        std::abort();
    if (!startup)
        std::abort(); // the file was there to read
    if (startup->firstRunCompleted)
        (void)core::PolicyConfig::fromStored(startup->config);

    // A file that is not an object was moved aside, byte for byte.
    const QStringList aside = folder.entryList({ core::SETTINGS_FILE + QStringLiteral(".corrupt-*") }, QDir::Files);
    if (isObject != aside.isEmpty())
        std::abort();
    if (!isObject && readAll(folder.filePath(aside.first())) != bytes)
        std::abort();

    bool written = false;
    bool writeOk = false;
    settings.writeSetting(QStringLiteral("probe"), 1, [&](const core::Outcome<void>& outcome) {
        writeOk = outcome.ok();
        written = true;
    });
    if (!settle(written) || !writeOk)
        std::abort();
    const QJsonObject after = QJsonDocument::fromJson(readAll(path)).object();
    if (after.value(u"probe") != QJsonValue(1))
        std::abort();
    if (isObject) {
        const QJsonObject before = document.object();
        for (auto it = before.begin(); it != before.end(); ++it) {
            if (it.key() != QLatin1String("probe") && after.value(it.key()) != it.value())
                std::abort();
        }
    }
    return 0;
}
