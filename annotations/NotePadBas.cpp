// The notes store: table "NotePad", each pane's notes, the note the editor
// shows, and placing, moving and deleting notes. Every write is one
// transaction made before the panes change, so what a pane shows is stored.
#include "annotations/NotePadBas.h"

#include "annotations/ColorBas.h"
#include "annotations/NoteList.h"
#include "annotations/NoteParts.h"
#include "annotations/NotePadFrm.h"
#include "mainwindow/MainFrm.h"
#include "panes/WindowBas.h"
#include "panes/WindowDraw.h"
#include "platform/CodePage.h"
#include "platform/Dao.h"
#include "startup/MainBas.h"
#include "startup/StepLog.h"
#include "startup/StoreFailure.h"
#include "startup/VersionBas.h"

#include <QDateTime>
#include <functional>

NotePadBasState& NotePadBas() {
    static NotePadBasState state;
    return state;
}

void ResetNotePadBasForTests() { NotePadBas() = NotePadBasState(); }

// The same rule as the colour marks': a note shows only in the layout it was placed in.
int NoteLayoutStatus(const WindowRec& r) { return MarkLayoutStatus(r); }

namespace {

dao::Database* NoteDb() {
    dao::Database* db = MainBas().MainDb.get();
    return db && db->IsOpen() ? db : nullptr;
}

// Runs `write` as one transaction of the main database: true when committed,
// else everything it wrote is rolled back.
bool StoreInOneTransaction(const std::function<void(dao::Database&)>& write) {
    dao::Database* db = NoteDb();
    if (!db) return false;
    try {
        db->BeginTrans();
        write(*db);
        db->CommitTrans();
        return true;
    } catch (const dao::DaoError&) {
        try {
            if (db->InTrans()) db->Rollback();
        } catch (const dao::DaoError&) {
        }
        return false;
    }
}

std::unique_ptr<dao::Recordset> OpenNoteTable(dao::Database& db) {
    auto table = db.OpenRecordset("NotePad", dao::dbOpenTable);
    table->SetIndex("Id");
    return table;
}

QString NoteQuery(const WindowRec& r) {
    const QString q = "\"";
    const VersionBasState& v = VersionBas();
    const QString version = r.Version >= 1 && r.Version < int(v.VersionTable.size()) ? v.VersionTable[r.Version].Id : "";
    return "select * from NotePad where status = " + QString::number(NoteLayoutStatus(r)) + " and nature=" + q +
           r.Nature + q + " and volume=" + QString::number(r.Volume) + " and chapter=" + QString::number(r.Chapter) +
           " and version=" + q + version + q + " order by paraghid, wordid";
}

int FindNoteById(const WindowRec& r, const QString& id) {
    if (id.isEmpty()) return 0;
    for (int i = 1; i <= r.NoteCount && i < int(r.Notes.size()); ++i)
        if (r.Notes[i].Id == id) return i;
    return 0;
}

bool ShownPane(int position) { return position >= 1 && position <= WindowBas().WinCount; }

void RemoveNote(WindowRec& r, int index) {
    r.Notes.erase(r.Notes.begin() + index);
    --r.NoteCount;
    r.CurNote = 0;
}

// The highest identity stored, read as a number (a row whose identity is no
// number is passed over), plus one.
qint64 NextNoteId(dao::Recordset& table) {
    qint64 highest = 0;
    for (table.MoveFirst(); !table.Eof(); table.MoveNext()) {
        bool number = false;
        const qint64 id = table.Fields("id").Text().trimmed().toLongLong(&number);
        if (number && id > highest) highest = id;
    }
    return highest + 1;
}

void AppendNoteRow(dao::Recordset& table, const NoteRec& n) {
    table.AddNew();
    table.Fields("id") = n.Id;
    table.Fields("nature") = n.Nature;
    table.Fields("volume") = n.Volume;
    table.Fields("chapter") = n.Chapter;
    table.Fields("version") = n.VersionId;
    table.Fields("status") = n.Status;
    table.Fields("paraghid") = n.ParaghId;
    table.Fields("wordid") = n.WordId;
    table.Fields("X") = n.X;
    table.Fields("Y") = n.Y;
    table.Fields("content") = n.Content;
    table.Fields("date") = n.Date;
    table.Update();
}

NoteRec NewNoteOf(const WindowRec& r, const notepad::NoteAnchor& a) {
    NoteRec n;
    const VersionBasState& v = VersionBas();
    n.VersionId = r.Version >= 1 && r.Version < int(v.VersionTable.size()) ? v.VersionTable[r.Version].Id : "";
    n.VersionIndex = r.Version;
    n.Nature = r.Nature;
    n.Volume = r.Volume;
    n.Chapter = r.Chapter;
    n.Date = QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm");
    n.Status = NoteLayoutStatus(r);
    n.ParaghId = a.ParaghId;
    n.WordId = a.WordId;
    n.X = a.X;
    n.Y = a.Y;
    return n;
}

enum class AddResult { Stored, Refused, IdsUsedUp };

AddResult StoreNewNote(NoteRec& n) {
    bool usedUp = false;
    const bool stored = StoreInOneTransaction([&](dao::Database& db) {
        auto table = OpenNoteTable(db);
        const qint64 id = NextNoteId(*table);
        if (id > kLastNoteId) {
            usedUp = true;
            throw dao::DaoError(db.Path(), "every note identity is in use");
        }
        n.Id = QString("%1").arg(id, 6, 10, QChar('0'));
        AppendNoteRow(*table, n);
        table->Close();
    });
    if (stored) return AddResult::Stored;
    return usedUp ? AddResult::IdsUsedUp : AddResult::Refused;
}

// A store that finds no row of the note fails like a refused write.
bool StoreIntoNoteRow(const QString& id, const std::function<void(dao::Recordset&)>& set) {
    return StoreInOneTransaction([&](dao::Database& db) {
        auto table = OpenNoteTable(db);
        table->Seek("=", id);
        if (table->NoMatch()) throw dao::DaoError(db.Path(), "note " + id + " is not stored");
        table->Edit();
        set(*table);
        table->Update();
        table->Close();
    });
}

// The editor shows note `id` (or, without identity, note `index` of pane `position`).
bool EditorShows(int position, int index, const QString& id) {
    const NotePadBasState& n = NotePadBas();
    if (!NotePadFrm::IsLoaded()) return false;
    if (!n.NotePadId.isEmpty()) return n.NotePadId == id;
    return n.NotePadPane == position && n.NotePadIndex == index;
}

}  // namespace

namespace notepad {

NoteRec ReadNoteRow(dao::Recordset& row) {
    NoteRec n;
    n.Id = row.Fields("id").Text();
    n.VersionId = row.Fields("version").Text();
    n.VersionIndex = FindVersionIndex(n.VersionId);
    n.Nature = row.Fields("nature").Text();
    n.Volume = int(row.Fields("volume").Long());
    n.Chapter = int(row.Fields("chapter").Long());
    n.Date = row.Fields("date").Text();
    n.Content = row.Fields("content").Text();
    n.Status = int(row.Fields("status").Long());
    n.ParaghId = qint32(row.Fields("paraghid").Long());
    n.WordId = qint32(row.Fields("wordid").Long());
    n.X = int(row.Fields("X").Long());
    n.Y = int(row.Fields("Y").Long());
    return n;
}

}  // namespace notepad

void LoadWindowNotes(int position) {
    LogStep(QString("LoadWindowNotes %1").arg(position));
    WindowRec& r = PaneAt(position);
    r.NoteCount = 0;
    r.CurNote = 0;
    r.Notes.assign(1, NoteRec());
    dao::Database* db = NoteDb();
    if (db) {
        // A table that cannot be read leaves the pane with the notes read so far.
        try {
            auto query = db->CreateQueryDef("", NoteQuery(r));
            auto rows = query->OpenRecordset(dao::dbOpenSnapshot);
            for (; !rows->Eof(); rows->MoveNext()) {
                r.Notes.push_back(notepad::ReadNoteRow(*rows));
                ++r.NoteCount;
            }
            rows->Close();
            query->Close();
        } catch (const dao::DaoError&) {
        }
    }
    r.NoteRects.assign(size_t(r.NoteCount) + 1, platform::RECT{0, 0, -1, 0});
}

bool VersionHasNotes(int version) {
    const VersionBasState& v = VersionBas();
    dao::Database* db = NoteDb();
    if (!db || version < 1 || version >= int(v.VersionTable.size())) return false;
    try {
        auto query =
            db->CreateQueryDef("", "select * from NotePad where version=\"" + v.VersionTable[version].Id + "\" order by date");
        auto rows = query->OpenRecordset(dao::dbOpenSnapshot);
        const bool any = !rows->Eof();
        rows->Close();
        query->Close();
        return any;
    } catch (const dao::DaoError&) {
        return false;
    }
}

// ---- The editor reference ---------------------------------------------------

int EditorNoteIndex() {
    NotePadBasState& n = NotePadBas();
    if (!ShownPane(n.NotePadPane)) return 0;
    const WindowRec& r = PaneAt(n.NotePadPane);
    if (n.NotePadId.isEmpty()) return n.NotePadIndex >= 1 && n.NotePadIndex <= r.NoteCount ? n.NotePadIndex : 0;
    n.NotePadIndex = FindNoteById(r, n.NotePadId);
    return n.NotePadIndex;
}

void SetEditorNote(int position, int index) {
    NotePadBasState& n = NotePadBas();
    n.NotePadPane = position;
    n.NotePadIndex = index;
    n.NotePadId.clear();
    if (!ShownPane(position)) return;
    const WindowRec& r = PaneAt(position);
    if (index >= 1 && index <= r.NoteCount && index < int(r.Notes.size())) n.NotePadId = r.Notes[index].Id;
}

void ClearEditorNote() {
    NotePadBasState& n = NotePadBas();
    n.NotePadPane = 0;
    n.NotePadIndex = 0;
    n.NotePadId.clear();
}

std::optional<QString> StoredNoteText(const QString& id) {
    dao::Database* db = NoteDb();
    if (!db || id.isEmpty()) return std::nullopt;
    try {
        auto table = OpenNoteTable(*db);
        table->Seek("=", id);
        std::optional<QString> text;
        if (!table->NoMatch()) text = table->Fields("content").UnicodeText();
        table->Close();
        return text;
    } catch (const dao::DaoError&) {
        return std::nullopt;
    }
}

bool StoreEditorText() {
    const NotePadBasState& n = NotePadBas();
    if (n.EditorText == n.EditorOpenedText) return true;
    return SaveNoteContent(n.EditorText);
}

bool SaveNoteContent(const QString& text) {
    LogStep("SaveNoteContent " + text);
    const QString content = codepage::ToProgramText(text);
    const NotePadBasState& n = NotePadBas();
    const int index = EditorNoteIndex();
    QString id = n.NotePadId;
    if (id.isEmpty() && index > 0) id = PaneAt(n.NotePadPane).Notes[index].Id;
    if (id.isEmpty()) return index == 0;  // a note never stored: nothing to store into
    // Every pane's copy takes the text, so that opening the note from another
    // pane never shows, and stores back, the text from before.
    for (int k = 1; k <= WindowBas().WinCount; ++k) {
        WindowRec& r = PaneAt(k);
        if (const int i = FindNoteById(r, id)) r.Notes[i].Content = content;
    }
    const bool stored = StoreIntoNoteRow(id, [&](dao::Recordset& row) { row.Fields("content").SetUnicodeText(text); });
    if (!stored) ReportStoreFailure(StoreFault::NoteText);
    return stored;
}

// ---- Placing, moving, deleting ------------------------------------------------

bool AddNote(int position, float x, float y) {
    WindowRec& r = PaneAt(position);
    if (r.Nature == "SEARCH" || r.Nature == "OUTLINE") return false;
    const auto anchor = notepad::AnchorOfPoint(position, x, y);
    if (!anchor) return false;  // no text here to pin a note to
    NoteRec note = NewNoteOf(r, *anchor);
    switch (StoreNewNote(note)) {
        case AddResult::IdsUsedUp: ReportStoreFailure(StoreFault::NoteIdsUsedUp); return false;
        case AddResult::Refused: ReportStoreFailure(StoreFault::NoteAdd); return false;
        case AddResult::Stored: break;
    }
    r.Notes.resize(size_t(r.NoteCount) + 1);
    r.Notes.push_back(note);
    ++r.NoteCount;
    r.CurNote = r.NoteCount;
    r.NoteRects.resize(size_t(r.NoteCount) + 1, platform::RECT{0, 0, -1, 0});
    ListAddedNote(note);
    DrawWindowText(position, true);
    return true;
}

void MoveNote(int position, int note, float x, float y) {
    WindowRec& r = PaneAt(position);
    if (note < 1 || note > r.NoteCount || note >= int(r.Notes.size())) return;
    const auto anchor = notepad::AnchorOfPoint(position, x, y);
    if (anchor) {
        NoteRec& n = r.Notes[note];
        const bool stored = StoreIntoNoteRow(n.Id, [&](dao::Recordset& row) {
            row.Fields("paraghid") = anchor->ParaghId;
            row.Fields("wordid") = anchor->WordId;
            row.Fields("X") = anchor->X;
            row.Fields("Y") = anchor->Y;
        });
        if (stored) {
            n.ParaghId = anchor->ParaghId;
            n.WordId = anchor->WordId;
            n.X = anchor->X;
            n.Y = anchor->Y;
        } else {
            ReportStoreFailure(StoreFault::NoteMove);
        }
    }
    for (int k = 1; k <= WindowBas().WinCount; ++k) {
        if (k == position || PaneAt(k).CurNote <= 0) continue;
        PaneAt(k).CurNote = 0;
        DrawWindowText(k, false);
    }
    r.CurNote = note;
    ListMovedNote(r.Notes[note]);
    DrawWindowText(position, true);
}

bool DeleteNoteById(const QString& id) {
    if (id.isEmpty()) return false;
    // A row already gone is no failure: the note goes from the panes all the same.
    const bool deleted = StoreInOneTransaction([&](dao::Database& db) {
        auto table = OpenNoteTable(db);
        table->Seek("=", id);
        if (!table->NoMatch()) table->Delete();
        table->Close();
    });
    if (!deleted) {
        ReportStoreFailure(StoreFault::NoteDelete);
        return false;
    }
    for (int k = 1; k <= WindowBas().WinCount; ++k) {
        WindowRec& r = PaneAt(k);
        const int i = FindNoteById(r, id);
        if (i == 0) continue;
        if (EditorShows(k, i, id)) {
            // Cleared first: the editor's unload must not store the deleted note's text.
            ClearEditorNote();
            if (MainFrm::IsLoaded()) MainFrm::Show();
            NotePadFrm::Unload();
        }
        RemoveNote(r, i);
        DrawWindowText(k, false);
    }
    EditorNoteIndex();  // the editor's note may have moved down in its pane
    return true;
}

void DeleteCurrentNote(int position) {
    LogStep(QString("DeleteCurrentNote %1").arg(position));
    WindowRec& r = PaneAt(position);
    const int current = r.CurNote;
    if (current < 1 || current > r.NoteCount || current >= int(r.Notes.size())) return;
    const QString id = r.Notes[current].Id;
    if (id.isEmpty()) {
        RemoveNote(r, current);
        DrawWindowText(position, false);
    } else {
        if (!DeleteNoteById(id)) return;
        ForgetListedNote(id);
    }
    if (MainFrm::IsLoaded()) MainFrm::RefreshForm();
}
