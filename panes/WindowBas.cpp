#include "panes/WindowBas.h"

#include "platform/Dao.h"
#include "startup/MainBas.h"
#include "startup/StepLog.h"

using platform::RGB;

WindowBasState& WindowBas() {
    static WindowBasState state;
    return state;
}

void ResetWindowBasForTests() { WindowBas() = WindowBasState(); }

WindowRec& PaneAt(int position) {
    WindowBasState& s = WindowBas();
    return s.WinRec.at(s.WinRecIdx.at(s.WinSlot.at(position)));
}

void LoadContentSigns() {
    WindowBasState& s = WindowBas();
    const QString column = MainBas().CharsetKind == 1 ? "big5string" : "gbstring";
    auto rs = MainBas().MainDb->OpenRecordset("contentsign", dao::dbOpenTable);
    rs->SetIndex("code");
    while (!rs->Eof()) {
        // Checked before rounding: NaN or a value beyond 64 bits has no integer.
        const double number = rs->Fields("code").Number();
        if (!(number > -0.5 && number < 10.5)) {
            throw dao::DaoError(MainBas().MainDb->Path(), "contentsign code out of range");
        }
        const qint64 code = qRound64(number);
        s.ContentSign[code] = rs->Fields(column).Text();
        rs->MoveNext();
    }
    rs->Close();
}

void InitWindowColors() {
    WindowBasState& s = WindowBas();
    s.BackColors = {0, RGB(255, 255, 255), RGB(250, 251, 230), RGB(239, 255, 247), RGB(221, 236, 253)};
    s.TextColors = {0, RGB(0, 65, 115), RGB(17, 71, 22), RGB(112, 88, 16), RGB(0, 0, 0)};
}

void CompactWindowOrder() {
    WindowBasState& s = WindowBas();
    int open = 0;
    for (int w = 1; w <= 4; ++w) {
        if (!s.WinRec[s.WinRecIdx[w]].WinClosed) s.WinSlot[++open] = w;
    }
    s.WinSlot[0] = 0;
    s.WinRecIdx[0] = 0;
    if (open == s.WinCount) return;
    for (int k = 1; k <= 4; ++k) CloseWindow(k);
    s.WinCount = 1;
    s.WinSlot[1] = 1;
    s.WinRec[s.WinRecIdx[1]].WinClosed = 0;
}

void CloseWindow(int position) {
    WindowBasState& s = WindowBas();
    WindowRec& r = PaneAt(position);
    if (!r.Inited || r.WinClosed) return;
    LogStep(QString("CloseWindow %1").arg(position));
    r.NeedReload = -1;
    r.WinClosed = -1;
    if (s.CurSelection.Win == position) s.CurSelection.Win = s.FirstWin - 1;
}

void ReleaseAllWindows() { LogStep("ReleaseAllWindows"); }
