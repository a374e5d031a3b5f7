/*
 * Serializes reads and writes of the settings file through one queue, so that each public call
 * becomes a single operation on a shared key-value store. The first operation opens the file, and
 * those issued meanwhile wait behind it; if opening fails, a store in memory takes its place for
 * the rest of the run. Reads pass the stored JSON through a small interpreting function that also
 * decides what an absent or wrongly typed value means. Writes and deletions are each followed by
 * their own save, and the caller's completion reports the outcome of both. The queue is held by
 * shared pointer in the pending callbacks, so it can outlive the object that issued them.
 */
#include "core/settings/SettingsStore.h"

#include "core/async/Sequence.h"
#include "core/log/Console.h"
#include "core/settings/JsonObjectStore.h"

#include <array>
#include <deque>
#include <functional>
#include <utility>

namespace corvane::core {

// One operation: the steps it runs on the open store. `run` calls `finished` once after the
// caller's completion, so the next operation starts.
struct SettingsStore::Job
{
    std::function<void(const std::shared_ptr<KeyValueStore>&, std::function<void()> finished)> run;
};

// Operations run one at a time in the order they were issued, so the steps of one (a set and its
// save, or the seven deletions of clearStoredAuth) never interleave with another's.
struct SettingsStore::Queue
{
    std::shared_ptr<KeyValueStore> store; // set once the file is open, kept for good
    QString problem;                      // why the file could not be opened; the store is then held in memory
    std::deque<Job> jobs;                 // waiting their turn (or the opening in flight)
    bool busy = false;                    // an operation runs or the opening is in flight

    // Runs the next waiting operation on the open store.
    static void runNext(const std::shared_ptr<Queue>& queue)
    {
        // While the file is being opened, busy is set too, so no operation can run before there is
        // a store.
        if (queue->busy || queue->jobs.empty())
            return;
        Job job = std::move(queue->jobs.front());
        queue->jobs.pop_front();
        // Set before run is called: if the operation finished inside that call, setting it
        // afterwards would leave the queue marked busy with nothing running.
        queue->busy = true;
        // The callback owns a reference to the queue, which keeps the store and the waiting
        // operations alive until the last one has finished.
        job.run(queue->store, [queue]() {
            queue->busy = false;
            runNext(queue);
        });
    }
};

namespace {

// The settings of a run whose file cannot be opened: kept in memory, gone when the program ends.
class MemoryStore final : public JsonObjectStore
{
public:
    // Every change is already in the object, so there is nothing to write; success is still
    // reported from the event loop, as the file store does.
    void save(Completion<void> done) override { completeLater(done, {}); }

private:
    void changed(Completion<void> done) override { completeLater(done, {}); }
};

// A change followed by its own save; the save is skipped when the change failed.
void thenSave(const std::shared_ptr<KeyValueStore>& store, Outcome<void> changed, Completion<void> done)
{
    if (!changed.ok()) {
        done(std::move(changed));
        return;
    }
    // The save decides the outcome. When it fails, the file store puts its contents back to what
    // the file holds, so the refused change is not read back afterwards.
    store->save(std::move(done));
}

void removeAndSave(const std::shared_ptr<KeyValueStore>& store, const QString& key, Completion<void> done)
{
    // Deleting a key that is not present still leads to a save, and so can still fail.
    store->remove(key, [store, done = std::move(done)](Outcome<void> removed) mutable {
        thenSave(store, std::move(removed), std::move(done));
    });
}

// For switches that are off unless stored as true: an absent key, the number 1 and the text "true"
// all read as false.
bool isExactlyTrue(const QJsonValue& value)
{
    return value.isBool() && value.toBool();
}

// For switches that are on unless stored as false: an absent key arrives as null and reads as
// true, and so do 0 and the text "false".
bool isAnythingButFalse(const QJsonValue& value)
{
    return !(value.isBool() && !value.toBool());
}

// Any value that is not a string reads as no value, while a stored empty string stays an empty
// string.
std::optional<QString> textOrNull(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

QJsonValue valueOrNull(const QJsonValue& value)
{
    return value.isUndefined() ? QJsonValue(QJsonValue::Null) : value;
}

// A step of a longer read: the key's value, interpreted, handed to `keep`.
template <typename T>
Step readStep(const std::shared_ptr<KeyValueStore>& store, const QString& key, T (*interpret)(const QJsonValue&),
              std::function<void(T)> keep)
{
    return [store, key, interpret, keep = std::move(keep)](Completion<void> next) {
        store->get(key, [interpret, keep, next = std::move(next)](Outcome<std::optional<QJsonValue>> got) {
            if (!got.ok()) {
                // On a failed read `keep` is not called, so the target field holds its earlier
                // value.
                next(got.failure());
                return;
            }
            // An absent key reaches the interpreter as null, which leaves the default to the
            // interpreter rather than to this step.
            keep(interpret(got.value().value_or(QJsonValue(QJsonValue::Null))));
            next({});
        });
    };
}

} // namespace

// Nothing is opened here; the facility is first used by the first queued operation, so it must
// still exist then.
SettingsStore::SettingsStore(KeyValueStoreFacility& facility)
    : m_queue(std::make_shared<Queue>())
    , m_facility(facility)
{
}

// Operations still under way finish and complete: the queue lives on in their completions.
SettingsStore::~SettingsStore() = default;

// If a read and then a write are issued before the file is open, the read starts the opening and
// the write only joins the queue. Once the store is there the read runs, and its end starts the
// write.
void SettingsStore::enqueue(Job job)
{
    m_queue->jobs.push_back(std::move(job));
    if (m_queue->busy)
        return;
    if (m_queue->store) {
        Queue::runNext(m_queue);
        return;
    }

    // Keeps a second operation from starting another load, which would give two stores for one
    // file, each overwriting the other's changes.
    m_queue->busy = true;
    // No defaults are put into the store, so an absent key stays recognizable to the interpreters.
    // Automatic saving is off because each operation saves for itself; with it on, one write would
    // save the file twice.
    const StoreOptions options { QJsonObject(), false };
    // Captures the queue and not this object, which may be gone when the file has been opened.
    m_facility.load(SETTINGS_FILE, options, [queue = m_queue](Outcome<std::shared_ptr<KeyValueStore>> opened) {
        // Must come before runNext below, which returns at once while busy is set.
        queue->busy = false;
        if (opened.ok()) {
            queue->store = std::move(opened.value());
        } else {
            // Protection must not depend on a file: this run goes on with settings held in memory,
            // starting from the defaults, and says why nothing is stored.
            logError(u"Settings cannot be stored:", opened.failure());
            queue->problem = opened.failure().message;
            // With a store set, later operations go straight to it, so the file is not tried again
            // in this run.
            queue->store = std::make_shared<MemoryStore>();
        }
        Queue::runNext(queue);
    });
}

// Queues `steps` as one operation whose completion is the caller's `done`.
template <typename T> void SettingsStore::schedule(Completion<T> done, Steps<T> steps)
{
    // The steps must complete exactly once. Without a completion busy stays set and every later
    // operation waits for good.
    enqueue(Job {
        [done, steps = std::move(steps)](const std::shared_ptr<KeyValueStore>& store, std::function<void()> finished) {
            steps(store, [done, finished = std::move(finished)](Outcome<T> outcome) {
                // The caller hears first, while busy is still set, so an operation issued from
                // within the completion joins the end of the queue. With B waiting, a C issued by
                // A's completion runs after B.
                done(std::move(outcome));
                finished();
            });
        },
    });
}

// Empty also before the opening has been tried, so it tells something only once a first operation
// has completed.
QString SettingsStore::storageProblem() const
{
    return m_queue->problem;
}

// Steps that the receiver runs directly on the handle do not pass through the queue, so they are
// not kept apart from the operations here.
void SettingsStore::openSettingsStore(Completion<std::shared_ptr<KeyValueStore>> done)
{
    using Handle = std::shared_ptr<KeyValueStore>;
    schedule<Handle>(std::move(done), [](const Handle& store, Completion<Handle> complete) {
        // The store may be open already: hand it over from the event loop, not inside this call.
        completeLater(std::move(complete), store);
    });
}

// Completes with the interpreted value, or with the store's failure; a wrongly typed value is not
// a failure.
template <typename T>
void SettingsStore::readAs(const QString& key, Completion<T> done, T (*interpret)(const QJsonValue&))
{
    schedule<T>(std::move(done), [key, interpret](const std::shared_ptr<KeyValueStore>& store, Completion<T> complete) {
        store->get(key, [interpret, complete = std::move(complete)](Outcome<std::optional<QJsonValue>> got) {
            if (!got.ok()) {
                complete(got.failure());
                return;
            }
            complete(interpret(got.value().value_or(QJsonValue(QJsonValue::Null))));
        });
    });
}

// An absent key and a stored null both yield null, so the caller cannot tell them apart.
void SettingsStore::readSetting(const QString& key, Completion<QJsonValue> done)
{
    readAs<QJsonValue>(key, std::move(done), &valueOrNull);
}

void SettingsStore::writeSetting(const QString& key, const QJsonValue& value, Completion<void> done)
{
    schedule<void>(std::move(done),
                   [key, value](const std::shared_ptr<KeyValueStore>& store, Completion<void> complete) {
                       store->set(key, value, [store, complete = std::move(complete)](Outcome<void> set) {
                           thenSave(store, std::move(set), std::move(complete));
                       });
                   });
}

void SettingsStore::deleteSetting(const QString& key, Completion<void> done)
{
    schedule<void>(std::move(done), [key](const std::shared_ptr<KeyValueStore>& store, Completion<void> complete) {
        removeAndSave(store, key, std::move(complete));
    });
}

// All keys are read within one operation, so no queued write can change some of them halfway
// through.
void SettingsStore::readStartupSettings(Completion<StartupSettings> done)
{
    schedule<StartupSettings>(
        std::move(done), [](const std::shared_ptr<KeyValueStore>& store, Completion<StartupSettings> complete) {
            store->get(STORE_KEYS::FIRST_RUN_COMPLETED, [store, complete](Outcome<std::optional<QJsonValue>> got) {
                if (!got.ok()) {
                    complete(got.failure());
                    return;
                }
                // Shared because the steps fill it one after another, after this callback has
                // returned.
                auto read = std::make_shared<StartupSettings>();
                read->firstRunCompleted = isExactlyTrue(got.value().value_or(QJsonValue(QJsonValue::Null)));
                // Before the first run is completed the other keys are not read, and the caller
                // gets the defaults of StartupSettings.
                if (!read->firstRunCompleted) {
                    complete(*read);
                    return;
                }
                // The references are used only while the list below is built; the steps themselves
                // hold their own copies of both pointers.
                const auto text = [&store, &read](const QString& key, std::optional<QString> StartupSettings::*field) {
                    return readStep<std::optional<QString>>(
                        store, key, &textOrNull,
                        [read, field](std::optional<QString> value) { (*read).*field = std::move(value); });
                };
                const auto flag = [&store, &read](const QString& key, bool (*interpret)(const QJsonValue&),
                                                  bool StartupSettings::*field) {
                    return readStep<bool>(store, key, interpret, [read, field](bool value) { (*read).*field = value; });
                };
                std::vector<Step> reads {
                    flag(STORE_KEYS::PROTECTION_ENABLED, &isAnythingButFalse, &StartupSettings::protectionEnabled),
                    text(STORE_KEYS::ACCESS_TOKEN, &StartupSettings::accessToken),
                    text(STORE_KEYS::WORKSPACE_ID, &StartupSettings::workspaceId),
                    text(STORE_KEYS::WORKSPACE_NAME, &StartupSettings::workspaceName),
                    text(STORE_KEYS::USER_EMAIL, &StartupSettings::userEmail),
                    text(STORE_KEYS::USER_ID, &StartupSettings::userId),
                    flag(STORE_KEYS::LOCAL_ONLY_MODE, &isExactlyTrue, &StartupSettings::localOnlyMode),
                    flag(STORE_KEYS::PRECISE_DETECTION, &isExactlyTrue, &StartupSettings::preciseDetection),
                    readStep<QJsonValue>(store, STORE_KEYS::CONFIG, &valueOrNull,
                                         [read](QJsonValue value) { read->config = std::move(value); }),
                    text(STORE_KEYS::LAST_SYNC_AT, &StartupSettings::lastSyncAt),
                };
                runInSequence(std::move(reads), [read, complete](const Outcome<void>& outcome) {
                    if (!outcome.ok()) {
                        // What was read before the failure is not applied either: all of it or none.
                        StartupSettings defaults;
                        // This value was read successfully, so it is kept although the rest falls
                        // back to defaults.
                        defaults.firstRunCompleted = true;
                        // The outcome is a success that carries the failure in this field, whereas
                        // a failed read of the first key fails the whole call. Callers have to
                        // look at both.
                        defaults.unread = outcome.failure();
                        complete(std::move(defaults));
                        return;
                    }
                    complete(std::move(*read));
                });
            });
        });
}

void SettingsStore::readFirstRunCompleted(Completion<bool> done)
{
    readAs<bool>(STORE_KEYS::FIRST_RUN_COMPLETED, std::move(done), &isExactlyTrue);
}

void SettingsStore::writeFirstRunCompleted(bool completed, Completion<void> done)
{
    writeSetting(STORE_KEYS::FIRST_RUN_COMPLETED, completed, std::move(done));
}

void SettingsStore::readProtectionEnabled(Completion<bool> done)
{
    readAs<bool>(STORE_KEYS::PROTECTION_ENABLED, std::move(done), &isAnythingButFalse);
}

void SettingsStore::writeProtectionEnabled(bool enabled, Completion<void> done)
{
    writeSetting(STORE_KEYS::PROTECTION_ENABLED, enabled, std::move(done));
}

void SettingsStore::readAccessToken(Completion<std::optional<QString>> done)
{
    readAs<std::optional<QString>>(STORE_KEYS::ACCESS_TOKEN, std::move(done), &textOrNull);
}

void SettingsStore::readWorkspaceId(Completion<std::optional<QString>> done)
{
    readAs<std::optional<QString>>(STORE_KEYS::WORKSPACE_ID, std::move(done), &textOrNull);
}

// No id and an empty id both delete the key, so a later read yields nullopt instead of an empty
// text.
void SettingsStore::writeWorkspaceId(const std::optional<QString>& workspaceId, Completion<void> done)
{
    if (!workspaceId || workspaceId->isEmpty())
        deleteSetting(STORE_KEYS::WORKSPACE_ID, std::move(done));
    else
        writeSetting(STORE_KEYS::WORKSPACE_ID, *workspaceId, std::move(done));
}

void SettingsStore::readWorkspaceName(Completion<std::optional<QString>> done)
{
    readAs<std::optional<QString>>(STORE_KEYS::WORKSPACE_NAME, std::move(done), &textOrNull);
}

void SettingsStore::writeWorkspaceName(const std::optional<QString>& workspaceName, Completion<void> done)
{
    if (!workspaceName || workspaceName->isEmpty())
        deleteSetting(STORE_KEYS::WORKSPACE_NAME, std::move(done));
    else
        writeSetting(STORE_KEYS::WORKSPACE_NAME, *workspaceName, std::move(done));
}

void SettingsStore::readUserEmail(Completion<std::optional<QString>> done)
{
    readAs<std::optional<QString>>(STORE_KEYS::USER_EMAIL, std::move(done), &textOrNull);
}

void SettingsStore::readUserId(Completion<std::optional<QString>> done)
{
    readAs<std::optional<QString>>(STORE_KEYS::USER_ID, std::move(done), &textOrNull);
}

void SettingsStore::readLocalOnlyMode(Completion<bool> done)
{
    readAs<bool>(STORE_KEYS::LOCAL_ONLY_MODE, std::move(done), &isExactlyTrue);
}

void SettingsStore::writeLocalOnlyMode(bool enabled, Completion<void> done)
{
    writeSetting(STORE_KEYS::LOCAL_ONLY_MODE, enabled, std::move(done));
}

// Not among the startup settings, so it has to be read on its own; off unless stored as true.
void SettingsStore::readTelemetryEnabled(Completion<bool> done)
{
    readAs<bool>(STORE_KEYS::TELEMETRY_ENABLED, std::move(done), &isExactlyTrue);
}

void SettingsStore::writeTelemetryEnabled(bool enabled, Completion<void> done)
{
    writeSetting(STORE_KEYS::TELEMETRY_ENABLED, enabled, std::move(done));
}

void SettingsStore::readPreciseDetection(Completion<bool> done)
{
    readAs<bool>(STORE_KEYS::PRECISE_DETECTION, std::move(done), &isExactlyTrue);
}

void SettingsStore::writePreciseDetection(bool enabled, Completion<void> done)
{
    writeSetting(STORE_KEYS::PRECISE_DETECTION, enabled, std::move(done));
}

// Runs as one operation, so no other queued read sees only part of the keys gone. Switches such as
// protection and local-only mode are left as they are.
void SettingsStore::clearStoredAuth(Completion<void> done)
{
    // The keys of the signed-in state, in the order they are deleted.
    static const std::array<QString, 7> AUTH_KEYS { STORE_KEYS::ACCESS_TOKEN,   STORE_KEYS::WORKSPACE_ID,
                                                    STORE_KEYS::WORKSPACE_NAME, STORE_KEYS::USER_EMAIL,
                                                    STORE_KEYS::USER_ID,        STORE_KEYS::CONFIG,
                                                    STORE_KEYS::LAST_SYNC_AT };
    schedule<void>(std::move(done), [](const std::shared_ptr<KeyValueStore>& store, Completion<void> complete) {
        std::vector<Step> deletions;
        // Each deletion has its own save, so keys removed before a failure stay removed. The list
        // is static, which lets the lambda use it without capturing it.
        for (const QString& key : AUTH_KEYS)
            deletions.push_back([store, key](Completion<void> next) { removeAndSave(store, key, std::move(next)); });
        runInSequence(std::move(deletions), std::move(complete));
    });
}

} // namespace corvane::core
