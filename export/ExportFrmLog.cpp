// The export log box: one line per pending item, a list from which lines can
// only be deleted. After every edit by the user, the items whose lines lost
// a character go; lines put in bring back a removed item only as its exact
// line at its place (a paste of what was deleted); everything else put in is
// taken out again. The box is then written back from the items that remain,
// the caret staying where the user was, so that the next key lands there
// and not on another item's line.
#include "export/ExportFrmState.h"

#include "platform/CodePage.h"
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

int ItemCount() {
    const ExportBasState& e = ExportBas();
    return std::min(e.ExportCount, int(e.ExportList.size()) - 1);
}

ExportItem& Item(int i) { return ExportBas().ExportList[size_t(i)]; }

bool Kept(int i) { return Item(i).Removed == 0; }

// The items' lines as the box shows them (index 0 unused).
std::vector<QString> ShownItemLines() {
    std::vector<QString> lines(size_t(ItemCount()) + 1);
    for (int i = 1; i <= ItemCount(); ++i) lines[size_t(i)] = codepage::ToUnicode(Item(i).LogLine);
    return lines;
}

// A line of the box before the edit: its item (0 for none) and where it
// stood, in characters of the shown text.
struct ShownLine {
    int item = 0;
    int start = 0;
    int length = 0;
};

// The lines before the edit, matched in order to the items they showed.
std::vector<ShownLine> LinesBefore(const QString& shownBefore, const std::vector<QString>& shownItems) {
    std::vector<ShownLine> lines;
    int start = 0, k = 0;
    for (const QString& line : shownBefore.split('\n')) {
        ShownLine shown{0, start, int(line.size())};
        for (int j = k + 1; j <= ItemCount(); ++j) {
            if (!Kept(j) || shownItems[size_t(j)] != line) continue;
            shown.item = k = j;
            break;
        }
        lines.push_back(shown);
        start += int(line.size()) + 1;
    }
    return lines;
}

// Removes the items whose lines lost a character to the edit (line ends
// alone do not count: joining two lines takes neither). An edit that only
// puts characters in takes nothing, even inside a line: typing, Enter or a
// paste there is taken out again by the rewrite.
void TakeDeletedLines(const std::vector<ShownLine>& before, const platform::TextBox::Change& change) {
    if (change.removed <= 0) return;
    const int from = change.position, to = change.position + change.removed;
    for (const ShownLine& line : before)
        if (line.item != 0 && from < line.start + line.length && to > line.start) Item(line.item).Removed = -1;
}

// Brings back removed items whose exact lines the box now holds at their
// place: after the kept items before them and before the kept items after
// them. The last item brought back (0 for none).
int BringBackPastedLines(const QStringList& lines) {
    int k = 0, last = 0;
    for (const QString& line : lines) {
        int j = k + 1;
        while (j <= ItemCount() && Item(j).LogLine != line) ++j;
        if (j > ItemCount()) continue;
        if (!Kept(j)) {
            bool keptBetween = false;
            for (int i = k + 1; i < j && !keptBetween; ++i) keptBetween = Kept(i);
            if (keptBetween) continue;
            Item(j).Removed = 0;
            last = j;
        }
        k = j;
    }
    return last;
}

QString LogOfKeptItems() {
    QStringList kept;
    for (int i = 1; i <= ItemCount(); ++i)
        if (Kept(i)) kept << Item(i).LogLine;
    return kept.join(kLogCrLf);
}

// Where item i's line starts in the rewritten box (shown characters); the
// end of the box for an item past the last kept one.
int StartOfItem(int item, const std::vector<QString>& shownItems) {
    int start = 0;
    for (int i = 1; i < item && i <= ItemCount(); ++i)
        if (Kept(i)) start += int(shownItems[size_t(i)].size()) + 1;
    return start;
}

// The caret in the rewritten box: after the last line brought back; else on
// the line the edit was in, at the same column, or, that line gone, at the
// start of the next kept line.
int CaretAfterRewrite(const std::vector<ShownLine>& before, int position, int broughtBack,
                      const std::vector<QString>& shownItems) {
    auto length = [&](int item) { return int(shownItems[size_t(item)].size()); };
    if (broughtBack != 0) return StartOfItem(broughtBack, shownItems) + length(broughtBack);
    for (const ShownLine& line : before) {
        if (position > line.start + line.length) continue;
        if (line.item != 0 && Kept(line.item))
            return StartOfItem(line.item, shownItems) + std::clamp(position - line.start, 0, length(line.item));
        for (int i = line.item + 1; i <= ItemCount(); ++i)
            if (Kept(i)) return StartOfItem(i, shownItems);
        break;
    }
    return std::max(0, StartOfItem(ItemCount() + 1, shownItems) - 1);
}

void RewriteLog(const QString& log, int caret) {
    ExportFrmState& s = State();
    QString shown = log;
    s.Text1->SetText(shown.replace(kLogCrLf, "\n"));
    s.Text1->SetCaret(caret);
}

void TakeAllLines() {
    for (int i = 1; i <= ItemCount(); ++i) Item(i).Removed = -1;
}

void Text1Change() {
    ExportFrmState& s = State();
    if (Busy() || !s.Text1) return;
    const platform::TextBox::Change change = s.Text1->LastChange();
    if (change.before == codepage::ToUnicode(s.Text1->Text())) return;  // no character changed
    const QString text = s.Text1->Text().trimmed();
    const std::vector<QString> shownItems = ShownItemLines();
    const std::vector<ShownLine> before = LinesBefore(change.before, shownItems);
    // A box emptied (select all, Delete) is an emptied list: it goes the
    // same way as the last line deleted, so the clear button goes too.
    if (text.isEmpty())
        TakeAllLines();
    else
        TakeDeletedLines(before, change);
    const int broughtBack = BringBackPastedLines(LinesOf(text));
    MainBas().BusyFlag = -1;
    ExportBasState& e = ExportBas();
    e.ExportLog = LogOfKeptItems();
    const int caret = CaretAfterRewrite(before, change.position, broughtBack, shownItems);
    if (e.ExportLog.isEmpty()) {
        EmptyList();
        WipeClearButton();
        s.face.ButnCount = 3;
        RefreshWindow();
    }
    // Only a box that differs is written back: a deleted line leaves the
    // caret where the user put it.
    if (LinesOf(s.Text1->Text()) != LinesOf(e.ExportLog)) RewriteLog(e.ExportLog, caret);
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
