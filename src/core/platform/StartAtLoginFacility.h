#pragma once

// Whether the system starts the program, in the tray with its window hidden, when the user signs
// in. The state lives with the system (a per-user autostart entry, a login item), not in the
// settings file: the user may change it behind the program's back, so it is read afresh each time
// it is shown. Completions follow the contract of core/async/Outcome.h.

#include "core/async/Outcome.h"

#include <QString>

namespace corvane::core {

class StartAtLoginFacility
{
public:
    virtual ~StartAtLoginFacility() = default;

    // Whether the program is registered to start at the next sign-in.
    virtual void isEnabled(Completion<bool> done) = 0;
    // Registers or removes the program. A failure's message says why, for the user to read, e.g.
    // "Cannot create the folder /home/ada/.config/autostart".
    virtual void setEnabled(bool enabled, Completion<void> done) = 0;
    // A line about the state the last call saw, for the user to read by the switch (e.g. where to
    // approve a registration the system holds back); empty when there is nothing to say.
    virtual QString stateNote() const { return {}; }
};

} // namespace corvane::core
