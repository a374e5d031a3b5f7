#include "shell/platform/MacLoginItem.h"
#include "shell/platform/StartAtLogin.h"

#include <QString>

#import <Foundation/Foundation.h>
#import <ServiceManagement/ServiceManagement.h>

#include <utility>

namespace corvane::shell {

namespace {

core::Failure needsNewerSystem()
{
    return core::Failure::error(QStringLiteral("Start at Login needs macOS 13 or later"));
}

QString approvalNote()
{
    return QStringLiteral("Waiting for your approval: allow Corvane in System Settings > General > Login Items");
}

} // namespace

void MacLoginItem::isEnabled(core::Completion<bool> done)
{
    if (@available(macOS 13.0, *)) {
        const SMAppServiceStatus status = SMAppService.mainAppService.status;
        const bool awaitsApproval = status == SMAppServiceStatusRequiresApproval;
        m_note = awaitsApproval ? approvalNote() : QString();
        core::completeLater(std::move(done), status == SMAppServiceStatusEnabled || awaitsApproval);
    } else {
        core::completeLater<bool>(std::move(done), needsNewerSystem());
    }
}

void MacLoginItem::setEnabled(bool enabled, core::Completion<void> done)
{
    if (@available(macOS 13.0, *)) {
        SMAppService* service = SMAppService.mainAppService;
        const SMAppServiceStatus status = service.status;
        core::Outcome<void> outcome;
        m_note.clear();
        if (enabled && status == SMAppServiceStatusRequiresApproval) {
            // Registered already, held for the user's approval: registering again would not help.
            [SMAppService openSystemSettingsLoginItems];
            m_note = approvalNote();
        } else if (enabled && status != SMAppServiceStatusEnabled) {
            NSError* error = nil;
            if (![service registerAndReturnError:&error]) {
                outcome = core::Failure::error(error ? QString::fromNSString(error.localizedDescription)
                                                     : QStringLiteral("The login-item service refused the change"));
            } else if (service.status == SMAppServiceStatusRequiresApproval) {
                // Registered, but the user has to allow it first: open the place where that is done.
                [SMAppService openSystemSettingsLoginItems];
                m_note = approvalNote();
            }
        } else if (!enabled && status != SMAppServiceStatusNotRegistered && status != SMAppServiceStatusNotFound) {
            NSError* error = nil;
            if (![service unregisterAndReturnError:&error])
                outcome = core::Failure::error(error ? QString::fromNSString(error.localizedDescription)
                                                     : QStringLiteral("The login-item service refused the change"));
        }
        core::completeLater(std::move(done), std::move(outcome));
    } else {
        core::completeLater<void>(std::move(done), needsNewerSystem());
    }
}

std::unique_ptr<core::StartAtLoginFacility> createStartAtLogin()
{
    return std::make_unique<MacLoginItem>();
}

} // namespace corvane::shell
