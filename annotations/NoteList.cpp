// The notes list behind the navigator: reading, ordering, showing and
// deleting its entries. Entries are matched with the panes' notes by identity.
#include "annotations/NoteList.h"

#include "annotations/NotePadBas.h"
#include "annotations/NoteParts.h"
#include "annotations/PaneVisit.h"
#include "annotations/SelNotePadFrm.h"
#include "mainwindow/MainFrm.h"
#include "panes/WindowDraw.h"
#include "platform/Dao.h"
#include "startup/MainBas.h"
#include "startup/Public.h"

#include <utility>

NoteListState& NoteListBas() {
    static NoteListState state;
    return state;
}

void ResetNoteListForTests() { NoteListBas() = NoteListState(); }

namespace {

bool IsListed(int entry) { return entry >= 1 && entry <= NoteListBas().NoteListCount; }

const NoteRec& Entry(int entry) { return NoteListBas().NoteList[size_t(entry)]; }

// True for a paragraph-layout note (or one of another kind), as a pane's ParaghFlag.
int NoteLayoutFlag(const NoteRec& n) { return n.Status != 1 ? -1 : 0; }

// By version table order, kind (code by code), book and chapter; 0 when equal.
int CompareChapters(const NoteRec& a, const NoteRec& b) {
    if (a.VersionIndex != b.VersionIndex) return a.VersionIndex < b.VersionIndex ? -1 : 1;
    if (a.Nature != b.Nature) return a.Nature < b.Nature ? -1 : 1;
    if (a.Volume != b.Volume) return a.Volume < b.Volume ? -1 : 1;
    if (a.Chapter != b.Chapter) return a.Chapter < b.Chapter ? -1 : 1;
    return 0;
}

bool PositionBefore(const NoteRec& a, const NoteRec& b) {
    if (a.ParaghId != b.ParaghId) return a.ParaghId < b.ParaghId;
    if (a.WordId != b.WordId) return a.WordId < b.WordId;
    if (a.Y != b.Y) return a.Y < b.Y;
    return a.X < b.X;
}

bool ListedBefore(int j, int i) {
    const int chapters = CompareChapters(Entry(j), Entry(i));
    return chapters < 0 || (chapters == 0 && NotePositionBefore(j, i));
}

int EntryOfId(const QString& id) {
    const NoteListState& s = NoteListBas();
    for (int e = 1; e <= s.NoteListCount; ++e)
        if (s.NoteList[size_t(e)].Id == id) return e;
    return 0;
}

void RemoveEntry(int entry) {
    NoteListState& s = NoteListBas();
    s.NoteList.erase(s.NoteList.begin() + entry);
    --s.NoteListCount;
}

void ResetNavigator() {
    if (SelNotePadFrm::IsLoaded()) SelNotePadFrm::ResetNotePad();
}

// The current entry's note becomes its pane's current note and its line is brought into view.
void BringNoteIntoView(int k) {
    WindowRec& r = PaneAt(k);
    r.CurNote = FindNoteInWindow(k, NoteListBas().CurNoteNo);
    if (r.CurNote > 0) BringLineIntoView(k, NoteLineIndex(k, r.CurNote));
}

}  // namespace

void LoadNoteList() {
    NoteListState& s = NoteListBas();
    dao::Database* db = MainBas().MainDb.get();
    if (db && db->IsOpen()) {
        try {
            auto query =
                db->CreateQueryDef("", "select * from notepad  order by version,nature,volume,chapter,paraghid, wordid");
            auto rows = query->OpenRecordset(dao::dbOpenSnapshot);
            s.NoteList.assign(1, NoteRec());
            s.NoteListCount = 0;
            try {
                for (; !rows->Eof(); rows->MoveNext()) {
                    NoteRec n = notepad::ReadNoteRow(*rows);
                    // A version not installed cannot be shown: its notes stay stored, unlisted.
                    if (n.VersionIndex == 0) continue;
                    s.NoteList.push_back(std::move(n));
                    ++s.NoteListCount;
                }
                rows->Close();
                query->Close();
            } catch (const dao::DaoError&) {
            }
        } catch (const dao::DaoError&) {
        }
    }
    if (s.CurNoteNo > s.NoteListCount) s.CurNoteNo = s.NoteListCount;
    SortNoteList();
}

void EraseNoteList() {
    NoteListState& s = NoteListBas();
    s.NoteList.assign(1, NoteRec());
    s.NoteListCount = 0;
}

int SortNoteList() {
    NoteListState& s = NoteListBas();
    const int n = s.NoteListCount;
    int last = n;
    // An exchange sort: equal entries keep the order this loop gives them.
    for (int i = 1; i <= n - 1; ++i) {
        for (int j = i + 1; j <= n; ++j) {
            if (!ListedBefore(j, i)) continue;
            if (last == j) last = i;
            std::swap(s.NoteList[size_t(i)], s.NoteList[size_t(j)]);
        }
    }
    return last;
}

bool NotePositionBefore(int a, int b) { return PositionBefore(Entry(a), Entry(b)); }

void GotoSelectedNote() {
    const NoteListState& s = NoteListBas();
    if (!IsListed(s.CurNoteNo)) return;
    const NoteRec& n = Entry(s.CurNoteNo);
    VisitPlace place;
    place.VersionId = n.VersionId;
    place.VersionIndex = n.VersionIndex;
    place.Nature = n.Nature;
    place.Volume = n.Volume;
    place.Chapter = n.Chapter;
    place.ParaghFlag = NoteLayoutFlag(n);
    place.LayoutBound = true;
    // The pane that already shows the note first, so that a visit never
    // reloads another pane and always ends with the note current.
    ShowPlaceInPane(place, BringNoteIntoView);
}

int FindNoteInWindow(int k, int entry) {
    if (!IsListed(entry) || k < 1 || k > WindowBas().WinCount) return 0;
    const QString& id = Entry(entry).Id;
    const WindowRec& r = PaneAt(k);
    for (int i = 1; i <= r.NoteCount && i < int(r.Notes.size()); ++i)
        if (!id.isEmpty() && r.Notes[size_t(i)].Id == id) return i;
    return 0;
}

int NoteLineIndex(int k, int note) {
    const WindowRec& r = PaneAt(k);
    if (note < 1 || note > r.NoteCount || note >= int(r.Notes.size())) return 1;
    const NoteRec& n = r.Notes[size_t(note)];
    if (n.ParaghId < 1 || n.ParaghId > r.RowCount || n.ParaghId >= qint32(r.Rows.size())) return 1;
    const auto& row = r.Rows[size_t(n.ParaghId)];
    int chars = 0;
    for (qint32 line = row.FirstLine; line >= 1 && line <= row.LastLine && line < qint32(r.Lines.size()); ++line) {
        const auto& l = r.Lines[size_t(line)];
        for (qint32 w = l.FirstWord; w >= 1 && w <= l.LastWord && w < qint32(r.Words.size()); ++w) {
            const int before = chars;
            chars += CharCount(r.Words[size_t(w)].Text);
            if (before < n.WordId && n.WordId <= chars) return line;
        }
    }
    return 1;
}

void DeleteSelectedNote() {
    NoteListState& s = NoteListBas();
    if (!IsListed(s.CurNoteNo)) return;
    // By identity: the row goes even when no pane shows the note, and only this note goes.
    if (!DeleteNoteById(Entry(s.CurNoteNo).Id)) return;
    RemoveEntry(s.CurNoteNo);
    if (s.CurNoteNo > s.NoteListCount) s.CurNoteNo = s.NoteListCount;
    ResetNavigator();
    GotoSelectedNote();
    for (int k = 1; k <= WindowBas().WinCount; ++k) {
        if (const int i = FindNoteInWindow(k, s.CurNoteNo)) {
            PaneAt(k).CurNote = i;
            DrawWindowText(k, false);
            break;
        }
    }
    if (MainFrm::IsLoaded()) MainFrm::RefreshForm();
}

void ListAddedNote(const NoteRec& note) {
    if (!SelNotePadFrm::IsLoaded() || note.VersionIndex == 0) return;
    NoteListState& s = NoteListBas();
    s.NoteList.resize(size_t(s.NoteListCount) + 1);
    s.NoteList.push_back(note);
    ++s.NoteListCount;
    s.CurNoteNo = SortNoteList();
    ResetNavigator();
}

void ListMovedNote(const NoteRec& note) {
    if (!SelNotePadFrm::IsLoaded()) return;
    NoteListState& s = NoteListBas();
    const int entry = EntryOfId(note.Id);
    if (entry == 0) return;
    // The moved entry goes last and is sorted in again, so that its new index is known.
    NoteRec moved = note;
    s.NoteList.erase(s.NoteList.begin() + entry);
    s.NoteList.push_back(std::move(moved));
    s.CurNoteNo = SortNoteList();
    ResetNavigator();
}

void ForgetListedNote(const QString& id) {
    if (!SelNotePadFrm::IsLoaded()) return;
    NoteListState& s = NoteListBas();
    const int entry = EntryOfId(id);
    if (entry == 0) return;
    RemoveEntry(entry);
    // The current note stays current when an earlier entry went.
    if (entry < s.CurNoteNo) --s.CurNoteNo;
    if (s.CurNoteNo > s.NoteListCount) s.CurNoteNo = s.NoteListCount;
    ResetNavigator();
}
