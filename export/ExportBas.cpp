#include "export/ExportBas.h"

ExportBasState& ExportBas() {
    static ExportBasState state;
    return state;
}

void ResetExportBasForTests() { ExportBas() = ExportBasState(); }
