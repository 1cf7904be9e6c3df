#include "annotations/BookMarkBas.h"

#include "annotations/BookMarkContent.h"
#include "mainwindow/MainFrm.h"
#include "platform/Dao.h"
#include "search/FindBas.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"
#include "startup/SettingsBas.h"
#include "startup/StepLog.h"
#include "startup/StoreFailure.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

BookMarkState& BookMarkBas() {
    static BookMarkState state;
    return state;
}

void ResetBookMarkBasForTests() { BookMarkBas() = BookMarkState(); }

namespace {

constexpr int kVersion2NameText = 47;
constexpr int kTitleX = 5;

// ---- The list ---------------------------------------------------------------------

int AppendWord(const QString& text, int x) {
    BookMarkState& s = BookMarkBas();
    WordEntry word;
    word.X = x;
    word.Text = text;
    s.Words.resize(size_t(++s.WordCount));
    s.Words.push_back(word);
    return s.WordCount;
}

void AppendLine(int rec) {
    BookMarkState& s = BookMarkBas();
    LineEntry line;
    line.FirstWord = AppendWord(s.Recs[size_t(rec)].BkMkTitle, kTitleX);
    line.LastWord = AppendWord(s.Recs[size_t(rec)].BkMkDate, s.BkMkDateX);
    line.Node = rec;
    s.Lines.resize(size_t(++s.LineCount));
    s.Lines.push_back(line);
}

int AppendRec(const BookMarkRec& rec) {
    BookMarkState& s = BookMarkBas();
    s.Recs.resize(size_t(++s.RecCount));
    s.Recs.push_back(rec);
    return s.RecCount;
}

void DropLastRec() {
    BookMarkState& s = BookMarkBas();
    s.Recs.resize(size_t(--s.RecCount) + 1);
}

void RemoveLine(int line) {
    BookMarkState& s = BookMarkBas();
    s.Lines.erase(s.Lines.begin() + line);
    --s.LineCount;
}

void SetPageScroll() {
    BookMarkState& s = BookMarkBas();
    s.Scroll.Min = 1;
    s.Scroll.Step = 1;
    s.Scroll.Page = s.LinesPerPage;
}

// ---- The table ----------------------------------------------------------------------

dao::Database* MainDb() { return MainBas().MainDb.get(); }

std::unique_ptr<dao::Recordset> OpenBookMarkTable(dao::Database& db) {
    auto rs = db.OpenRecordset("BookMark", dao::dbOpenTable);
    rs->SetIndex("PrimaryKey");
    return rs;
}

// The bookmark on the current row; nothing when a field holds no value or
// the content cannot be read.
std::optional<BookMarkRec> ReadRow(dao::Recordset& rs) {
    try {
        for (const char* field : {"id", "title", "date", "content"})
            if (rs.Fields(field).IsNull()) return std::nullopt;
        const auto view = ParseBookMarkContent(rs.Fields("content").Text());
        if (!view) return std::nullopt;
        BookMarkRec rec;
        rec.BkMkTitle = rs.Fields("title").Text();
        rec.BkMkDate = rs.Fields("date").Text();
        rec.BkMkId = qint32(rs.Fields("id").Long());
        rec.View = *view;
        return rec;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Lists every readable row; a failure of the table itself ends the read with
// the rows listed so far. One damaged row is left out rather than ending the
// read: an empty list would hide every sound bookmark for the whole run. The
// rows left out stay stored as they are, and the user is told once (the table
// is read once a run), after the read, as for damaged marks and notes.
void ReadRows() {
    dao::Database* db = MainDb();
    if (!db) return;
    std::unique_ptr<dao::Recordset> rs;
    try {
        rs = OpenBookMarkTable(*db);
    } catch (const std::exception&) {
        return;  // no table: no bookmarks yet, nothing damaged
    }
    bool damaged = false;
    try {
        for (; !rs->Eof(); rs->MoveNext()) {
            if (const auto rec = ReadRow(*rs))
                AppendLine(AppendRec(*rec));
            else
                damaged = true;
        }
        rs->Close();
    } catch (const std::exception&) {
        damaged = true;
    }
    rs.reset();
    if (damaged) ReportStoreFailure(StoreFault::BookMarkRowsDamaged);
}

// True when the row is gone: deleted now or not there any more.
bool DeleteRow(qint32 id) {
    dao::Database* db = MainDb();
    if (!db) return false;
    try {
        auto rs = OpenBookMarkTable(*db);
        rs->Seek("=", id);
        if (!rs->NoMatch()) rs->Delete();
        rs->Close();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// ---- The view ---------------------------------------------------------------------------

bool IsBibleTextKind(const QString& kind) { return kind == "BIBLE" || kind == "PINYIN" || kind == "ZHUYIN"; }

// The view as shown. The results pane cannot be restored once the results
// are gone: it is kept with the kind it had before the search took it over,
// so that the panes read beside the results (a verse opened from them
// among them) are what the bookmark holds.
UndoSnapshot ViewToKeep() {
    const FindBasState& f = FindBas();
    UndoSnapshot view = CaptureView();
    if (f.FindResultShown != -1) return view;
    for (WinSnapshot& w : view.Wins)
        if (w.Nature == "SEARCH") w.Nature = f.FindSavedKind.isEmpty() ? QString("BIBLE") : f.FindSavedKind;
    return view;
}

// The results pane gives way as every road out of the results does, without
// restoring the view from before the search: the bookmark's view replaces it.
// Left shown, the results would keep every later undo step from being
// recorded, and the next way out of them would write the saved kind into
// whatever pane 3 of the bookmarked view shows.
void LeaveSearchResults() { MainFrm::LeaveFindResults(true); }

const WinSnapshot& ActivePane(const UndoSnapshot& view) {
    static const WinSnapshot none;
    const int active = view.ActiveWin >= 1 && view.ActiveWin <= 4 ? view.ActiveWin : 1;
    const int slot = view.WinSlot[size_t(active)];
    if (slot < 0 || slot > 4) return none;
    const int record = view.WinRecIdx[size_t(slot)];
    return record >= 0 && record <= 4 ? view.Wins[size_t(record)] : none;
}

QChar FirstSeparator(const QString& format, QChar fallback) {
    for (const QChar c : format)
        if (!c.isLetter() && c != ' ') return c;
    return fallback;
}

}  // namespace

// ---- Public procedures --------------------------------------------------------------------

void ReadBookMark() {
    BookMarkState& s = BookMarkBas();
    if (s.BkMkLoaded == -1) return;
    s.BkMkLoaded = -1;
    s.RecCount = s.LineCount = s.WordCount = 0;
    s.Recs.assign(1, BookMarkRec());
    s.Lines.assign(1, LineEntry());
    s.Words.assign(1, WordEntry());
    ReadRows();
    s.SelLine = s.LineCount > 0 ? 1 : 0;
    s.Scroll.Value = 1;
    SetPageScroll();
    ApplyBookMarkVisibility();
}

bool AddBookMark() {
    BookMarkState& s = BookMarkBas();
    BookMarkRec rec;
    rec.View = ViewToKeep();
    rec.BkMkTitle = ComposeBookMarkTitle(rec.View);
    rec.BkMkDate = BookMarkTimeStamp(QDateTime::currentDateTime());
    const int index = AppendRec(rec);
    if (!WriteBookMark(index)) {
        DropLastRec();
        return false;
    }
    AppendLine(index);
    s.SelLine = s.LineCount;
    SetPageScroll();
    ApplyBookMarkVisibility();
    return true;
}

bool WriteBookMark(int index) {
    BookMarkState& s = BookMarkBas();
    dao::Database* db = MainDb();
    if (!db || index < 1 || index > s.RecCount) return false;
    BookMarkRec& rec = s.Recs[size_t(index)];
    std::unique_ptr<dao::Recordset> rs;
    try {
        rs = OpenBookMarkTable(*db);
        rs->AddNew();
        rs->Fields("title") = rec.BkMkTitle;
        rs->Fields("date") = rec.BkMkDate;
        rs->Fields("content") = WriteBookMarkContent(rec.View);
        const qint64 id = rs->Fields("id").Long();
        rs->Update();
        rs->Close();
        rec.BkMkId = qint32(id);
        return true;
    } catch (const std::exception&) {
        if (rs) {
            try {
                rs->CancelUpdate();
            } catch (const std::exception&) {
            }
        }
        return false;
    }
}

bool DeleteBookMark() {
    BookMarkState& s = BookMarkBas();
    if (s.SelLine < 1 || s.SelLine > s.LineCount) return false;
    if (!DeleteRow(s.Recs[size_t(s.Lines[size_t(s.SelLine)].Node)].BkMkId)) return false;
    RemoveLine(s.SelLine);
    if (s.SelLine > s.LineCount) s.SelLine = s.LineCount;
    ApplyBookMarkVisibility();
    return true;
}

void GotoBookMark() {
    const BookMarkState& s = BookMarkBas();
    if (s.SelLine < 1 || s.SelLine > s.LineCount) return;
    const UndoSnapshot view = SoundBookMarkView(s.Recs[size_t(s.Lines[size_t(s.SelLine)].Node)].View);
    PushUndo();
    LeaveSearchResults();
    UndoBas().CurSnapshot = view;
    MainFrm::SwitchFromUndoRedo();
}

void FreeBookMark() {
    LogStep("FreeBookMark");
    BookMarkState& s = BookMarkBas();
    s.HotSpots.assign(1, HotSpot());
    s.HotSpotLines.assign(1, 0);
    s.Recs.assign(1, BookMarkRec());
    s.Words.assign(1, WordEntry());
    s.Lines.assign(1, LineEntry());
    // The counts follow the arrays, so that nothing reads past them.
    s.HotSpotCount = 0;
    s.RecCount = s.WordCount = s.LineCount = 0;
    s.SelLine = s.HoverLine = 0;
}

void ApplyBookMarkVisibility() {
    BookMarkState& s = BookMarkBas();
    const int n = s.LineCount;
    const int page = std::max<qint32>(s.LinesPerPage, 1);
    int& v = s.Scroll.Value;
    if (n <= page) {
        v = 1;
        s.HasScroll = 0;
        return;
    }
    if (s.SelLine > v + page - 1 || s.SelLine < v) v = std::max(s.SelLine - page + 1, 1);
    if (v + page - 1 > n) v = n - page + 1;
    s.HasScroll = -1;
    s.Scroll.Max = n - page + 1;
}

QString ComposeBookMarkTitle(const UndoSnapshot& view) {
    const WinSnapshot& p = ActivePane(view);
    const VersionBasState& versions = VersionBas();
    const bool known = p.Version >= 1 && p.Version <= versions.VersionCount;
    QString name;
    QString kindName;
    if (p.Version == 2) name = UiString(kVersion2NameText);
    else if (known) name = versions.VersionTable[size_t(p.Version)].ShortName;
    if (known) {
        const VersionRec& v = versions.VersionTable[size_t(p.Version)];
        const int kind = GetNatureIndex(p.Nature, p.Version);
        if (kind >= 1 && kind <= v.NatureCount) kindName = v.Natures[size_t(kind)].Name;
    }
    const QString book = p.Volume >= 1 && p.Volume <= 66 ? BibleBas().VolGbSimName[size_t(p.Volume)] : QString();
    QString title = name + "," + kindName + "," + book;
    if (IsBibleTextKind(p.Nature)) title += QString("%1:%2").arg(p.Chapter).arg(p.Verse);
    else if (p.Nature == "COMMENT") title += QString::number(p.Chapter);
    return title;
}

QString BookMarkTimeStamp(const QDateTime& when) {
    const QLocale locale = QLocale::system();
    const QChar date = FirstSeparator(locale.dateFormat(QLocale::ShortFormat), '/');
    const QChar time = FirstSeparator(locale.timeFormat(QLocale::ShortFormat), ':');
    // Quoted: a separator may be a letter-free character the pattern would read.
    const QString pattern = QString("dd'%1'MM'%1'yyyy hh'%2'mm").arg(date).arg(time);
    return QLocale::c().toString(when, pattern);
}

UndoSnapshot SoundBookMarkView(const UndoSnapshot& view) {
    UndoSnapshot sound = view;
    const int versions = VersionBas().VersionCount;
    const auto& chapters = BibleBas().VolChapterSum;
    if (!(sound.WinRate1 > 0.0 && sound.WinRate1 < 1.0)) sound.WinRate1 = 0.5;
    if (!(sound.WinRate2 > 0.0 && sound.WinRate2 < 1.0)) sound.WinRate2 = 0.5;
    if (sound.ActiveWin < 1 || sound.ActiveWin > sound.WinCount) sound.ActiveWin = 1;
    for (int k = 1; k <= sound.WinCount && k <= 4; ++k) {
        WinSnapshot& w = sound.Wins[size_t(sound.WinRecIdx[size_t(sound.WinSlot[size_t(k)])])];
        bool moved = false;
        if (w.Version < 1 || w.Version > versions) {
            w.Version = 1;
            moved = true;
        }
        if (w.Nature == "SEARCH") w.Nature = "BIBLE";
        w.Nature = GetValidNature(w.Nature, w.Version);
        if (w.Volume < 1 || w.Volume > 66) {
            w.Volume = 1;
            moved = true;
        }
        const int lastChapter = chapters[size_t(w.Volume)] > 0 ? chapters[size_t(w.Volume)] : 150;
        if (w.Chapter < 1 || w.Chapter > lastChapter) {
            w.Chapter = 1;
            moved = true;
        }
        if (w.Verse < 1) {
            w.Verse = 1;
            moved = true;
        }
        // A height the font dialog cannot give blanks the pane or shrinks its text to dots.
        if (!IsPaneFontSize(w.FontSize)) w.FontSize = kDefaultPaneFontSize;
        if (moved) {
            w.Code = QString("%1:%2:%3").arg(w.Volume).arg(w.Chapter).arg(w.Verse);
            w.TopPosition.clear();  // its rows belong to another text
        }
    }
    return sound;
}
