// Loading a pane by its kind, reloading the active pane after a font change
// and fitting a pane to a new size.
#include "panes/WindowBas.h"

#include "annotations/ColorBas.h"
#include "annotations/NotePadBas.h"
#include "panes/PaneKinds.h"
#include "panes/ParseBas.h"
#include "panes/TextSelection.h"
#include "panes/WindowDraw.h"
#include "panes/WindowScroll.h"
#include "startup/BibleBas.h"
#include "startup/BibleParagh.h"
#include "startup/IntroCommentBas.h"
#include "startup/MainBas.h"
#include "startup/VersionBas.h"

namespace {

bool ShowsBibleText(const QString& kind) { return PaneKindOf(kind).VerseText; }

bool SelectionIn(int position) { return WindowBas().CurSelection.Win == position; }

void ClearSelectionIn(int position) {
    WindowBasState& s = WindowBas();
    if (SelectionIn(position)) s.CurSelection.Win = s.FirstWin - 1;
}

void CloseTagRs(WindowRec& r) {
    if (r.TagRs) r.TagRs->Close();
    r.TagRs.reset();
    r.TagRsState.clear();
}

// A Chinese text reads at 22 pixels, a Latin one at 18; other heights are the user's.
void FollowLanguageHeight(int position, WindowRec& r) {
    if (MainBas().SelectingFont) return;
    if (r.Chinese && r.FontSize == 18) r.FontSize = 22;
    else if (!r.Chinese && r.FontSize == 22) r.FontSize = 18;
    else return;
    CreateWindowFonts(position);
}

// The kind and the flags that the version's identity decides.
void ApplyVersionRules(WindowRec& r, const VersionRec& v) {
    if (r.Nature == "COMMENT") r.Nature = "BIBLE";
    const QString& id = v.Id;
    if (id == "tcv" || id == "gnt") {
        r.HasIntro = -1;
        r.HasComment = -1;
        return;
    }
    r.HasIntro = r.HasComment = r.CommentFlag = 0;
    if (id == "cunpshen" || id == "cunpgod") {
        if (!ShowsBibleText(r.Nature)) r.Nature = "BIBLE";
    } else if (id == "nrsv" || id == "kjv") {
        r.Nature = "BIBLE";
    } else {
        r.ParaghFlag = 0;  // verse layout only
    }
}

void LoadBibleRows(WindowRec& r, dao::Database& db) {
    CloseTagRs(r);
    r.TagRs = db.OpenRecordset("TagMark", dao::dbOpenTable);
    r.TagRs->SetIndex("PrimaryKey");
    r.TagRsState = "OPEN";
    r.CommentFlag = r.HasComment;
    if (r.CommentFlag) {
        r.CommentRs = db.OpenRecordset("comment", dao::dbOpenTable);
        r.CommentRs->SetIndex("PrimaryKey");
    }
    if (r.ParaghFlag) LoadChapterParagraphs();
    else LoadChapterVerses();
    if (r.CommentRs) r.CommentRs->Close();
    r.CommentRs.reset();
}

void LoadIntro(WindowRec& r, dao::Database& db) {
    CloseTagRs(r);
    r.TagRs = db.OpenRecordset("Intro", dao::dbOpenTable);
    r.TagRs->SetIndex("PrimaryKey");
    r.TagRsState = "OPEN";
    r.HasIntro = 0;
    r.ParaghFlag = -1;
    LoadIntroRows();
}

// A pane whose database cannot be opened shows nothing; its top line stays
// the one it is to come back to, so the settings keep it.
void LeaveEmpty(WindowRec& r) {
    CloseTagRs(r);
    r.HasScroll = 0;
    if (WindowBas().FirstLoad == -1) r.Scroll.Value = r.CurSaveLine;
}

// ---- The reading place across a font change ----------------------------------

struct TopPlace {
    bool kept = false;
    qint32 row = 0;
    qint32 lineInRow = 0;  // 1-based place of the top line within its row
    qint32 chars = 0;      // characters of the row's lines above the top line
};

qint32 CharsOfLines(const WindowRec& r, qint32 from, qint32 to) {
    QString text;
    for (qint32 line = from; line <= to; ++line) {
        for (qint32 w = r.Lines[line].FirstWord; w <= r.Lines[line].LastWord; ++w) text += r.Words[w].Text;
    }
    return qint32(text.size());
}

TopPlace RememberTopPlace(const WindowRec& r) {
    TopPlace place;
    const qint32 top = r.Scroll.Value;
    if (!ShowsBibleText(r.Nature) || top < 2) return place;
    for (qint32 c = 1; c <= r.RowCount; ++c) {
        const VerseEntry& row = r.Rows[c];
        if (row.FirstLine <= top && top <= row.LastLine) {
            place.kept = true;
            place.row = c;
            place.lineInRow = top - row.FirstLine + 1;
            place.chars = place.lineInRow >= 2 ? CharsOfLines(r, row.FirstLine, top - 1) : 0;
            return place;
        }
    }
    return place;
}

void RestoreTopPlace(WindowRec& r, const TopPlace& place) {
    if (!r.HasScroll || !place.kept || place.row > r.RowCount) return;
    const VerseEntry& row = r.Rows[place.row];
    qint32 top = row.FirstLine;
    if (row.FirstLine != row.LastLine && place.lineInRow != 1) {
        // The line that now holds the character that stood first on the page.
        QString text;
        for (qint32 line = row.FirstLine; line <= row.LastLine; ++line) {
            for (qint32 w = r.Lines[line].FirstWord; w <= r.Lines[line].LastWord; ++w) text += r.Words[w].Text;
            top = line;
            if (text.size() > place.chars) break;
        }
    }
    r.Scroll.Value = std::min(top, r.Scroll.Max);
}

}  // namespace

void LoadWindowContent(int position) {
    WindowBasState& s = WindowBas();
    s.CurDrawWin = position;
    FreeWindowContent(position);
    WindowRec& r = PaneAt(position);
    r.WinClosed = 0;
    r.HotTag.clear();
    r.HotSpotCount = 0;
    r.HotSpotIndex = 0;
    r.NeedReload = 0;
    r.Nature = r.Nature.toUpper();
    r.HotComment = 0;
    r.HotCommentId.clear();
    if (const auto& load = PaneKindOf(r.Nature).Load) {
        load(position);
        return;
    }
    if (!s.KeepSelection) ClearSelectionIn(position);
    const VersionBasState& versions = VersionBas();
    if (versions.VersionCount < 1) {
        // No version installed: nothing to show.
        LeaveEmpty(r);
        return;
    }
    if (r.Version < 1 || r.Version > versions.VersionCount) r.Version = 1;
    const VersionRec& v = versions.VersionTable.at(r.Version);
    const int b = RecordIndexAt(position);
    r.Nature = v.Nature[b];
    r.Chinese = v.Chinese;
    FollowLanguageHeight(position, r);
    r.DbPath = BibleDatabasePath(r.Version);
    r.DbIndex = OpenBibleDatabase(r.DbPath);
    r.HasParagh = v.HasParagh;
    r.ParaghFlag = r.HasParagh ? v.ParaghFlag[b] : 0;
    ApplyVersionRules(r, v);
    if (const auto& prepare = PaneKindOf(r.Nature).PrepareRows) prepare(r);
    if (ShowsBibleText(r.Nature)) {
        ReadPositionText(r.Code, r.Volume, r.Chapter, r.Verse);
        BringPositionIntoRange(r);
    }
    LayoutWindowFrame(position);
    dao::Database* db = OpenDb(r.DbIndex);
    if (!db) {
        LeaveEmpty(r);
        return;
    }
    try {
        if (const auto& loadRows = PaneKindOf(r.Nature).LoadRows) loadRows(r, *db);
    } catch (const dao::DaoError&) {
        // A database that opens but cannot be read (a table or field missing)
        // is reported like one that cannot be opened; the pane stays empty.
        ReportUnreadableVersion(r.DbPath);
        if (r.CommentRs) r.CommentRs->Close();
        r.CommentRs.reset();
        FreeWindowContent(position);
        r.NeedReload = 0;
        LeaveEmpty(r);
        return;
    }
    ReadWindowMarkColor(position);
    LoadWindowNotes(position);
}

namespace {

void Reload(int position, bool newFonts) {
    WindowBasState& s = WindowBas();
    WindowRec& r = PaneAt(position);
    const TopPlace place = RememberTopPlace(r);
    if (PaneKindOf(r.Nature).ResultTree) ClearSelectionIn(position);
    s.KeepSelection = -1;
    if (SelectionIn(position)) s.CurSelection.RangeText = SelectionToRange(s.CurSelection);
    UpdatePositionText(position);
    if (newFonts) CreateWindowFonts(position);
    LoadWindowContent(position);
    RestoreTopPlace(r, place);
    if (SelectionIn(position)) UpdateSelectionFromRange();
    DrawWindowText(position, true);
    s.KeepSelection = 0;
}

}  // namespace

void ReloadActiveWindow() { Reload(WindowBas().ActiveWin, true); }

void ReloadWindowContent(int position) { Reload(position, false); }

void RelayoutWindow(int position) {
    WindowBasState& s = WindowBas();
    s.CurDrawWin = position;
    WindowRec& r = PaneAt(position);
    r.HotTag.clear();
    r.HotSpotCount = 0;
    r.HotSpotIndex = 0;
    LayoutWindowFrame(position);
    if (const auto& relayout = PaneKindOf(r.Nature).Relayout) {
        relayout(position);
        return;
    }
    RelayoutWindowText();
    LocateWindowMarkColor(position);
}

PaneKind VerseTextPaneKind() {
    PaneKind kind;
    kind.VerseText = true;
    kind.LoadRows = LoadBibleRows;
    kind.VersePointer = [] { return true; };
    kind.FollowLinked = FollowVersePane;
    return kind;
}

void RegisterTextPaneKinds() {
    RegisterPaneKind("BIBLE", VerseTextPaneKind());
    PaneKind intro;
    intro.WholeBook = true;
    intro.LoadRows = LoadIntro;
    intro.FollowLinked = FollowIntroPane;
    RegisterPaneKind("INTRO", intro);
    // A commentary pane loads as "BIBLE" (ApplyVersionRules): only the
    // following of a linked pane knows the kind.
    PaneKind comment;
    comment.FollowLinked = FollowCommentPane;
    RegisterPaneKind("COMMENT", comment);
}
