/*
 * Keeps the tips' state for the run and answers from memory once the names have been read.
 * LoadTips fills the list and brings the current number into range; until it has run, the list is
 * empty and TipName returns an empty string. The stepping functions touch no state and work purely
 * on the numbers passed in.
 */
#include "mainwindow/TipsBas.h"

#include "mainwindow/TipsFrm.h"
#include "platform/Dao.h"
#include "platform/ProgramHooks.h"
#include "startup/MainBas.h"
#include "startup/SettingsBas.h"

TipsBasState& TipsBas() {
    static TipsBasState state;
    return state;
}

void ResetTipsBasForTests() { TipsBas() = TipsBasState(); }

namespace {

// The names of table "tips" in index order; whatever was read before a
// failure is kept, as a read that skips its failing statement would.
QStringList ReadTipNames() {
    QStringList names;
    dao::Database* db = MainBas().MainDb.get();
    if (!db) return names;
    try {
        auto rs = db->OpenRecordset("tips", dao::dbOpenTable);
        rs->SetIndex("PrimaryKey");
        while (!rs->Eof()) {
            names << rs->Fields("name").Text();
            rs->MoveNext();
        }
        rs->Close();
    } catch (const dao::DaoError&) {
    }
    return names;
}

}  // namespace

void LoadTips() {
    TipsBasState& t = TipsBas();
    if (t.TipsLoaded == -1) return;
    // Set before the read, so a read that fails is not tried again in this run.
    t.TipsLoaded = -1;
    t.CurTipsId = ReadIntSetting("CurTipsId", 1);
    t.TipsFrmLeft = 0;
    t.TipsFrmTop = 0;
    t.TipNames = ReadTipNames();
    t.TipsCount = int(t.TipNames.size());
    if (t.TipsCount > 0 && (t.CurTipsId < 1 || t.CurTipsId > t.TipsCount)) t.CurTipsId = 1;
}

int PreviousTipId(int id, int count) {
    // With a count of 5, id 1 gives 0 and so becomes 5, while id 3 gives 2.
    const int previous = id - 1;
    return previous < 1 ? count : previous;
}

int NextTipId(int id, int count) {
    const int next = id + 1;
    return next > count ? 1 : next;
}

QString TipName(int id) {
    const QStringList& names = TipsBas().TipNames;
    return id >= 1 && id <= names.size() ? names[id - 1] : QString();
}

void ShowTipsAtStart() {
    LoadTips();
    if (TipsBas().TipsCount < 1) return;
    TipsFrm::Show();
    platform::RunStartHook("tips");
}
