#include "navigation/SelBibleBas.h"

SelBibleBasState& SelBibleBas() {
    static SelBibleBasState state;
    return state;
}

void ResetSelBibleBasForTests() { SelBibleBas() = SelBibleBasState(); }
