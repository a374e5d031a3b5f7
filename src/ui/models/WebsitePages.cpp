/*
 * Joins the site's origin and a page's path as they stand and hands the address to the platform's
 * link opener.
 */
#include "ui/models/WebsitePages.h"

#include "core/log/Console.h"

namespace corvane::ui {

void openWebsitePage(core::PlatformOperations& platform, const QString& websiteUrl, QStringView path,
                     QStringView failurePrefix)
{
    platform.links().openUrl(websiteUrl + path.toString(),
                             [prefix = failurePrefix.toString()](const core::Outcome<void>& opened) {
                                 // Only a failure leaves a trace.
                                 if (!opened.ok())
                                     core::logError(prefix, opened.failure());
                             });
}

} // namespace corvane::ui
