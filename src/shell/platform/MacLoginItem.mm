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

} // namespace

void MacLoginItem::isEnabled(core::Completion<bool> done)
{
    if (@available(macOS 13.0, *)) {
        const bool enabled = SMAppService.mainAppService.status == SMAppServiceStatusEnabled;
        core::completeLater(std::move(done), enabled);
    } else {
        core::completeLater<bool>(std::move(done), needsNewerSystem());
    }
}

void MacLoginItem::setEnabled(bool enabled, core::Completion<void> done)
{
    if (@available(macOS 13.0, *)) {
        SMAppService* service = SMAppService.mainAppService;
        core::Outcome<void> outcome;
        // Registering twice, or unregistering an item that is not registered, is an error of the
        // service; the state asked for is already there.
        const bool already
            = enabled ? service.status == SMAppServiceStatusEnabled : service.status == SMAppServiceStatusNotRegistered;
        if (!already) {
            NSError* error = nil;
            const BOOL succeeded
                = enabled ? [service registerAndReturnError:&error] : [service unregisterAndReturnError:&error];
            if (!succeeded) {
                outcome = core::Failure::error(error ? QString::fromNSString(error.localizedDescription)
                                                     : QStringLiteral("The login-item service refused the change"));
            } else if (enabled && service.status == SMAppServiceStatusRequiresApproval) {
                // Registered, but the user has to allow it first: open the place where that is done.
                [SMAppService openSystemSettingsLoginItems];
                outcome = core::Failure::error(
                    QStringLiteral("Allow Corvane under System Settings > General > Login Items"));
            }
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
