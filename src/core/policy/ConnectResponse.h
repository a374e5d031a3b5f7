#pragma once

// Storing a workspace after a successful connect: the record is built from the response, written to
// the settings file key by key (each with its own save, stopping at the first failure), and applied
// to AppState only once every write has succeeded.

#include "core/async/Outcome.h"
#include "core/platform/Clock.h"
#include "core/settings/SettingsStore.h"
#include "core/state/AppState.h"

#include <QJsonValue>

namespace corvane::core {

// Fails before writing anything when the response has no `workspace` or no `policy` object. Writes
// workspace_id, workspace_name, config, last_sync_at (now, ISO 8601 UTC with milliseconds) and
// local_only_mode false, in that order; then sets the identity (no token, e-mail or user id), the
// record, the sync time and local-only mode off.
void storeConnectResponse(const QJsonValue& response, SettingsStore& settings, AppState& state, const Clock& clock,
                          Completion<void> done);

// `ms` since the Unix epoch as "2026-12-15T07:45:12.123Z".
QString isoUtcTimestamp(qint64 ms);

} // namespace corvane::core
