// The export log box: one line per pending item. Lines can only be deleted:
// after every edit by the user the box's lines are matched, in order, to the
// items; items whose lines are gone are marked removed, and the box is
// written back from the items that remain, so that box and list agree.
#include "export/ExportFrmState.h"

#include "startup/MainBas.h"

namespace ExportFrm {
namespace {

const QString kLogCrLf = "\r\n";

void EmptyList() {
    ExportBasState& e = ExportBas();
    e.ExportLog.clear();
    e.ExportCount = 0;
    e.ExportList.assign(1, ExportItem());
}

// The box's lines, CR LF or a lone line feed between them (a box may give
// either).
QStringList LinesOf(const QString& text) {
    QString t = text;
    t.replace(kLogCrLf, "\n");
    return t.split('\n');
}

void MarkMatchedItems(const QStringList& lines) {
    ExportBasState& e = ExportBas();
    const int count = std::min(e.ExportCount, int(e.ExportList.size()) - 1);
    for (int i = 1; i <= count; ++i) e.ExportList[size_t(i)].Removed = -1;
    int k = 0;
    for (const QString& line : lines) {
        for (int j = k + 1; j <= count; ++j) {
            if (e.ExportList[size_t(j)].LogLine != line) continue;
            e.ExportList[size_t(j)].Removed = 0;
            k = j;
            break;
        }
    }
}

QString LogOfKeptItems() {
    const ExportBasState& e = ExportBas();
    QStringList kept;
    const int count = std::min(e.ExportCount, int(e.ExportList.size()) - 1);
    for (int i = 1; i <= count; ++i)
        if (e.ExportList[size_t(i)].Removed == 0) kept << e.ExportList[size_t(i)].LogLine;
    return kept.join(kLogCrLf);
}

void Text1Change() {
    ExportFrmState& s = State();
    if (Busy() || !s.Text1) return;
    const QString text = s.Text1->Text().trimmed();
    if (text.isEmpty()) {
        EmptyList();
        return;
    }
    MarkMatchedItems(LinesOf(text));
    MainBas().BusyFlag = -1;
    ExportBasState& e = ExportBas();
    e.ExportLog = LogOfKeptItems();
    if (e.ExportLog.isEmpty()) {
        EmptyList();
        WipeClearButton();
        s.face.ButnCount = 3;
        RefreshWindow();
    }
    // Only a box that differs is written back: the caret stays where the
    // user left it when the edit removed nothing but the line it deleted.
    if (LinesOf(s.Text1->Text()) != LinesOf(e.ExportLog)) ShowLog(e.ExportLog);
    MainBas().BusyFlag = 0;
}

}  // namespace

void ShowLog(const QString& log) {
    ExportFrmState& s = State();
    if (!s.Text1) return;
    QString shown = log;
    s.Text1->SetText(shown.replace(kLogCrLf, "\n"));
    s.Text1->ScrollToEnd();
}

void ConnectLog() {
    ExportFrmState& s = State();
    s.Text1->onChange = Text1Change;
}

}  // namespace ExportFrm
