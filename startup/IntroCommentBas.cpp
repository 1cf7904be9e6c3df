// Book introductions and commentary entries as the rows of a pane: one row
// per line, each line styled by its numbered mark line.
#include "startup/IntroCommentBas.h"

#include "panes/ParseBas.h"
#include "panes/WindowBas.h"
#include "platform/Dao.h"
#include "search/FindBas.h"
#include "search/FindHits.h"
#include "startup/BibleBas.h"
#include "startup/Public.h"
#include "startup/VersionBas.h"

#include <algorithm>

namespace {

// Pads with zeros on the left to at least three digits (5 gives "005", 119 stays "119"), the form
// the chapter has inside a comment id.
QString ThreeDigits(int n) { return QString("%1").arg(n, 3, 10, QChar('0')); }

void AddLineRow(WindowRec& r, const QString& rowId, const QString& text) {
    VerseEntry row;
    row.RowId = rowId;
    row.Text = text;
    AppendRow(r, std::move(row));
}

// Each mark line "n)items" styles row base + n; a line without ")" or
// numbered outside the rows made so far is skipped.
void ApplyMarkLines(WindowRec& r, const QString& markLines, qint32 base) {
    for (const QString& line : SplitCrLfLines(markLines)) {
        const qsizetype close = line.indexOf(')');
        if (close < 0) continue;
        const qint64 n = LeadingNumber(line.left(close));
        // n counts from 1 within one entry, and base is the number of rows made before it. With
        // base 4 and three new rows, RowCount is 7: n = 3 styles row 7, while n = 4 would be row 8
        // and is skipped.
        if (n < 1 || base + n > r.RowCount) continue;
        QString marks = line.mid(close + 1);
        ParseTagMark(qint32(base + n), marks);
    }
}

// Ends both loaders once the rows and their marks are in place. A pane without rows is not laid
// out, so its LineCount is set to 0 here.
void FinishLoad(WindowRec& r) {
    if (r.RowCount > 0) {
        r.LabelWidth = 0;
        LayoutWindowText();
    } else {
        r.LineCount = 0;
    }
}

// The pattern must keep the same form as the one in LoadCommentRows: for chapter 3 it ends in
// ":003:*". Otherwise FindCommentChapter could stop at a chapter that then loads no rows.
bool HasCommentary(dao::Database& db, int book, int chapter) {
    // Only numbers go into the query.
    auto query = db.CreateQueryDef("", "select * from comment where id like '" + TwoDigits(book) + ":" +
                                           ThreeDigits(chapter) + ":*'");
    auto rs = query->OpenRecordset(dao::dbOpenSnapshot);
    const bool found = !rs->Eof();
    rs->Close();
    query->Close();
    return found;
}

}  // namespace

QStringList SplitCrLfLines(const QString& text) {
    QStringList lines;
    qsizetype from = 0;
    // "a\r\n\r\nb\r\n" gives "a", "" and "b": a blank line inside the text is kept, and after the
    // last break from equals the size, which ends the loop. Empty text gives no lines.
    while (from < text.size()) {
        const qsizetype cr = text.indexOf('\r', from);
        if (cr < 0) {
            lines << text.mid(from);
            break;
        }
        lines << text.mid(from, cr - from);
        from = cr + 2;
    }
    return lines;
}

void LoadIntroRows() {
    WindowRec& r = PaneAt(WindowBas().CurDrawWin);
    r.RowCount = 0;
    r.Rows.resize(1);
    if (r.TagRs) {
        r.TagRs->Seek("=", TwoDigits(r.Volume));
        if (!r.TagRs->NoMatch()) {
            for (const QString& line : SplitCrLfLines(r.TagRs->Fields("content").Text())) AddLineRow(r, "", line);
            QString marks;
            bool found = false;
            // While a find result is shown, marks kept for this book replace the stored ones. The
            // found flag decides, not the text, so kept marks that are empty still count.
            if (FindBas().FindResultShown == -1) marks = KeptHitMarks(r.Version, r.Volume, QString(), &found);
            if (!found) marks = r.TagRs->Fields("tagmark").Text();
            ApplyMarkLines(r, marks, 0);
        }
    }
    FinishLoad(r);
}

void LoadCommentRows() {
    WindowRec& r = PaneAt(WindowBas().CurDrawWin);
    r.RowCount = 0;
    r.Rows.resize(1);
    dao::Database& db = PaneDatabase(r);
    // The range test comes first because it guards the index into VersionTable.
    const bool tcv = r.Version >= 1 && r.Version <= VersionBas().VersionCount &&
                     VersionBas().VersionTable[r.Version].Id == "tcv";
    // Only numbers go into the query.
    auto query = db.CreateQueryDef("", "select * from comment where id like '" + TwoDigits(r.Volume) + ":" +
                                           ThreeDigits(r.Chapter) + ":*' order by " + (tcv ? "chpver" : "id"));
    auto rs = query->OpenRecordset(dao::dbOpenSnapshot);
    for (; !rs->Eof(); rs->MoveNext()) {
        // Taken before the entry's lines are added, since each entry numbers its mark lines from 1
        // again.
        const qint32 base = r.RowCount;
        const QString chpver = rs->Fields("chpver").Text();
        for (const QString& line : SplitCrLfLines(rs->Fields("content").Text())) AddLineRow(r, chpver, line);
        ApplyMarkLines(r, rs->Fields("tagmark").Text(), base);
    }
    rs->Close();
    query->Close();
    FinishLoad(r);
}

int FindCommentChapter(int position, int chapter, int step) {
    const WindowRec& r = PaneAt(position);
    dao::Database& db = PaneDatabase(r);
    const int book = r.Volume;
    // A book outside 1 to 66 must not index VolChapterSum; it counts as having one chapter.
    const int lastChapter = book >= 1 && book <= 66 ? std::max<int>(1, BibleBas().VolChapterSum[book]) : 1;
    int current = chapter;
    // Each chapter of the book is tried at most once, so a book without
    // commentary (or a chapter outside the book) ends the search too.
    for (int tried = 0; tried <= lastChapter; ++tried) {
        if (HasCommentary(db, book, current)) return current;
        // Wraps at both ends: with 50 chapters, step 1 goes from 50 to 1 and step -1 from 1 to 50.
        // Step 0 leaves current as it is, so the test below returns after one lookup.
        if (step == -1) current = current <= 1 ? lastChapter : current - 1;
        else if (step == 1) current = current >= lastChapter ? 1 : current + 1;
        if (current == chapter) return chapter;
    }
    return chapter;
}
