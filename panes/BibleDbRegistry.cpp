// The registry of open version databases: one connection per file, shared by
// every pane, the search and the export.
#include "panes/WindowBas.h"

#include "platform/CodePage.h"
#include "platform/MsgBox.h"
#include "startup/MainBas.h"
#include "startup/Passwords.h"
#include "startup/VersionBas.h"

namespace {

const QString kOpen = "OPEN";
const QString kClose = "CLOSE";

std::unique_ptr<dao::Database> OpenVersionFile(const QString& path) {
    return dao::OpenDatabase(path, /*exclusive=*/true, /*readOnly=*/true, BibleDbConnect());
}

void CloseEntry(OpenDbEntry& entry) {
    if (entry.State != kOpen) return;
    if (entry.Db) entry.Db->Close();
    entry.Db.reset();
    entry.State = kClose;
}

// Whether a pane shown or kept at positions 1..4 other than `except` is open on `path`.
bool OpenPaneUses(const QString& path, int except) {
    for (int p = 1; p <= 4; ++p) {
        if (p == except) continue;
        const WindowRec& other = PaneAt(p);
        if (!other.WinClosed && other.DbPath == path) return true;
    }
    return false;
}

}  // namespace

QString BibleDatabasePath(int version) {
    const MainBasState& m = MainBas();
    const VersionRec& v = VersionBas().VersionTable.at(version);
    QString path = m.DataPath;
    if (v.Chinese) {
        if (m.ReleaseVersion == "2.0") path += m.LocaleKind == 1 ? "big5/" : m.LocaleKind == 2 ? "gb/" : "palvo/";
        else path += m.LocaleKind == 2 ? "chinese/" : "general/";
    }
    return path + v.DbName + ".idx";
}

int OpenBibleDatabase(const QString& path) {
    const int index = OpenBibleDatabaseQuietly(path);
    // The pane that asked stays empty and the program goes on with every
    // setting the user has.
    if (index == 0) ReportUnreadableVersion(path);
    return index;
}

int OpenBibleDatabaseQuietly(const QString& path) {
    WindowBasState& s = WindowBas();
    try {
        for (int i = 1; i <= s.OpenDbCount; ++i) {
            OpenDbEntry& entry = s.OpenDbList[i];
            if (entry.Path != path) continue;  // case counts: another spelling is another entry
            if (entry.State != kOpen) {
                entry.Db = OpenVersionFile(path);
                entry.State = kOpen;
                s.UnreadableReported.removeAll(path);
            }
            return i;
        }
        // Opened before the entry is added: a file that cannot be opened leaves
        // no entry behind, so a later request tries again.
        std::unique_ptr<dao::Database> db = OpenVersionFile(path);
        s.UnreadableReported.removeAll(path);
        OpenDbEntry entry;
        entry.State = kOpen;
        entry.Path = path;
        entry.Db = std::move(db);
        s.OpenDbList.resize(s.OpenDbCount + 1);
        s.OpenDbList.push_back(std::move(entry));
        ++s.OpenDbCount;
        return s.OpenDbCount;
    } catch (const dao::DaoError&) {
        return 0;
    }
}

// Linked panes and every chapter step ask for the file again: the reader is
// told once, not at every step.
void ReportUnreadableVersion(const QString& path) {
    WindowBasState& s = WindowBas();
    if (s.UnreadableReported.contains(path)) return;
    s.UnreadableReported << path;
    platform::MsgBox(codepage::ToProgramTextWhole("Open " + path + " error!"), MainBas().WindowTitle);
}

void CloseBibleDatabase(int position) {
    WindowBasState& s = WindowBas();
    const WindowRec& r = PaneAt(position);
    if (OpenPaneUses(r.DbPath, position)) return;
    if (r.DbIndex >= 1 && r.DbIndex <= s.OpenDbCount) CloseEntry(s.OpenDbList[r.DbIndex]);
}

void CloseUnusedBibleDatabase(int index) {
    WindowBasState& s = WindowBas();
    if (index < 1 || index > s.OpenDbCount) return;
    OpenDbEntry& entry = s.OpenDbList[index];
    if (OpenPaneUses(entry.Path, 0)) return;
    CloseEntry(entry);
}

dao::Database* OpenDb(int index) {
    WindowBasState& s = WindowBas();
    if (index < 1 || index > s.OpenDbCount) return nullptr;
    OpenDbEntry& entry = s.OpenDbList[index];
    return entry.State == kOpen ? entry.Db.get() : nullptr;
}

void CloseAllBibleDatabases() {
    WindowBasState& s = WindowBas();
    for (int i = 1; i <= s.OpenDbCount; ++i) CloseEntry(s.OpenDbList[i]);
}
