/*
 * Turns a connect response into a policy record, saves it and then updates the running state. The
 * steps are prepared up front and run one after another, each starting the next through its
 * completion. AppState changes only in the final callback, so it never shows a workspace whose
 * saving failed.
 */
#include "core/policy/ConnectResponse.h"

#include "core/async/Sequence.h"
#include "core/policy/PolicyConfig.h"

#include <QDateTime>

#include <memory>
#include <vector>

namespace corvane::core {

QString isoUtcTimestamp(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

void storeConnectResponse(const QJsonValue& response, SettingsStore& settings, AppState& state, const Clock& clock,
                          Completion<void> done)
{
    Outcome<PolicyConfig> built = PolicyConfig::fromConnectResponse(response);
    if (!built.ok()) {
        completeLater(std::move(done), built.failure());
        return;
    }
    const PolicyConfig config = std::move(built.value());
    const std::optional<QString> workspaceId = config.workspaceId();
    const std::optional<QString> workspaceName = config.workspaceName();
    // The clock is read once, so the file and AppState hold the same sync time.
    const QString syncedAt = isoUtcTimestamp(clock.nowMs());

    // The steps hold copies of the values but references to `settings`, and the final callback one
    // to `state`; both objects must outlive the sequence. If the third write fails, the first two
    // keys are already written, while local-only mode and AppState are unchanged.
    std::vector<Step> writes {
        [&settings, workspaceId](Completion<void> next) { settings.writeWorkspaceId(workspaceId, std::move(next)); },
        [&settings, workspaceName](Completion<void> next) {
            settings.writeWorkspaceName(workspaceName, std::move(next));
        },
        [&settings, config](Completion<void> next) {
            settings.writeSetting(STORE_KEYS::CONFIG, config.toJson(), std::move(next));
        },
        [&settings, syncedAt](Completion<void> next) {
            settings.writeSetting(STORE_KEYS::LAST_SYNC_AT, syncedAt, std::move(next));
        },
        [&settings](Completion<void> next) { settings.writeLocalOnlyMode(false, std::move(next)); },
    };
    runInSequence(
        std::move(writes),
        [&state, config, workspaceId, workspaceName, syncedAt, done = std::move(done)](const Outcome<void>& written) {
            if (!written.ok()) {
                done(written.failure());
                return;
            }
            state.setAuth(std::nullopt, workspaceId, workspaceName);
            state.setConfig(config);
            state.setLastSyncAt(syncedAt);
            state.setLocalOnlyMode(false);
            done({});
        });
}

} // namespace corvane::core
