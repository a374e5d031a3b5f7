#pragma once

// PageModels: the view model of every page, made once over the core and handed to the window's
// root, which gives each page its own. A page calls its model's `shown()` each time it appears, so
// what the page keeps of its own starts afresh.

#include "core/cloud/CloudClient.h"
#include "core/controller/AppController.h"
#include "core/operations/PlatformOperations.h"
#include "core/platform/ClipboardFacility.h"
#include "core/platform/Clock.h"
#include "core/platform/StartAtLoginFacility.h"
#include "core/settings/SettingsStore.h"
#include "core/state/AppState.h"
#include "ui/models/DetectionPageModel.h"
#include "ui/models/LoginPageModel.h"
#include "ui/models/MainPageModel.h"
#include "ui/models/SettingsPageModel.h"
#include "ui/models/SetupPageModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace corvane::ui {

// What the models work with; every reference outlives them.
struct PageServices
{
    core::AppState& state;
    core::SettingsStore& settings;
    core::ClipboardFacility& clipboard;
    core::PlatformOperations& platform;
    core::StartAtLoginFacility& startAtLogin;
    core::CloudClient& cloud;
    const core::Clock& clock;
    // The maker's web site, without a trailing slash.
    QString websiteUrl;
};

class PageModels : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The program makes the models; the window's root is given them.")
    Q_PROPERTY(corvane::ui::SetupPageModel* setup READ setup CONSTANT)
    Q_PROPERTY(corvane::ui::LoginPageModel* login READ login CONSTANT)
    Q_PROPERTY(corvane::ui::MainPageModel* main READ main CONSTANT)
    Q_PROPERTY(corvane::ui::SettingsPageModel* settings READ settings CONSTANT)
    Q_PROPERTY(corvane::ui::DetectionPageModel* detection READ detection CONSTANT)

public:
    explicit PageModels(const PageServices& services, QObject* parent = nullptr);

    SetupPageModel* setup() { return &m_setup; }
    LoginPageModel* login() { return &m_login; }
    MainPageModel* main() { return &m_main; }
    SettingsPageModel* settings() { return &m_settings; }
    DetectionPageModel* detection() { return &m_detection; }

private:
    SetupPageModel m_setup;
    LoginPageModel m_login;
    MainPageModel m_main;
    SettingsPageModel m_settings;
    DetectionPageModel m_detection;
};

// A detection notification's "Copy Safe" presses the review page's button: the same write, the same
// statistic, the same return to the main page.
inline void connectNotificationActions(core::AppController& controller, PageModels& models)
{
    QObject::connect(&controller, &core::AppController::copySafeRequested, models.detection(),
                     &DetectionPageModel::copySafe);
}

} // namespace corvane::ui
