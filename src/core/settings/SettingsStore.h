#pragma once

// SettingsStore: the program's only persistent state, one key-value file ("quellbar.json") opened
// through the store facility.
//
// - The file is opened lazily, once: concurrent first uses share the one opening. When the file
//   cannot be opened (or could never be saved: a link to nothing, a folder in its place), the run
//   goes on with the settings held in memory, starting from the defaults: every operation works and
//   nothing reaches a disk; `storageProblem()` says why.
// - Every write and delete is followed by its own save, so a completed change is already on disk.
//   Nothing is left for a later or automatic save.
// - Operations are served in the order they are issued, one at a time: the set and save of one
//   write never interleave with another operation.
// - An absent key and a stored JSON null both read as null. The typed readers take a value of
//   another JSON type than theirs as absent.
// - Failures of the facility pass to the caller unchanged; the accessors catch nothing.

#include "core/async/Outcome.h"
#include "core/platform/KeyValueStoreFacility.h"

#include <QJsonValue>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane::core {

inline const QString SETTINGS_FILE = QStringLiteral("quellbar.json");

namespace STORE_KEYS {
inline const QString FIRST_RUN_COMPLETED = QStringLiteral("first_run_completed");
inline const QString PROTECTION_ENABLED = QStringLiteral("protection_enabled");
inline const QString ACCESS_TOKEN = QStringLiteral("access_token");
inline const QString WORKSPACE_ID = QStringLiteral("workspace_id");
inline const QString WORKSPACE_NAME = QStringLiteral("workspace_name");
inline const QString USER_EMAIL = QStringLiteral("user_email");
inline const QString USER_ID = QStringLiteral("user_id");
inline const QString CONFIG = QStringLiteral("config");
inline const QString LAST_SYNC_AT = QStringLiteral("last_sync_at");
inline const QString LOCAL_ONLY_MODE = QStringLiteral("local_only_mode");
inline const QString TELEMETRY_ENABLED = QStringLiteral("telemetry_enabled");
inline const QString PRECISE_DETECTION = QStringLiteral("precise_detection");
} // namespace STORE_KEYS

// What start-up copies from the file into the state, read as one operation.
struct StartupSettings
{
    bool firstRunCompleted = false;
    // The rest is read only after a completed first run. `unread` is the first failure among those
    // reads; the values below are then the defaults.
    std::optional<Failure> unread;
    bool protectionEnabled = true;
    std::optional<QString> accessToken;
    std::optional<QString> workspaceId;
    std::optional<QString> workspaceName;
    std::optional<QString> userEmail;
    std::optional<QString> userId;
    bool localOnlyMode = false;
    bool preciseDetection = false;
    QJsonValue config; // as stored; null when absent
    std::optional<QString> lastSyncAt;
};

class SettingsStore
{
public:
    explicit SettingsStore(KeyValueStoreFacility& facility);
    ~SettingsStore();

    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    void openSettingsStore(Completion<std::shared_ptr<KeyValueStore>> done);
    // Why the settings are held in memory only for this run; empty while the file is in use (or
    // before it has been opened).
    QString storageProblem() const;

    // The key's value; JSON null when the key is absent or holds null.
    void readSetting(const QString& key, Completion<QJsonValue> done);
    void writeSetting(const QString& key, const QJsonValue& value, Completion<void> done);
    void deleteSetting(const QString& key, Completion<void> done);

    // Fails only when `first_run_completed` cannot be read; each value is read as its own reader
    // below reads it.
    void readStartupSettings(Completion<StartupSettings> done);

    // True only when the key holds exactly true.
    void readFirstRunCompleted(Completion<bool> done);
    void writeFirstRunCompleted(bool completed, Completion<void> done);
    // False only when the key holds exactly false.
    void readProtectionEnabled(Completion<bool> done);
    void writeProtectionEnabled(bool enabled, Completion<void> done);
    // Text keys: the stored string, or nullopt when absent, null or not a string.
    void readAccessToken(Completion<std::optional<QString>> done);
    void readWorkspaceId(Completion<std::optional<QString>> done);
    // An empty text or nullopt deletes the key instead.
    void writeWorkspaceId(const std::optional<QString>& workspaceId, Completion<void> done);
    void readWorkspaceName(Completion<std::optional<QString>> done);
    void writeWorkspaceName(const std::optional<QString>& workspaceName, Completion<void> done);
    void readUserEmail(Completion<std::optional<QString>> done);
    void readUserId(Completion<std::optional<QString>> done);
    // True only when the key holds exactly true.
    void readLocalOnlyMode(Completion<bool> done);
    void writeLocalOnlyMode(bool enabled, Completion<void> done);
    // True only when the key holds exactly true.
    void readTelemetryEnabled(Completion<bool> done);
    void writeTelemetryEnabled(bool enabled, Completion<void> done);
    // Precise Detection: true only when the key holds exactly true.
    void readPreciseDetection(Completion<bool> done);
    void writePreciseDetection(bool enabled, Completion<void> done);
    // Deletes the seven keys of the signed-in state in order, each with its own save; stops at the
    // first failure.
    void clearStoredAuth(Completion<void> done);

private:
    struct Job;
    struct Queue;

    // The facility calls of one operation on the open store, ending in its completion.
    template <typename T> using Steps = std::function<void(const std::shared_ptr<KeyValueStore>&, Completion<T>)>;

    template <typename T> void schedule(Completion<T> done, Steps<T> steps);
    template <typename T> void readAs(const QString& key, Completion<T> done, T (*interpret)(const QJsonValue&));
    void enqueue(Job job);

    // The kept store and the operations waiting their turn; the facility's completions hold it too,
    // since they may arrive after this object is gone.
    std::shared_ptr<Queue> m_queue;
    KeyValueStoreFacility& m_facility;
};

} // namespace corvane::core
