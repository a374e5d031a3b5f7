#pragma once

// The maker's web site pages the setup, sign-in and settings pages open in the user's browser.
// A page that cannot be opened is logged with its prefix; nothing is shown.

#include "core/operations/PlatformOperations.h"

#include <QString>
#include <QStringView>

namespace corvane::ui {

inline constexpr char16_t PRIVACY_PATH[] = u"/privacy";
inline constexpr char16_t DASHBOARD_PATH[] = u"/dashboard";

// Opens `websiteUrl` + `path`; a failure is logged as `failurePrefix` and the failure.
void openWebsitePage(core::PlatformOperations& platform, const QString& websiteUrl, QStringView path,
                     QStringView failurePrefix);

inline void openPrivacyPolicyPage(core::PlatformOperations& platform, const QString& websiteUrl)
{
    openWebsitePage(platform, websiteUrl, PRIVACY_PATH, u"Failed to open privacy policy:");
}

inline void openDashboardPage(core::PlatformOperations& platform, const QString& websiteUrl)
{
    openWebsitePage(platform, websiteUrl, DASHBOARD_PATH, u"Failed to open dashboard:");
}

} // namespace corvane::ui
