#pragma once

// Notification and link facilities whose answers a page test scripts, failures included. They
// complete through DeferredCalls, so a test can also hold an answer back (manual mode).

#include "support/DeferredCalls.h"
#include "core/platform/LinkFacility.h"
#include "core/platform/NotificationFacility.h"

#include <QStringList>

#include <optional>
#include <utility>

namespace corvane::test {

class ScriptedNotifications final : public core::NotificationFacility, public DeferredCalls
{
public:
    QString state = QStringLiteral("default"); // what permissionState answers
    bool systemGrants = false; // what isPermissionGranted answers
    std::optional<core::Failure> stateFailure; // permissionState fails with it while set
    QString requestAnswer = QStringLiteral("granted");
    std::optional<core::Failure> requestFailure; // requestPermission fails with it while set
    int requests = 0;

    void permissionState(core::Completion<QString> done) override
    {
        defer([this, done = std::move(done)] { stateFailure ? done(*stateFailure) : done(state); });
    }
    void isPermissionGranted(core::Completion<bool> done) override
    {
        defer([this, done = std::move(done)] { done(systemGrants); });
    }
    void requestPermission(core::Completion<QString> done) override
    {
        ++requests;
        defer([this, done = std::move(done)] { requestFailure ? done(*requestFailure) : done(requestAnswer); });
    }
    void sendNotification(const QString&, const QString&, core::Completion<void> done) override
    {
        defer([done = std::move(done)] { done({}); });
    }
};

class ScriptedLinks final : public core::LinkFacility, public DeferredCalls
{
public:
    std::optional<core::Failure> failure; // every opening fails with it while set
    QStringList asked; // every address asked for
    QStringList opened; // the addresses whose opening succeeded

    void openUrl(const QString& url, core::Completion<void> done) override
    {
        asked.append(url);
        defer([this, url, done = std::move(done)] {
            if (failure) {
                done(*failure);
                return;
            }
            opened.append(url);
            done({});
        });
    }
};

} // namespace corvane::test
