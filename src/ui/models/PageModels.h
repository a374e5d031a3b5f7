#pragma once

// PageModels: the view model of every page, made once over the core and handed to the window's
// root, which gives each page its own.

#include "core/platform/ClipboardFacility.h"
#include "core/platform/Clock.h"
#include "core/state/AppState.h"
#include "ui/models/DetectionPageModel.h"
#include "ui/models/MainPageModel.h"

#include <QObject>

namespace corvane::ui {

class PageModels : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* main READ main CONSTANT)
    Q_PROPERTY(QObject* detection READ detection CONSTANT)

public:
    PageModels(core::AppState& state, core::ClipboardFacility& clipboard, const core::Clock& clock,
               QObject* parent = nullptr);

    MainPageModel* main() { return &m_main; }
    DetectionPageModel* detection() { return &m_detection; }

private:
    MainPageModel m_main;
    DetectionPageModel m_detection;
};

} // namespace corvane::ui
