#pragma once
// The export's state given at start.

struct ExportBasState {
    int ExportVolumeInited = 0;
};

ExportBasState& ExportBas();
void ResetExportBasForTests();
