/*
 * Builds the page models over one shared AppState, passing each model just the services its
 * constructor takes, in the order the members are declared.
 */
#include "ui/models/PageModels.h"

namespace corvane::ui {

PageModels::PageModels(const PageServices& s, QObject* parent)
    : QObject(parent)
    , m_setup(s.state, s.settings, s.platform, s.websiteUrl)
    , m_login(s.state, s.settings, s.cloud, s.platform, s.clock, s.websiteUrl)
    , m_main(s.state, s.clock)
    , m_settings(s.state, s.settings, s.platform, s.startAtLogin, s.websiteUrl, s.clock)
    , m_detection(s.state, s.clipboard, s.clock)
{
}

} // namespace corvane::ui
