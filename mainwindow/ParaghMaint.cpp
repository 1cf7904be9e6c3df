#include "mainwindow/ParaghMaint.h"

#include "panes/TextSelection.h"
#include "panes/WindowBas.h"
#include "panes/WindowDraw.h"
#include "platform/Controls.h"
#include "platform/Dao.h"
#include "platform/System.h"
#include "startup/BibleBas.h"
#include "startup/BibleParagh.h"
#include "startup/MainBas.h"
#include "startup/Passwords.h"
#include "startup/Public.h"
#include "startup/StoreFailure.h"
#include "startup/VersionBas.h"

#include <QFont>
#include <QWidget>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace ParaghMaint {

namespace {

struct ParaghMaintState {
    std::array<std::unique_ptr<platform::CommandButton>, 6> buttons;  // 1..5
    QString BackupDbPath;  // the database and table that "zTemp" holds
    QString BackupTable;
};

ParaghMaintState& State() {
    static ParaghMaintState state;
    return state;
}

const QString kBackupTable = "zTemp";

// One item of a paragraph's verse list: a whole verse, or label:S-L.
struct Item {
    QString label;
    bool part = false;
    int start = 0;
    int length = 0;  // 0: to the end of the verse
};

int ItemNumber(const QString& text) {
    int end = 0;
    while (end < text.size() && text[end].isDigit()) ++end;
    return text.left(end).toInt();
}

Item ReadItem(const QString& text) {
    Item item;
    const qsizetype colon = text.indexOf(':');
    if (colon < 0) {
        item.label = text;
        return item;
    }
    item.part = true;
    item.label = text.left(colon);
    const QString rest = text.mid(colon + 1);
    const qsizetype dash = rest.indexOf('-');
    if (dash >= 0) {
        item.start = ItemNumber(rest.left(dash));
        item.length = ItemNumber(rest.mid(dash + 1));
    }
    return item;
}

QString WriteItem(const Item& item) {
    if (!item.part) return item.label;
    return item.label + ":" + QString::number(item.start) + "-" + (item.length > 0 ? QString::number(item.length) : "");
}

QList<Item> ReadList(const QString& paragh) {
    QList<Item> items;
    for (const QString& text : paragh.split(',', Qt::SkipEmptyParts)) items << ReadItem(text);
    return items;
}

QString WriteList(const QList<Item>& items) {
    QStringList texts;
    for (const Item& item : items) texts << WriteItem(item);
    return texts.join(',');
}

// Where the selection lies: the paragraph record and the cut in its list.
struct Place {
    int position = 0;
    QString dbPath;
    QString table;    // "P_" + book table
    QString key;      // "001:002"
    int chapter = 0;
    int number = 0;   // paragraph number in the key
    int row = 0;      // the pane's paragraph row
    int selectedRowOffset = 0;
};

std::optional<Place> SelectedPlace() {
    const WindowBasState& w = WindowBas();
    const int position = w.CurSelection.Win;
    if (position < 1 || position > w.WinCount) return std::nullopt;
    const WindowRec& r = PaneAt(position);
    QString range = SelectionToRange(w.CurSelection);
    range = range.section(',', 0, 0);
    const int row = range.section(':', 0, 0).toInt();
    if (row < 1 || row > r.RowCount || r.Volume < 1 || r.Volume > 66) return std::nullopt;
    const QString rowId = r.Rows[row].RowId;
    if (!rowId.startsWith('P')) return std::nullopt;
    Place p;
    p.position = position;
    p.dbPath = r.DbPath;
    p.table = "P_" + BibleBas().VolTableName[r.Volume];
    p.key = rowId.mid(1);
    p.chapter = p.key.section(':', 0, 0).toInt();
    p.number = p.key.section(':', 1, 1).toInt();
    p.row = row;
    p.selectedRowOffset = range.section(':', 1).section('-', 0, 0).toInt();
    return p;
}

QString KeyOf(int chapter, int number) {
    return QString("%1:%2").arg(chapter, 3, 10, QChar('0')).arg(number, 3, 10, QChar('0'));
}

// ---- The database, writable for the span of one command ----------------------

// Panes that read the file give back their open tables and the registry
// closes it, so that the one writable connection may have it exclusively.
void ReleaseFromRegistry(const QString& path) {
    for (int p = 0; p <= 4; ++p) {
        WindowRec& r = PaneAt(p);
        if (r.DbPath != path) continue;
        r.TagRs.reset();
        r.TagRsState.clear();
        r.CommentRs.reset();
    }
    WindowBasState& w = WindowBas();
    for (int i = 1; i <= w.OpenDbCount; ++i) {
        OpenDbEntry& entry = w.OpenDbList[i];
        if (entry.Path != path || entry.State != "OPEN") continue;
        if (entry.Db) entry.Db->Close();
        entry.Db.reset();
        entry.State = "CLOSE";
    }
}

// Every shown pane on the file loaded again at its top line.
void ReloadPanesOf(const QString& path) {
    const WindowBasState& w = WindowBas();
    for (int k = w.FirstWin; k <= w.WinCount; ++k) {
        WindowRec& r = PaneAt(k);
        if (r.DbPath != path || !r.Inited) continue;
        const qint32 top = r.Scroll.Value;
        LoadWindowContent(k);
        r.Scroll.Value = std::max<qint32>(std::min<qint32>(top, r.Scroll.Max), r.Scroll.Min);
        DrawWindowText(k, true);
    }
}

enum class EditOutcome { Changed, Unchanged, InUse, Failed };

// Runs `work` on the file opened read-write, in one transaction, and lets go
// of the file when it ends: Changed when it changed something and the change
// is stored, Unchanged when it had nothing to do, InUse when another program
// reads the file (it is then not opened at all), Failed when the file could
// not be opened or written (then nothing of the work is stored: the table
// stays as the panes show it).
EditOutcome WithWritableDb(const QString& path, const std::function<bool(dao::Database&)>& work) {
    ReleaseFromRegistry(path);
    EditOutcome outcome = EditOutcome::Failed;
    std::unique_ptr<dao::Database> db;
    try {
        db = dao::OpenDatabase(path, true, false, BibleDbConnect());
        db->BeginTrans();
        const bool changed = work(*db);
        db->CommitTrans();
        outcome = changed ? EditOutcome::Changed : EditOutcome::Unchanged;
    } catch (const dao::FileInUseError&) {
        outcome = EditOutcome::InUse;
    } catch (const dao::DaoError&) {
        try {
            if (db && db->InTrans()) db->Rollback();
        } catch (const dao::DaoError&) {
        }
    }
    try {
        if (db) db->Close();
    } catch (const dao::DaoError&) {
    }
    db.reset();
    ReloadPanesOf(path);
    return outcome;
}

// The rows of a table, each as the texts of `fields`.
using TableRows = QList<QStringList>;

TableRows ReadRows(dao::Database& db, const QString& table, const QStringList& fields) {
    TableRows rows;
    std::unique_ptr<dao::Recordset> source = db.OpenRecordset(table);
    for (; !source->Eof(); source->MoveNext()) {
        QStringList row;
        for (const QString& field : fields) row << source->Fields(field).Text();
        rows << row;
    }
    source->Close();
    return rows;
}

// Replaces every row of `table` by `rows`.
void WriteRows(dao::Database& db, const QString& table, const QStringList& fields, const TableRows& rows) {
    std::unique_ptr<dao::Recordset> target = db.OpenRecordset(table);
    while (!target->Eof()) {
        target->Delete();
        target->MoveNext();
    }
    for (const QStringList& row : rows) {
        target->AddNew();
        for (int i = 0; i < fields.size(); ++i) target->Fields(fields[i]) = row.value(i);
        target->Update();
    }
    target->Close();
}

// Replaces every row of `to` by the rows of `from` (same fields).
void CopyTable(dao::Database& db, const QString& from, const QString& to, const QStringList& fields) {
    WriteRows(db, to, fields, ReadRows(db, from, fields));
}

const QStringList kParaghFields{"chpver", "title", "paragh"};
const QStringList kTitleMarkFields{"tagkey", "content"};
const QString kTitleMarks = "Title_TagMark";
// The headings' marks are keyed by paragraph: an edit that renumbers
// paragraphs moves them too, so "restore" puts them back as well.
const QString kTitleMarksBackup = "zTempTitle";

// The tables as they stand before an edit.
struct Backup {
    TableRows paragraphs;
    TableRows titleMarks;
    bool hasTitleMarks = false;
};

Backup ReadBackup(dao::Database& db, const Place& p) {
    Backup b;
    b.paragraphs = ReadRows(db, p.table, kParaghFields);
    b.hasTitleMarks = db.HasTable(kTitleMarks);
    if (b.hasTitleMarks) b.titleMarks = ReadRows(db, kTitleMarks, kTitleMarkFields);
    return b;
}

// Kept in "zTemp" (and "zTempTitle") only once an edit has changed something:
// a command that had nowhere to go leaves the last edit's backup for restore.
void WriteBackup(dao::Database& db, const Backup& b) {
    if (!db.HasTable(kBackupTable))
        db.CreateTable(kBackupTable, {{"chpver", dao::FieldType::Text}, {"title", dao::FieldType::Memo},
                                      {"paragh", dao::FieldType::Memo}});
    WriteRows(db, kBackupTable, kParaghFields, b.paragraphs);
    if (b.hasTitleMarks) {
        if (!db.HasTable(kTitleMarksBackup))
            db.CreateTable(kTitleMarksBackup, {{"tagkey", dao::FieldType::Text}, {"content", dao::FieldType::Memo}});
        WriteRows(db, kTitleMarksBackup, kTitleMarkFields, b.titleMarks);
    }
}

// The verse text of chapter:label ("" when the verse table lacks it).
QString VerseText(dao::Database& db, int volume, int chapter, const QString& label) {
    std::unique_ptr<dao::Recordset> rs = db.OpenRecordset(BibleBas().VolTableName[volume]);
    rs->SetIndex("PrimaryKey");
    rs->Seek("=", QString::number(chapter) + ":" + label);
    const QString text = rs->NoMatch() ? QString() : rs->Fields("content").Text();
    rs->Close();
    return text;
}

// Where in the list the selection's offset falls: item index and characters
// of that item's text before it. The text of an item follows its label when
// the row shows one (ShowsLabel).
struct Cut {
    int item = 0;
    int offset = 0;
    int itemChars = 0;
};

// Whether the row shows a verse number `label` (a word marked "VERSE").
bool RowShowsLabel(const WindowRec& r, int row, const QString& label) {
    if (row < 1 || row > r.RowCount || size_t(row) >= r.Rows.size()) return false;
    const VerseEntry& v = r.Rows[size_t(row)];
    for (qint32 line = std::max<qint32>(1, v.FirstLine); line <= v.LastLine && line <= r.LineCount; ++line) {
        const LineEntry& l = r.Lines[size_t(line)];
        for (qint32 w = std::max<qint32>(1, l.FirstWord); w <= l.LastWord && w <= r.WordCount; ++w) {
            const WordEntry& word = r.Words[size_t(w)];
            if (word.Text == label && word.Tags.split(',').contains("VERSE")) return true;
        }
    }
    return false;
}

QString VersionIdOf(int version) {
    const VersionBasState& v = VersionBas();
    return version >= 1 && version <= v.VersionCount && size_t(version) < v.VersionTable.size()
               ? v.VersionTable[size_t(version)].Id
               : QString();
}

int LastVerseOf(const QString& label) {
    const qsizetype dash = label.indexOf('-');
    return ItemNumber(dash < 0 ? label : label.mid(dash + 1));
}

// Whether the row shows the item's verse number before its text, as the
// paragraph loader sets it: a whole verse and a part from the verse's start
// show it, a later part does not; in a "cunp" psalm heading the part from
// the start of verse 1 is the heading and shows none, and the chapter's first
// later part of verse 1 shows it (the row tells whether this is that part).
bool ShowsLabel(const WindowRec& r, const Place& p, const Item& item) {
    const bool psalmHeading = LastVerseOf(item.label) == 1 &&
                              IsPsalmHeadingChapter(VersionIdOf(r.Version), r.Volume, r.Chapter);
    if (!item.part) return true;
    if (!psalmHeading) return item.start == 0;
    return item.start > 0 && RowShowsLabel(r, p.row, item.label);
}

Cut FindCut(dao::Database& db, const Place& p, const QList<Item>& items) {
    const WindowRec& r = PaneAt(p.position);
    int pos = 0;
    Cut cut;
    for (int i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        const QString verse = VerseText(db, r.Volume, p.chapter, item.label);
        const int labelChars = ShowsLabel(r, p, item) ? CharCount(item.label) : 0;
        const int textChars = item.part ? CharCount(CharMid(verse, item.start, item.length > 0 ? item.length : -1))
                                        : CharCount(verse);
        cut = {i, 0, textChars};
        if (p.selectedRowOffset < pos + labelChars + textChars) {
            cut.offset = std::max(0, p.selectedRowOffset - pos - labelChars);
            return cut;
        }
        pos += labelChars + textChars;
    }
    cut.offset = cut.itemChars;  // at the very end: after the last item
    return cut;
}

// The list cut in two at the selection: a cut at the start or the end of an
// item moves whole items; inside it the item becomes two pieces that together
// hold exactly its text.
void SplitList(const QList<Item>& items, const Cut& cut, QList<Item>& earlier, QList<Item>& later) {
    earlier = items.mid(0, cut.item);
    later.clear();
    if (items.isEmpty()) return;
    const Item& item = items[cut.item];
    if (cut.offset <= 0) {
        later = items.mid(cut.item);
        return;
    }
    if (cut.offset >= cut.itemChars) {
        earlier << item;
        later = items.mid(cut.item + 1);
        return;
    }
    Item first = item, second = item;
    first.part = second.part = true;
    first.length = cut.offset;
    second.start = item.start + cut.offset;
    second.length = item.length > 0 ? item.length - cut.offset : 0;
    earlier << first;
    later << second << items.mid(cut.item + 1);
}

// The paragraph table opened on its key index and placed on the record.
std::unique_ptr<dao::Recordset> SeekRecord(dao::Database& db, const Place& p) {
    std::unique_ptr<dao::Recordset> rs = db.OpenRecordset(p.table);
    rs->SetIndex("PrimaryKey");
    rs->Seek("=", p.key);
    if (rs->NoMatch()) return nullptr;
    return rs;
}

void AddRecord(dao::Database& db, const Place& p, int number, const QString& paragh) {
    std::unique_ptr<dao::Recordset> rs = db.OpenRecordset(p.table);
    rs->AddNew();
    rs->Fields("chpver") = KeyOf(p.chapter, number);
    rs->Fields("title") = QString();
    rs->Fields("paragh") = paragh;
    rs->Update();
    rs->Close();
}

QString TitleMarkKey(int volume, const QString& key) { return QString("%1:").arg(volume, 2, 10, QChar('0')) + key; }

// Gives a record a new key, its headings' marks with it.
void Renumber(dao::Database& db, const Place& p, const QString& from, const QString& to) {
    std::unique_ptr<dao::Recordset> rs = db.OpenRecordset(p.table);
    rs->SetIndex("PrimaryKey");
    rs->Seek("=", from);
    if (rs->NoMatch()) return;
    rs->Edit();
    rs->Fields("chpver") = to;
    rs->Update();
    rs->Close();
    if (!db.HasTable(kTitleMarks)) return;
    const int volume = PaneAt(p.position).Volume;
    std::unique_ptr<dao::Recordset> marks = db.OpenRecordset(kTitleMarks);
    marks->SetIndex("PrimaryKey");
    marks->Seek("=", TitleMarkKey(volume, from));
    if (marks->NoMatch()) return;
    marks->Edit();
    marks->Fields("tagkey") = TitleMarkKey(volume, to);
    marks->Update();
    marks->Close();
}

// A number for a new paragraph right after the record: its number plus
// `wanted` when that comes before the next paragraph; otherwise the
// paragraphs that follow in the chapter move up to make room (order is
// reading order). 0 when the chapter's numbers would pass 999.
int FreeNumberAfter(dao::Database& db, const Place& p, int wanted) {
    const int number = p.number + wanted;
    std::unique_ptr<dao::Recordset> rs = SeekRecord(db, p);
    if (!rs) return 0;
    QList<int> following;
    for (rs->MoveNext(); !rs->Eof(); rs->MoveNext()) {
        const QString key = rs->Fields("chpver").Text();
        if (key.section(':', 0, 0).toInt() != p.chapter) break;
        following << key.section(':', 1, 1).toInt();
    }
    rs->Close();
    if (following.isEmpty() || number < following.first()) return number <= 999 ? number : 0;
    const int shift = number - following.first() + 1;
    if (following.last() + shift > 999) return 0;
    for (int i = following.size() - 1; i >= 0; --i)
        Renumber(db, p, KeyOf(p.chapter, following[i]), KeyOf(p.chapter, following[i] + shift));
    return number;
}

bool SetParagh(dao::Recordset& rs, const QString& paragh) {
    rs.Edit();
    rs.Fields("paragh") = paragh;
    rs.Update();
    return true;
}

// ---- The commands --------------------------------------------------------------

bool NewParagraph(dao::Database& db, const Place& p) {
    std::unique_ptr<dao::Recordset> rs = SeekRecord(db, p);
    if (!rs) return false;
    const QList<Item> items = ReadList(rs->Fields("paragh").Text());
    QList<Item> earlier, later;
    SplitList(items, FindCut(db, p, items), earlier, later);
    if (earlier.isEmpty() || later.isEmpty()) return false;  // nothing to divide
    const int number = FreeNumberAfter(db, p, 3);
    if (number == 0) return false;
    rs = SeekRecord(db, p);
    SetParagh(*rs, WriteList(earlier));
    rs->Close();
    AddRecord(db, p, number, WriteList(later));
    return true;
}

bool JoinRestToNext(dao::Database& db, const Place& p) {
    std::unique_ptr<dao::Recordset> rs = SeekRecord(db, p);
    if (!rs) return false;
    const QString title = rs->Fields("title").Text();
    const QList<Item> items = ReadList(rs->Fields("paragh").Text());
    QList<Item> earlier, later;
    SplitList(items, FindCut(db, p, items), earlier, later);
    if (later.isEmpty()) return false;
    rs = SeekRecord(db, p);
    rs->MoveNext();
    if (rs->Eof() || rs->Fields("chpver").Text().section(':', 0, 0).toInt() != p.chapter) return false;
    const QString next = rs->Fields("paragh").Text();
    SetParagh(*rs, next.isEmpty() ? WriteList(later) : WriteList(later) + "," + next);
    rs = SeekRecord(db, p);
    if (earlier.isEmpty() && title.isEmpty()) rs->Delete();
    else SetParagh(*rs, WriteList(earlier));
    rs->Close();
    return true;
}

bool JoinStartToPrevious(dao::Database& db, const Place& p) {
    std::unique_ptr<dao::Recordset> rs = SeekRecord(db, p);
    if (!rs) return false;
    const QString title = rs->Fields("title").Text();
    const QList<Item> items = ReadList(rs->Fields("paragh").Text());
    if (items.isEmpty()) return false;
    const Cut cut = FindCut(db, p, items);
    const QList<Item> moved = items.mid(0, cut.item + 1);
    const QList<Item> kept = items.mid(cut.item + 1);
    rs->MovePrevious();
    if (rs->Bof() || rs->Fields("chpver").Text().section(':', 0, 0).toInt() != p.chapter) return false;
    const QString previous = rs->Fields("paragh").Text();
    SetParagh(*rs, previous.isEmpty() ? WriteList(moved) : previous + "," + WriteList(moved));
    rs = SeekRecord(db, p);
    // A heading is text too: its record stays, empty, when nothing else remains.
    if (kept.isEmpty() && title.isEmpty()) rs->Delete();
    else SetParagh(*rs, WriteList(kept));
    rs->Close();
    return true;
}

bool InsertEmptyParagraph(dao::Database& db, const Place& p) {
    if (!SeekRecord(db, p)) return false;
    const int number = FreeNumberAfter(db, p, 1);
    if (number == 0) return false;
    AddRecord(db, p, number, QString());
    return true;
}

bool Restore(dao::Database& db) {
    const ParaghMaintState& s = State();
    if (!db.HasTable(kBackupTable) || !db.HasTable(s.BackupTable)) return false;
    CopyTable(db, kBackupTable, s.BackupTable, kParaghFields);
    if (db.HasTable(kTitleMarks) && db.HasTable(kTitleMarksBackup))
        CopyTable(db, kTitleMarksBackup, kTitleMarks, kTitleMarkFields);
    return true;
}

// The frame of every command: busy, the work, the panes reloaded, restore
// offered after an edit.
void RunEdit(const std::function<bool(dao::Database&, const Place&)>& edit) {
    MainBasState& m = MainBas();
    const std::optional<Place> place = SelectedPlace();
    if (!place) return;
    m.BusyFlag = -1;
    platform::SetHourglass(true);
    const EditOutcome outcome = WithWritableDb(place->dbPath, [&](dao::Database& db) {
        const Backup before = ReadBackup(db, *place);
        if (!edit(db, *place)) return false;
        WriteBackup(db, before);
        return true;
    });
    if (outcome == EditOutcome::Changed) {
        // The backup is the one this edit wrote.
        State().BackupDbPath = place->dbPath;
        State().BackupTable = place->table;
        if (Button(3)) Button(3)->SetEnabled(true);
    }
    if (outcome == EditOutcome::InUse) ReportStoreFailure(StoreFault::ParaghInUse);
    if (outcome == EditOutcome::Failed) ReportStoreFailure(StoreFault::ParaghEdit);
    m.BusyFlag = 0;
    platform::SetHourglass(false);
}

}  // namespace

void CreateButtons(platform::SkinForm* form) {
    ParaghMaintState& s = State();
    const char* captions[6] = {"", "这是新的一段", "与下文合为一段", "恢复", "与上文合为一段", "下段插空行"};
    const std::array<void (*)(), 6> actions = {nullptr, Command1Click, Command2Click, Command3Click, Command4Click,
                                               Command5Click};
    for (int n = 1; n <= 5; ++n) {
        auto button = std::make_unique<platform::CommandButton>(form);
        button->SetCaption(QString::fromUtf8(captions[n]));
        button->SetFont(QFont("Verdana", 12));
        button->onClick = actions[n];
        button->SetEnabled(n != 3);
        button->SetVisible(false);
        s.buttons[n] = std::move(button);
    }
}

void ReleaseButtons() {
    for (auto& button : State().buttons) button.reset();
}

platform::CommandButton* Button(int n) { return n >= 1 && n <= 5 ? State().buttons[n].get() : nullptr; }

bool RestoreEnabled() { return Button(3) && Button(3)->Widget() && Button(3)->Widget()->isEnabled(); }

void Command1Click() { RunEdit(NewParagraph); }
void Command2Click() { RunEdit(JoinRestToNext); }
void Command4Click() { RunEdit(JoinStartToPrevious); }
void Command5Click() { RunEdit(InsertEmptyParagraph); }

void Command3Click() {
    MainBasState& m = MainBas();
    const ParaghMaintState& s = State();
    if (Button(3)) Button(3)->SetEnabled(false);
    if (s.BackupDbPath.isEmpty()) return;
    m.BusyFlag = -1;
    platform::SetHourglass(true);
    const EditOutcome outcome = WithWritableDb(s.BackupDbPath, Restore);
    if (outcome == EditOutcome::InUse || outcome == EditOutcome::Failed) {
        if (Button(3)) Button(3)->SetEnabled(true);  // the backup is still there to restore
        ReportStoreFailure(outcome == EditOutcome::InUse ? StoreFault::ParaghInUse : StoreFault::ParaghEdit);
    }
    m.BusyFlag = 0;
    platform::SetHourglass(false);
}

void ResetForTests() {
    ParaghMaintState& s = State();
    s.BackupDbPath.clear();
    s.BackupTable.clear();
    for (auto& button : s.buttons)
        if (button) button->SetEnabled(&button == &s.buttons[3] ? false : true);
}

}  // namespace ParaghMaint
