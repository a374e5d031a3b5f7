#include "ui/models/PageModels.h"

namespace corvane::ui {

PageModels::PageModels(core::AppState& state, core::ClipboardFacility& clipboard, const core::Clock& clock,
                       QObject* parent)
    : QObject(parent)
    , m_main(state, clock)
    , m_detection(state, clipboard, clock)
{
}

} // namespace corvane::ui
