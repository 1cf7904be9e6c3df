// The notes store: table "NotePad", each pane's notes, the note the editor
// shows, and placing, moving and deleting notes. Every write is one
// transaction made before the panes change, so what a pane shows is stored.
#include "annotations/NotePadBas.h"

#include "annotations/ColorBas.h"
#include "annotations/KeptNoteFiles.h"
#include "annotations/NoteList.h"
#include "annotations/NoteParts.h"
#include "annotations/NotePadFrm.h"
#include "mainwindow/MainFrm.h"
#include "panes/WindowBas.h"
#include "panes/WindowDraw.h"
#include "platform/CodePage.h"
#include "platform/Dao.h"
#include "platform/MsgBox.h"
#include "startup/MainBas.h"
#include "startup/Public.h"
#include "startup/StepLog.h"
#include "startup/StoreFailure.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <QDateTime>
#include <QRegularExpression>
#include <functional>
#include <optional>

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

// The identifier of the pane's version; empty when it has none.
QString PaneVersionId(const WindowRec& r) {
    const VersionBasState& v = VersionBas();
    return r.Version >= 1 && r.Version < int(v.VersionTable.size()) ? v.VersionTable[r.Version].Id : "";
}

QString NoteQuery(const WindowRec& r) {
    const QString q = "\"";
    const QString version = PaneVersionId(r);
    return "select * from NotePad where status = " + QString::number(NoteLayoutStatus(r)) + " and nature=" + q +
           r.Nature + q + " and volume=" + QString::number(r.Volume) + " and chapter=" + QString::number(r.Chapter) +
           " and version=" + q + version + q + " order by paraghid, wordid";
}

bool ShownPane(int position) { return position >= 1 && position <= WindowBas().WinCount; }

void RemoveNote(WindowRec& r, int index) {
    r.Notes.erase(r.Notes.begin() + index);
    --r.NoteCount;
    r.CurNote = 0;
}

// The highest identity stored, read as a number, plus one. Identities are
// written with six digits, so index "Id" ends with the highest of them: the
// walk goes back from the last row to the first six-digit identity, taking
// the numbers met on the way (identities written otherwise, by outside
// damage; one that is no number is passed over), without reading the table.
qint64 NextNoteId(dao::Recordset& table) {
    static const QRegularExpression sixDigits("^[0-9]{6}$");
    qint64 highest = 0;
    for (table.MoveLast(); !table.Eof() && !table.Bof(); table.MovePrevious()) {
        const QString text = table.Fields("id").Text();
        bool number = false;
        const qint64 id = text.trimmed().toLongLong(&number);
        if (number && id > highest) highest = id;
        if (sixDigits.match(text).hasMatch()) break;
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
    n.VersionId = PaneVersionId(r);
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

// Why a note's row was not found.
struct NoteRowMissing {};
struct NoteRowNotToldApart {};

// Whether only one row has identity `id` (looked up through the index).
bool IdentityIsUnique(dao::Database& db, const QString& id) {
    if (id.contains('"')) return false;  // not to be quoted in a query: the rows are walked instead
    auto query = db.CreateQueryDef("", "select * from NotePad where id=\"" + id + "\"");
    auto rows = query->OpenRecordset(dao::dbOpenSnapshot);
    const bool unique = rows->RecordCount() == 1;
    rows->Close();
    query->Close();
    return unique;
}

// Puts the table (index "Id") on the row of note `n`: the only row of its
// identity, else, when outside damage gave several rows that identity, the
// only one of them at the note's place. Returns whether the identity is
// shared. Throws NoteRowMissing or NoteRowNotToldApart.
bool SeekNoteRow(dao::Database& db, dao::Recordset& table, const NoteRec& n) {
    table.Seek("=", n.Id);
    if (table.NoMatch()) throw NoteRowMissing{};
    if (IdentityIsUnique(db, n.Id)) return false;  // the common case, told by the index alone
    int rows = 0, atPlace = 0, found = 0;
    for (; !table.Eof() && table.Fields("id").Text() == n.Id; table.MoveNext()) {
        ++rows;
        bool same = false;
        try {
            same = SameNote(notepad::ReadNoteRow(table), n);
        } catch (const dao::DaoError&) {
            // A row too damaged to read is no row the user sees.
        }
        if (same) {
            ++atPlace;
            found = rows;
        }
    }
    if (rows == 1) found = 1;
    else if (atPlace != 1) throw NoteRowNotToldApart{};
    table.Seek("=", n.Id);
    for (int step = 1; step < found; ++step) table.MoveNext();
    return rows > 1;
}

// How a write into one note's row went.
enum class RowStore { Stored, Refused, NotToldApart };

// What a write that failed is told as (`refused`: what was not stored).
StoreFault RowFault(RowStore result, StoreFault refused) {
    return result == RowStore::NotToldApart ? StoreFault::NoteNotToldApart : refused;
}

// Tells the user of a write that failed; true when the box said why and
// what to do about it, so that the same write may work later.
bool ReportRowStore(RowStore result, StoreFault refused) {
    return result != RowStore::Stored && ReportStoreFailure(RowFault(result, refused));
}

// Runs `write` (an edit or a deletion) on the row of note `n` in one
// transaction. A row that is gone fails like a refused write, unless
// `goneIsStored`; `shared` tells whether its identity is shared.
RowStore StoreIntoNoteRow(const NoteRec& n, const std::function<void(dao::Recordset&)>& write, bool* shared = nullptr,
                          bool goneIsStored = false) {
    if (n.Id.isEmpty()) return RowStore::Refused;
    bool notToldApart = false, isShared = false;
    const bool stored = StoreInOneTransaction([&](dao::Database& db) {
        auto table = OpenNoteTable(db);
        try {
            isShared = SeekNoteRow(db, *table, n);
        } catch (const NoteRowMissing&) {
            if (goneIsStored) {
                table->Close();
                return;
            }
            throw dao::DaoError(db.Path(), "note " + n.Id + " is not stored");
        } catch (const NoteRowNotToldApart&) {
            notToldApart = true;
            throw dao::DaoError(db.Path(), "rows of note " + n.Id + " cannot be told apart");
        }
        write(*table);
        table->Close();
    });
    if (shared) *shared = isShared;
    if (stored) return RowStore::Stored;
    return notToldApart ? RowStore::NotToldApart : RowStore::Refused;
}

// The editor shows note `i` of pane `position`: by identity, or, when the
// identity is shared, by identity and place (without identity, by index).
bool EditorShows(int position, int i, bool shared) {
    const NotePadBasState& n = NotePadBas();
    if (!NotePadFrm::IsLoaded() || n.NotePadPane <= 0) return false;
    if (n.NotePadId.isEmpty()) return n.NotePadPane == position && n.NotePadIndex == i;
    const NoteRec& note = PaneAt(position).Notes[i];
    if (!shared) return n.NotePadId == note.Id;
    return n.NotePadPane == position ? EditorNoteIndex() == i : SameNote(note, n.NotePadNote);
}

}  // namespace

int FindNoteCopy(const WindowRec& r, const NoteRec& n, bool placeMustMatch) {
    if (n.Id.isEmpty()) return 0;
    int byId = 0, idCount = 0;
    for (int i = 1; i <= r.NoteCount && i < int(r.Notes.size()); ++i) {
        if (r.Notes[i].Id != n.Id) continue;
        if (SameNote(r.Notes[i], n)) return i;
        byId = i;
        ++idCount;
    }
    return !placeMustMatch && idCount == 1 ? byId : 0;
}

bool SameNote(const NoteRec& a, const NoteRec& b) {
    return a.Id == b.Id && a.VersionId == b.VersionId && a.Nature == b.Nature && a.Volume == b.Volume &&
           a.Chapter == b.Chapter && a.Status == b.Status && a.ParaghId == b.ParaghId && a.WordId == b.WordId &&
           a.X == b.X && a.Y == b.Y;
}

namespace notepad {

namespace {

// The fields of a note's row, found once for every row of a read. A query
// may leave out "date" and "content" (a read of places only): they stay empty.
struct NoteFields {
    explicit NoteFields(dao::Recordset& rows)
        : id(rows.Fields("id")), version(rows.Fields("version")), nature(rows.Fields("nature")),
          volume(rows.Fields("volume")), chapter(rows.Fields("chapter")), date(OptionalField(rows, "date")),
          content(OptionalField(rows, "content")), status(rows.Fields("status")), paraghId(rows.Fields("paraghid")),
          wordId(rows.Fields("wordid")), x(rows.Fields("X")), y(rows.Fields("Y")) {}
    static std::optional<dao::FieldRef> OptionalField(dao::Recordset& rows, const char* name) {
        if (!rows.FieldNames().contains(name, Qt::CaseInsensitive)) return std::nullopt;
        return rows.Fields(name);
    }
    NoteRec Read() const {
        NoteRec n;
        ReadInto(n);
        return n;
    }
    // Fills a note made empty (in place, so that a list read in bulk writes
    // each note once).
    void ReadInto(NoteRec& n) const {
        n.Id = id.Text();
        // Rows of one version and kind follow each other: their texts are
        // shared, and the version looked up once.
        n.VersionId = version.Text(lastVersion_);
        if (n.VersionId != lastVersionId_) {
            lastVersionId_ = n.VersionId;
            lastVersionIndex_ = FindVersionIndex(n.VersionId);
        }
        n.VersionIndex = lastVersionIndex_;
        n.Nature = nature.Text(lastNature_);
        n.Volume = int(volume.Long());
        n.Chapter = int(chapter.Long());
        if (date) n.Date = date->Text();
        if (content) n.Content = content->Text();
        n.Status = int(status.Long());
        n.ParaghId = qint32(paraghId.Long());
        n.WordId = qint32(wordId.Long());
        n.X = int(x.Long());
        n.Y = int(y.Long());
    }
    dao::FieldRef id, version, nature, volume, chapter;
    std::optional<dao::FieldRef> date, content;
    dao::FieldRef status, paraghId, wordId, x, y;

private:
    mutable dao::TextCache lastVersion_, lastNature_;
    mutable QString lastVersionId_;
    mutable int lastVersionIndex_ = 0;
};

}  // namespace

NoteRec ReadNoteRow(dao::Recordset& row) { return NoteFields(row).Read(); }

void TellDamagedNotes() {
    NotePadBasState& n = NotePadBas();
    if (n.DamageTold) return;
    n.DamageTold = true;
    ReportStoreFailure(StoreFault::NoteRowsDamaged);
}

// Appends the row's note when it can be read; false when it cannot.
bool TakeReadableRow(const NoteFields& fields, std::vector<NoteRec>& notes,
                     const std::function<bool(const NoteRec&)>& wanted) {
    NoteRec& n = notes.emplace_back();
    try {
        fields.ReadInto(n);
        if (!wanted(n)) notes.pop_back();
        return true;
    } catch (const dao::DaoError&) {
        notes.pop_back();
        return false;
    }
}

std::optional<std::vector<NoteRec>> ReadNotesOneByOne(dao::Database& db,
                                                      const std::function<bool(const NoteRec&)>& wanted) {
    std::vector<NoteRec> notes;
    std::unique_ptr<dao::Recordset> table;
    try {
        table = OpenNoteTable(db);
    } catch (const dao::DaoError&) {
        return std::nullopt;
    }
    try {
        const NoteFields fields(*table);
        for (; !table->Eof(); table->MoveNext())
            if (!TakeReadableRow(fields, notes, wanted)) TellDamagedNotes();
        table->Close();
    } catch (const dao::DaoError&) {
        TellDamagedNotes();  // the index itself is damaged: the notes read so far
    }
    return notes;
}

std::optional<std::vector<NoteRec>> ReadNotes(dao::Database& db, const QString& sql,
                                              const std::function<bool(const NoteRec&)>& wanted,
                                              const std::function<bool(const NoteRec&, const NoteRec&)>& before,
                                              size_t expected) {
    std::vector<NoteRec> notes;
    notes.reserve(expected);
    try {
        auto query = db.CreateQueryDef("", sql);
        auto rows = query->OpenRecordset(dao::dbOpenForwardOnly);
        const NoteFields fields(*rows);
        for (; !rows->Eof(); rows->MoveNext())
            if (!TakeReadableRow(fields, notes, [](const NoteRec&) { return true; })) TellDamagedNotes();
        rows->Close();
        query->Close();
        return notes;
    } catch (const dao::DaoError&) {
    }
    // The query met a page it cannot read: every row that can be read still counts.
    auto oneByOne = ReadNotesOneByOne(db, wanted);
    if (oneByOne && before) std::stable_sort(oneByOne->begin(), oneByOne->end(), before);
    return oneByOne;
}

size_t StoredNoteCount(dao::Database& db) {
    try {
        auto table = db.OpenRecordset("NotePad", dao::dbOpenTable);
        const int count = table->RecordCount();
        table->Close();
        return size_t(std::max(count, 0));
    } catch (const dao::DaoError&) {
        return 0;
    }
}

}  // namespace notepad

void LoadWindowNotes(int position) {
    LogStep(QString("LoadWindowNotes %1").arg(position));
    WindowRec& r = PaneAt(position);
    r.NoteCount = 0;
    r.CurNote = 0;
    r.Notes.assign(1, NoteRec());
    if (dao::Database* db = NoteDb()) {
        const int status = NoteLayoutStatus(r);
        const QString version = PaneVersionId(r);
        auto inPane = [&](const NoteRec& n) {
            return n.Status == status && n.Nature == r.Nature && n.Volume == r.Volume && n.Chapter == r.Chapter &&
                   n.VersionId == version;
        };
        auto before = [](const NoteRec& a, const NoteRec& b) {
            return a.ParaghId != b.ParaghId ? a.ParaghId < b.ParaghId : a.WordId < b.WordId;
        };
        if (auto notes = notepad::ReadNotes(*db, NoteQuery(r), inPane, before)) {
            r.Notes.insert(r.Notes.end(), notes->begin(), notes->end());
            r.NoteCount = int(notes->size());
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
    n.NotePadIndex = FindNoteCopy(r, n.NotePadNote, false);
    return n.NotePadIndex;
}

void SetEditorNote(int position, int index) {
    NotePadBasState& n = NotePadBas();
    n.NotePadPane = position;
    n.NotePadIndex = index;
    n.NotePadId.clear();
    n.NotePadNote = NoteRec();
    if (!ShownPane(position)) return;
    const WindowRec& r = PaneAt(position);
    if (index < 1 || index > r.NoteCount || index >= int(r.Notes.size())) return;
    n.NotePadNote = r.Notes[index];
    n.NotePadId = n.NotePadNote.Id;
}

void ClearEditorNote() {
    NotePadBasState& n = NotePadBas();
    n.NotePadPane = 0;
    n.NotePadIndex = 0;
    n.NotePadId.clear();
    n.NotePadNote = NoteRec();
}

std::optional<QString> StoredNoteText(const NoteRec& note) {
    dao::Database* db = NoteDb();
    if (!db || note.Id.isEmpty()) return std::nullopt;
    try {
        auto table = OpenNoteTable(*db);
        SeekNoteRow(*db, *table, note);
        std::optional<QString> text = table->Fields("content").UnicodeText();
        table->Close();
        return text;
    } catch (const dao::DaoError&) {
        return std::nullopt;
    } catch (const NoteRowMissing&) {
        return std::nullopt;
    } catch (const NoteRowNotToldApart&) {
        return std::nullopt;
    }
}

namespace {

// A note's text the data file refused and the editor does not keep: kept in
// a file (the reason, the file follow), or lost (the reason follows).
constexpr int kNoteKeptInFileText = 460;
constexpr int kNoteLostText = 461;
// The same where no folder took it and the editor keeps it (the reason
// follows in the text, the folders tried after it, one a line).
constexpr int kNoteStaysInEditorText = 462;
// The buttons of its box: the default keeps the text in the editor; the
// other gives it up.
constexpr int kKeepNoteButton = 463;
constexpr int kGiveUpNoteButton = 464;

// Whether the main database's file is gone (removed or moved while open):
// no later try can store into it in this run.
bool DataFileGone() {
    const dao::Database* db = MainBas().MainDb.get();
    return db && db->IsOpen() && db->FileGone();
}

// The cause as the texts above take it: in brackets, "" for none. Program
// text: in Palvo the brackets too are held as their GBK bytes.
QString CauseInBrackets(const QString& cause, bool english) {
    if (cause.isEmpty()) return QString();
    if (english) return " (" + cause + ")";
    return codepage::ToProgramText(QStringLiteral("（")) + cause + codepage::ToProgramText(QStringLiteral("）"));
}

// A text the store refused (for `cause`, "" for none known), no longer kept
// in the editor: kept in `file`, or lost ("": no folder took it). Said on
// one line of standard error with the cause (no advice: the editor's text
// cannot be tried again), which it gives for a box; the exit status tells
// it too.
QString SayKeptOrLost(const QString& file, const QString& cause) {
    QString line = UiString(file.isEmpty() ? kNoteLostText : kNoteKeptInFileText);
    const bool english = line.isEmpty();
    if (english)
        line = file.isEmpty() ? "The note's text was not stored in the data file%1 and could not be kept in any file: it is lost."
                              : "The note's text was not stored in the data file%1; it is kept in the file %2";
    const QString because = CauseInBrackets(cause, english);
    line = file.isEmpty() ? line.arg(because) : line.arg(because, codepage::ToProgramTextWhole(file));
    platform::TellOnStandardError(line, MainBas().WindowTitle);
    MainBas().NoteTextNotStored = true;
    return line;
}

// The box of a refused text (for `cause`) that no folder took, where the
// way out may wait: the editor keeps it; why, what to do and the folders
// tried. Nothing on standard error: nothing is lost.
QString StaysInTheEditorWords(const QString& cause) {
    QString words = UiString(kNoteStaysInEditorText);
    const bool english = words.isEmpty();
    if (english)
        words = "The note's text was not stored in the data file%1, nor could it be kept in a file of its own in any "
                "of the folders below: it stays in the note's editor. Make room in one of them (or make it "
                "writable), then close the editor again; or copy the text out first.";
    words = words.arg(CauseInBrackets(cause, english));
    for (const QString& folder : NoteKeepingFolders()) words += "\n" + codepage::ToProgramTextWhole(folder);
    return words;
}

// Sets the text of every pane's copy of `note` (program text).
void SetNoteCopies(const NoteRec& note, bool shared, const QString& content) {
    for (int k = 1; k <= WindowBas().WinCount; ++k) {
        WindowRec& r = PaneAt(k);
        if (const int i = FindNoteCopy(r, note, shared)) r.Notes[i].Content = content;
    }
}

// The box of a refused text that the editor keeps while the way out waits
// (`words`: a cause the user may mend, or nothing else keeps it): its
// default leaves the text in the editor for a later try (TryAgain); the user
// may give it up there instead (GivenUp), and the panes' copies of the note
// show again the text it was opened with.
TextStore StaysOrGivenUp(const QString& words, const NoteRec& note, bool shared) {
    QString keep = UiString(kKeepNoteButton), giveUp = UiString(kGiveUpNoteButton);
    if (keep.isEmpty()) keep = "Keep";
    if (giveUp.isEmpty()) giveUp = "Give up this note";
    if (!GiveUpAfterStoreFailure(words, keep, giveUp)) return TextStore::TryAgain;
    SetNoteCopies(note, shared, codepage::ToProgramText(NotePadBas().EditorOpenedText));
    return TextStore::GivenUp;
}

// Who asks for the store, and so how a refusal is told.
enum class Asker {
    TheEditor,  // its own close: a box; the text stays where a later try may store it
    AQuit,      // a quit the user asks for: as the editor, but a data file gone is said on standard error
                // alone where a file took the text
    TheEnd,     // an end that cannot wait: no box
};

TextStore StoreNoteText(const QString& text, Asker asker = Asker::TheEditor) {
    LogStep("SaveNoteContent " + text);
    const QString content = codepage::ToProgramText(text);
    NotePadBasState& n = NotePadBas();
    const int index = EditorNoteIndex();
    NoteRec note = n.NotePadNote;
    if (n.NotePadId.isEmpty() && index > 0) note = PaneAt(n.NotePadPane).Notes[index];
    // The editor shows no note: nothing to store into. (A note never stored
    // has no row to take its text: refused below.)
    if (note.Id.isEmpty() && index == 0) return TextStore::Stored;
    bool shared = true;
    const RowStore result =
        StoreIntoNoteRow(note, [&](dao::Recordset& row) {
            row.Edit();
            row.Fields("content").SetUnicodeText(text);
            row.Update();
        }, &shared);
    // Every pane's copy takes the text, so that opening the note from another
    // pane never shows, and stores back, the text from before.
    SetNoteCopies(note, shared, content);
    if (result == RowStore::Stored) return TextStore::Stored;
    // The data file gone, no later try stores the text: the editor keeps it
    // only until the user was told (and could copy it out); an end that
    // cannot wait, and a quit, tell it in no box. A way out that may wait
    // waits where no folder takes the text: the editor keeps it, a box says
    // why (and lets the user give it up).
    const bool gone = DataFileGone();
    if (asker == Asker::TheEnd) {
        SayKeptOrLost(KeepNoteTextInAFile(text, note.Id), RefusedStoreCause());
        return TextStore::Refused;
    }
    if (gone && (asker == Asker::AQuit || n.GoneTold)) {
        const QString cause = RefusedStoreCause();
        const QString file = KeepNoteTextInAFile(text, note.Id);
        if (file.isEmpty()) return StaysOrGivenUp(StaysInTheEditorWords(cause), note, shared);
        const QString line = SayKeptOrLost(file, cause);
        if (asker == Asker::TheEditor) ShowStoreFailure(line);
        return TextStore::Refused;
    }
    const StoreRefusal refusal = SayStoreFailure(RowFault(result, StoreFault::NoteText));
    if (refusal.mendable) {
        // The way out waits until the user has mended the cause; one who
        // cannot (no room to be made) may give the text up in the box.
        if (gone) n.GoneTold = true;
        return StaysOrGivenUp(refusal.words, note, shared);
    }
    // No try in this run can store it (the file only read, rows not to be
    // told apart, a reason the box cannot say what to do about): kept in a
    // file now, which the one box names after the refusal; where no folder
    // takes it, the editor keeps it and the box says so (unless the user
    // gives it up there).
    const QString file = KeepNoteTextInAFile(text, note.Id);
    if (file.isEmpty()) return StaysOrGivenUp(refusal.words + "\n" + StaysInTheEditorWords(refusal.cause), note, shared);
    ShowStoreFailure(refusal.words + "\n" + SayKeptOrLost(file, refusal.cause));
    return TextStore::Refused;
}

TextStore StoreChangedEditorText(Asker asker) {
    const NotePadBasState& n = NotePadBas();
    if (n.EditorText == n.EditorOpenedText) return TextStore::Stored;
    return StoreNoteText(n.EditorText, asker);
}

}  // namespace

TextStore StoreEditorText() { return StoreChangedEditorText(Asker::TheEditor); }

TextStore StoreEditorTextAtQuit() { return StoreChangedEditorText(Asker::AQuit); }

TextStore StoreEditorTextAtEnd() { return StoreChangedEditorText(Asker::TheEnd); }

bool SaveNoteContent(const QString& text) { return StoreNoteText(text) == TextStore::Stored; }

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
    const NoteRec before = r.Notes[note];
    const auto anchor = notepad::AnchorOfPoint(position, x, y);
    // A click on the icon re-anchors it where it stands: the anchor it has
    // already asks nothing of the data file (which may take no change).
    const bool moved = anchor && (anchor->ParaghId != before.ParaghId || anchor->WordId != before.WordId ||
                                  anchor->X != before.X || anchor->Y != before.Y);
    if (moved) {
        const RowStore result = StoreIntoNoteRow(before, [&](dao::Recordset& row) {
            row.Edit();
            row.Fields("paraghid") = anchor->ParaghId;
            row.Fields("wordid") = anchor->WordId;
            row.Fields("X") = anchor->X;
            row.Fields("Y") = anchor->Y;
            row.Update();
        });
        if (result == RowStore::Stored) {
            NoteRec& n = r.Notes[note];
            n.ParaghId = anchor->ParaghId;
            n.WordId = anchor->WordId;
            n.X = anchor->X;
            n.Y = anchor->Y;
            // The editor follows its note to the new place.
            NotePadBasState& editor = NotePadBas();
            if (!editor.NotePadId.isEmpty() && SameNote(editor.NotePadNote, before)) editor.NotePadNote = n;
        }
        ReportRowStore(result, StoreFault::NoteMove);
    }
    for (int k = 1; k <= WindowBas().WinCount; ++k) {
        if (k == position || PaneAt(k).CurNote <= 0) continue;
        PaneAt(k).CurNote = 0;
        DrawWindowText(k, false);
    }
    r.CurNote = note;
    ListMovedNote(before, r.Notes[note]);
    DrawWindowText(position, true);
}

bool DeleteNote(const NoteRec& note) {
    if (note.Id.isEmpty()) return false;
    // A row already gone is no failure: the note goes from the panes all the same.
    bool shared = false;
    const RowStore result =
        StoreIntoNoteRow(note, [](dao::Recordset& row) { row.Delete(); }, &shared, true);
    if (result != RowStore::Stored) {
        ReportRowStore(result, StoreFault::NoteDelete);
        return false;
    }
    for (int k = 1; k <= WindowBas().WinCount; ++k) {
        WindowRec& r = PaneAt(k);
        const int i = FindNoteCopy(r, note, shared);
        if (i == 0) continue;
        if (EditorShows(k, i, shared)) {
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
    const NoteRec note = r.Notes[current];
    if (note.Id.isEmpty()) {
        RemoveNote(r, current);
        DrawWindowText(position, false);
    } else {
        if (!DeleteNote(note)) return;
        ForgetListedNote(note);
    }
    if (MainFrm::IsLoaded()) MainFrm::RefreshForm();
}
