#include "mainwindow/HookBas.h"

HookBasState& HookBas() {
    static HookBasState state;
    return state;
}

void ResetHookBasForTests() { HookBas() = HookBasState(); }
