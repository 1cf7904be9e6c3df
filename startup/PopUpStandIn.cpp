/*
 * Tracks a pop-up's loading and visibility separately and logs each hide and unload.
 */
#include "startup/PopUpStandIn.h"

#include "platform/System.h"
#include "startup/MainBas.h"
#include "startup/StepLog.h"

void PopUpStandIn::Show() {
    const bool firstActivation = open_ != -1;
    open_ = -1;
    shown_ = true;
    // Showing again after Hide stops here; after Unload, Show clears BusyFlag again.
    if (!firstActivation) return;
    MainBas().BusyFlag = 0;
    platform::SetHourglass(false);
}

void PopUpStandIn::Hide() {
    LogStep(QString(name_) + ".Hide");
    shown_ = false;
}

void PopUpStandIn::Unload() {
    LogStep(QString(name_) + ".Unload");
    shown_ = false;
    open_ = 0;
}
