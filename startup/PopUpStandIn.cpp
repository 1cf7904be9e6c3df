#include "startup/PopUpStandIn.h"

#include "startup/StepLog.h"

void PopUpStandIn::Show() {
    open_ = -1;
    shown_ = true;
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
