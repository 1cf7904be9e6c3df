/*
 * Calls the four owners' register functions in turn and keeps no state of its own.
 */
#include "mainwindow/PaneKindSetup.h"

#include "navigation/OutLineBas.h"
#include "panes/PaneKinds.h"
#include "phonetics/PhoneticPanes.h"
#include "search/FindResults.h"

void RegisterPaneKinds() {
    RegisterTextPaneKinds();
    RegisterResultPaneKind();
    RegisterOutlinePaneKind();
    RegisterPhoneticPaneKinds();
}
