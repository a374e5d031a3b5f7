#pragma once

// AppState: the single in-memory state of the program, one observable object.
//
// - Its actions are the only way to change it. An action replaces the fields it names, leaves all
//   others as they were, and only then emits the change signal of every field whose value changed,
//   so an observer never sees half an action.
// - Nothing here is persisted: callers write the settings store first and apply the change here only
//   after the write has succeeded. The pause, the statistics, the page and the detection under review
//   live only in memory.
// - `accessToken` and `currentClipboardText` are never logged or shown.
// - Everything runs on the GUI thread.

#include "core/platform/ClipboardFacility.h"
#include "core/platform/Clock.h"
#include "core/policy/PolicyConfig.h"
#include "engine/records/Records.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace corvane::core {

// A timed pause has an end time (wall clock, ms since the Unix epoch); a pause without one lasts until
// it is resumed.
struct PauseState
{
    bool paused = false;
    std::optional<qint64> pausedUntil;

    static PauseState resumed() { return {}; }
    static PauseState untilResumed() { return { .paused = true, .pausedUntil = std::nullopt }; }
    static PauseState until(qint64 endMs) { return { .paused = true, .pausedUntil = endMs }; }

    friend bool operator==(const PauseState&, const PauseState&) = default;
};

struct SessionStats
{
    int blocked = 0;
    int warned = 0;
    int sanitized = 0;
    int allowed = 0;

    friend bool operator==(const SessionStats&, const SessionStats&) = default;
};

using ScanResultPtr = std::shared_ptr<const records::ScanResult>;

class AppState : public QObject
{
    Q_OBJECT

public:
    // The program's pages: the one the window shows (`AppController::route`) and the one the user is
    // on (`currentPage`, never `Loading`, which only the loading of the settings shows).
    enum class PageId { Loading, Setup, Login, Main, Settings, Detection };
    Q_ENUM(PageId)
    enum class StatKey { Blocked, Warned, Sanitized, Allowed };
    Q_ENUM(StatKey)

    Q_PROPERTY(PageId currentPage READ currentPage NOTIFY currentPageChanged)
    Q_PROPERTY(bool isFirstRun READ isFirstRun NOTIFY isFirstRunChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(std::optional<QString> error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool protectionEnabled READ protectionEnabled NOTIFY protectionEnabledChanged)
    Q_PROPERTY(corvane::core::PauseState pauseState READ pauseState NOTIFY pauseStateChanged)
    Q_PROPERTY(std::optional<corvane::core::PolicyConfig> config READ config NOTIFY configChanged)
    Q_PROPERTY(std::optional<QString> lastSyncAt READ lastSyncAt NOTIFY lastSyncAtChanged)
    Q_PROPERTY(bool localOnlyMode READ localOnlyMode NOTIFY localOnlyModeChanged)
    Q_PROPERTY(bool preciseDetection READ preciseDetection NOTIFY preciseDetectionChanged)
    Q_PROPERTY(bool clipboardAvailable READ clipboardAvailable NOTIFY clipboardAvailableChanged)
    Q_PROPERTY(std::optional<QString> accessToken READ accessToken NOTIFY accessTokenChanged)
    Q_PROPERTY(std::optional<QString> workspaceId READ workspaceId NOTIFY workspaceIdChanged)
    Q_PROPERTY(std::optional<QString> workspaceName READ workspaceName NOTIFY workspaceNameChanged)
    Q_PROPERTY(std::optional<QString> userEmail READ userEmail NOTIFY userEmailChanged)
    Q_PROPERTY(std::optional<QString> userId READ userId NOTIFY userIdChanged)
    Q_PROPERTY(corvane::core::ScanResultPtr currentDetection READ currentDetection NOTIFY currentDetectionChanged)
    Q_PROPERTY(std::optional<QString> currentClipboardText READ currentClipboardText NOTIFY currentClipboardTextChanged)
    Q_PROPERTY(corvane::core::SessionStats stats READ stats NOTIFY statsChanged)

    explicit AppState(const Clock& clock, QObject* parent = nullptr);

    // The page's name: "loading", "setup", "login", "main", "settings" or "detection".
    static QString pageName(PageId page);

    PageId currentPage() const { return m_currentPage; }
    bool isFirstRun() const { return m_isFirstRun; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& error() const { return m_error; }
    bool protectionEnabled() const { return m_protectionEnabled; }
    const PauseState& pauseState() const { return m_pauseState; }
    const std::optional<PolicyConfig>& config() const { return m_config; }
    const std::optional<QString>& lastSyncAt() const { return m_lastSyncAt; }
    bool localOnlyMode() const { return m_localOnlyMode; }
    // Scans check matches before reporting them and find the added kinds (DetectorOptions::precise).
    bool preciseDetection() const { return m_preciseDetection; }
    // False when the program has no way to see this desktop's clipboard: nothing is monitored then.
    bool clipboardAvailable() const { return m_clipboardAvailable; }
    // What the system currently lets the program read, as the monitor last saw it.
    const ClipboardAccess& clipboardAccess() const { return m_clipboardAccess; }
    const std::optional<QString>& accessToken() const { return m_accessToken; }
    const std::optional<QString>& workspaceId() const { return m_workspaceId; }
    const std::optional<QString>& workspaceName() const { return m_workspaceName; }
    const std::optional<QString>& userEmail() const { return m_userEmail; }
    const std::optional<QString>& userId() const { return m_userId; }
    const ScanResultPtr& currentDetection() const { return m_currentDetection; }
    const std::optional<QString>& currentClipboardText() const { return m_currentClipboardText; }
    const SessionStats& stats() const { return m_stats; }

    // Actions.
    // `Loading` is no page to be on: it is ignored.
    void setCurrentPage(PageId page);
    void setFirstRun(bool isFirstRun);
    void setLoading(bool isLoading);
    void setError(const std::optional<QString>& message);
    void setProtectionEnabled(bool enabled);
    void setPauseState(const PauseState& pauseState);
    void setConfig(const std::optional<PolicyConfig>& config);
    void setLastSyncAt(const std::optional<QString>& lastSyncAt);
    void setLocalOnlyMode(bool enabled);
    void setPreciseDetection(bool enabled);
    void setClipboardAvailable(bool available);
    void setClipboardAccess(const ClipboardAccess& access);
    void setAuth(const std::optional<QString>& accessToken, const std::optional<QString>& workspaceId,
                 const std::optional<QString>& workspaceName = std::nullopt,
                 const std::optional<QString>& userEmail = std::nullopt,
                 const std::optional<QString>& userId = std::nullopt);
    // Clears the signed-in identity, the configuration and the sync time; nothing else.
    void clearAuth();
    // A non-null result also makes "detection" the current page, in the same step.
    void setCurrentDetection(ScanResultPtr result, const std::optional<QString>& text);
    // Drops the detection under review and returns to "main", in one step.
    void clearDetection();
    void incrementStat(StatKey key);
    void resetStats();

    // Protection is active when it is switched on and no pause holds. A timed pause whose end time has
    // come (now >= pausedUntil) is ended here, and protection is active again at exactly that moment.
    bool isProtectionActive();
    // The configuration's rules when it has a rule list (even an empty one), else DEFAULT_RULES.
    std::vector<records::Rule> getEffectiveRules() const;
    // The configuration's allowlist when it has one, else the empty list.
    std::vector<records::AllowlistEntry> getAllowlist() const;

signals:
    void currentPageChanged();
    void isFirstRunChanged();
    void isLoadingChanged();
    void errorChanged();
    void protectionEnabledChanged();
    void pauseStateChanged();
    void configChanged();
    void lastSyncAtChanged();
    void localOnlyModeChanged();
    void preciseDetectionChanged();
    void clipboardAvailableChanged();
    void clipboardAccessChanged();
    void accessTokenChanged();
    void workspaceIdChanged();
    void workspaceNameChanged();
    void userEmailChanged();
    void userIdChanged();
    void currentDetectionChanged();
    void currentClipboardTextChanged();
    void statsChanged();

private:
    const Clock& m_clock;

    PageId m_currentPage = PageId::Main;
    bool m_isFirstRun = true;
    bool m_isLoading = true;
    std::optional<QString> m_error;
    bool m_protectionEnabled = true;
    PauseState m_pauseState;
    std::optional<PolicyConfig> m_config;
    std::optional<QString> m_lastSyncAt;
    bool m_localOnlyMode = false;
    bool m_preciseDetection = false;
    bool m_clipboardAvailable = true;
    ClipboardAccess m_clipboardAccess;
    std::optional<QString> m_accessToken;
    std::optional<QString> m_workspaceId;
    std::optional<QString> m_workspaceName;
    std::optional<QString> m_userEmail;
    std::optional<QString> m_userId;
    ScanResultPtr m_currentDetection;
    std::optional<QString> m_currentClipboardText;
    SessionStats m_stats;
};

} // namespace corvane::core
