/*
 * Holds the program's live state in plain members and announces changes through Qt signals.
 * Single-field setters compare, store and emit at once through one helper; actions over several
 * fields store everything first, remember what changed, and emit afterwards. The clock is read
 * only when protection is queried, and that query can itself end an expired pause. The rule and
 * allowlist getters derive their answer from the current configuration on every call.
 */
#include "core/state/AppState.h"

#include "engine/records/DefaultRules.h"

namespace corvane::core {

namespace {

// Replaces `field` with `value`; true when that changed it.
template <typename T> bool assign(T& field, const T& value)
{
    // Equality decides whether a signal follows. For a shared pointer it compares the address, so
    // a new result with equal contents still counts as a change.
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

// The clock is kept by reference, so it must outlive this object.
AppState::AppState(const Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
{
}

QString AppState::pageName(PageId page)
{
    switch (page) {
    case PageId::Loading:
        return QStringLiteral("loading");
    case PageId::Setup:
        return QStringLiteral("setup");
    case PageId::Login:
        return QStringLiteral("login");
    case PageId::Main:
        return QStringLiteral("main");
    case PageId::Settings:
        return QStringLiteral("settings");
    case PageId::Detection:
        return QStringLiteral("detection");
    }
    // Reached only by a value outside the enumeration; with no default case, a compiler can warn
    // when a new page lacks a name.
    return QStringLiteral("main");
}

void AppState::setCurrentPage(PageId page)
{
    // The Loading test comes first, so a rejected page never reaches the field.
    if (page != PageId::Loading && assign(m_currentPage, page))
        emit currentPageChanged();
}

void AppState::setFirstRun(bool isFirstRun)
{
    if (assign(m_isFirstRun, isFirstRun))
        emit isFirstRunChanged();
}

void AppState::setLoading(bool isLoading)
{
    if (assign(m_isLoading, isLoading))
        emit isLoadingChanged();
}

void AppState::setError(const std::optional<QString>& message)
{
    // Setting the same message twice emits once; it is announced again only if the error was
    // cleared or changed in between.
    if (assign(m_error, message))
        emit errorChanged();
}

void AppState::setProtectionEnabled(bool enabled)
{
    if (assign(m_protectionEnabled, enabled))
        emit protectionEnabledChanged();
}

void AppState::setPauseState(const PauseState& pauseState)
{
    // Both fields are compared: moving the end from 5000 to 8000 emits although `paused` stays
    // true.
    if (assign(m_pauseState, pauseState))
        emit pauseStateChanged();
}

void AppState::setConfig(const std::optional<PolicyConfig>& config)
{
    if (assign(m_config, config))
        emit configChanged();
}

void AppState::setLastSyncAt(const std::optional<QString>& lastSyncAt)
{
    if (assign(m_lastSyncAt, lastSyncAt))
        emit lastSyncAtChanged();
}

void AppState::setLocalOnlyMode(bool enabled)
{
    if (assign(m_localOnlyMode, enabled))
        emit localOnlyModeChanged();
}

void AppState::setPreciseDetection(bool enabled)
{
    if (assign(m_preciseDetection, enabled))
        emit preciseDetectionChanged();
}

void AppState::setClipboardAvailable(bool available)
{
    if (assign(m_clipboardAvailable, available))
        emit clipboardAvailableChanged();
}

void AppState::setClipboardAccess(const ClipboardAccess& access)
{
    if (assign(m_clipboardAccess, access))
        emit clipboardAccessChanged();
}

void AppState::setAuth(const std::optional<QString>& accessToken, const std::optional<QString>& workspaceId,
                       const std::optional<QString>& workspaceName, const std::optional<QString>& userEmail,
                       const std::optional<QString>& userId)
{
    // Each result gets its own variable because joining the calls with || would stop at the first
    // change and leave the later fields old. Arguments left out arrive as nullopt and clear their
    // fields.
    const bool tokenChanged = assign(m_accessToken, accessToken);
    const bool idChanged = assign(m_workspaceId, workspaceId);
    const bool nameChanged = assign(m_workspaceName, workspaceName);
    const bool emailChanged = assign(m_userEmail, userEmail);
    const bool userChanged = assign(m_userId, userId);
    if (tokenChanged)
        emit accessTokenChanged();
    if (idChanged)
        emit workspaceIdChanged();
    if (nameChanged)
        emit workspaceNameChanged();
    if (emailChanged)
        emit userEmailChanged();
    if (userChanged)
        emit userIdChanged();
}

void AppState::clearAuth()
{
    // These two are emptied before setAuth because it emits: a slot directly connected to
    // accessTokenChanged already finds no configuration or sync time.
    const bool configCleared = assign(m_config, std::optional<PolicyConfig>());
    const bool syncCleared = assign(m_lastSyncAt, std::optional<QString>());
    setAuth(std::nullopt, std::nullopt);
    if (configCleared)
        emit configChanged();
    if (syncCleared)
        emit lastSyncAtChanged();
}

void AppState::setCurrentDetection(ScanResultPtr result, const std::optional<QString>& text)
{
    // A null result short-circuits here, so the page stays as it is while the detection and text
    // are still replaced.
    const bool pageChanged = result && assign(m_currentPage, PageId::Detection);
    const bool detectionChanged = assign(m_currentDetection, result);
    const bool textChanged = assign(m_currentClipboardText, text);
    if (detectionChanged)
        emit currentDetectionChanged();
    if (textChanged)
        emit currentClipboardTextChanged();
    if (pageChanged)
        emit currentPageChanged();
}

void AppState::clearDetection()
{
    const bool detectionChanged = assign(m_currentDetection, ScanResultPtr());
    const bool textChanged = assign(m_currentClipboardText, std::optional<QString>());
    // The page becomes Main even when there was no detection to drop.
    const bool pageChanged = assign(m_currentPage, PageId::Main);
    if (detectionChanged)
        emit currentDetectionChanged();
    if (textChanged)
        emit currentClipboardTextChanged();
    if (pageChanged)
        emit currentPageChanged();
}

void AppState::incrementStat(StatKey key)
{
    SessionStats stats = m_stats;
    switch (key) {
    case StatKey::Blocked:
        ++stats.blocked;
        break;
    case StatKey::Warned:
        ++stats.warned;
        break;
    case StatKey::Sanitized:
        ++stats.sanitized;
        break;
    case StatKey::Allowed:
        ++stats.allowed;
        break;
    }
    m_stats = stats;
    // No comparison is needed, since each key raises its count by one.
    emit statsChanged();
}

void AppState::resetStats()
{
    if (assign(m_stats, SessionStats()))
        emit statsChanged();
}

bool AppState::isProtectionActive()
{
    // While protection is off the pause is not examined, so an expired one stays stored until a
    // query with protection on.
    if (!m_protectionEnabled)
        return false;
    if (m_pauseState.paused) {
        // The missing end time is tested before it is dereferenced. With an end of 5000, a query
        // at 4999 returns false; at 5000 it falls through and resumes.
        if (!m_pauseState.pausedUntil || m_clock.nowMs() < *m_pauseState.pausedUntil)
            return false;
        // Emits pauseStateChanged from inside the query; no timer here announces the end earlier.
        setPauseState(PauseState::resumed());
    }
    return true;
}

std::vector<records::Rule> AppState::getEffectiveRules() const
{
    // An empty but present list is returned as it is, so a policy can switch off every default
    // rule. The caller gets its own copy.
    if (m_config && m_config->rules())
        return *m_config->rules();
    return records::DEFAULT_RULES;
}

std::vector<records::AllowlistEntry> AppState::getAllowlist() const
{
    if (m_config && m_config->allowlist())
        return *m_config->allowlist();
    return {};
}

} // namespace corvane::core
