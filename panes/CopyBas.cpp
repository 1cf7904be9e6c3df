/*
 * Builds plain text from a pane's selection, a whole pane or a kept search result, and delivers it
 * to the clipboard or a new numbered file. The builders only read pane, version and text tables
 * and return a string joined with CR LF; the pane copies then pass theirs to DeliverCopyText, the
 * one place here that touches the clipboard or the disk. Selection copies start from CurSelection
 * in WindowBas, whole-pane copies from a display position, whose kind may replace the text or the
 * entire copy through its hooks.
 */
#include "panes/CopyBas.h"

#include "panes/PaneKinds.h"
#include "panes/TextSelection.h"
#include "panes/WindowBas.h"
#include "platform/CodePage.h"
#include "platform/MsgBox.h"
#include "platform/PrivateFolder.h"
#include "platform/System.h"
#include "platform/TextFile.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"
#include "startup/Public.h"
#include "startup/SystemReasons.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

namespace {

const QString kCrLf = "\r\n";
constexpr int kCopyFileNotMadeText = 237;

// Built anew on each call, so that names and files follow the temporary folder of the moment.
platform::NumberedFileSeries CopyFiles() {
    platform::NumberedFileSeries series;
    series.folder = GetOwnTempFolder();
    series.prefix = "txt";
    return series;
}

// A Win outside FirstWin..WinCount means nothing is selected. Callers test this first, because
// SelectedText passes Win to PaneAt unchecked.
bool HasSelection() {
    const WindowBasState& w = WindowBas();
    return w.CurSelection.Win >= w.FirstWin && w.CurSelection.Win <= w.WinCount;
}

// The words of a line between the upper and lower lines; verse numbers as
// chapter:number in verse layout (copy), left out (plain).
QString WholeLineText(const WindowRec& r, qint32 line, bool plain) {
    QString text;
    const LineEntry& l = r.Lines[line];
    // Words count from 1, so a FirstWord of 0 is raised to 1; a line whose LastWord lies below its
    // FirstWord yields nothing.
    for (qint32 w = std::max<qint32>(1, l.FirstWord); w <= l.LastWord && w <= r.WordCount; ++w) {
        const WordEntry& word = r.Words[w];
        if (word.Tags == "VERSE") {
            if (plain) continue;
            // Outside paragraph layout (ParaghFlag -1) the chapter is put before the number: in
            // chapter 3 the word "16" becomes "3:16 ". In paragraph layout the number is added as
            // it stands.
            if (r.ParaghFlag != -1) {
                text += QString::number(r.Chapter) + ":" + word.Text + " ";
                continue;
            }
        }
        text += word.Text;
    }
    return text;
}

// The selected text; plain: no verse numbers and no line ends.
QString SelectedText(bool plain) {
    const TextSelection& s = WindowBas().CurSelection;
    const WindowRec& r = PaneAt(s.Win);
    const qint32 upper = std::min(s.AnchorLine, s.CurLine);
    const qint32 lower = std::max(s.AnchorLine, s.CurLine);
    // Line numbers that do not fit the pane's present lines give empty text instead of an index
    // outside Lines.
    if (upper < 1 || lower > r.LineCount) return {};
    QString text = s.FirstToX - s.FirstFromX > 0 ? GetLineSelectText(upper, s.FirstFromX, s.FirstToX, kSelectTextMode)
                                                 : QString();
    if (upper == lower) return text;
    for (qint32 line = upper + 1; line <= lower; ++line) {
        QString part;
        if (line == lower) {
            if (s.LastToX - s.LastFromX > 0) part = GetLineSelectText(line, s.LastFromX, s.LastToX, kSelectTextMode);
        } else {
            part = WholeLineText(r, line, plain);
        }
        // An empty part adds no line end either, so blank lines leave no gap in the copy.
        if (part.isEmpty()) continue;
        // Screen lines of one verse are only wrapped, so they are joined directly; a line end is
        // written where the verse changes. Plain text never gets one.
        if (plain || IsSameVerseEntry(s.Win, line, line - 1)) text += part;
        else text += kCrLf + part;
    }
    return text;
}

// Joins the words of a row's screen lines with nothing between, so any spacing has to be in the
// words themselves.
QString WordsOfRow(const WindowRec& r, const VerseEntry& row) {
    QString text;
    for (qint32 line = std::max<qint32>(1, row.FirstLine); line <= row.LastLine && line <= r.LineCount; ++line) {
        const LineEntry& l = r.Lines[line];
        for (qint32 w = std::max<qint32>(1, l.FirstWord); w <= l.LastWord && w <= r.WordCount; ++w) text += r.Words[w].Text;
    }
    return text;
}

// Guards the book name tables: a book number outside the 66 must not be used as an index.
bool BookInRange(int book) { return book >= 1 && book <= 66; }

QString PaneHeading(const WindowRec& r) {
    const BibleBasState& b = BibleBas();
    if (!BookInRange(r.Volume)) return {};
    const int book = r.Volume;
    if (PaneKindOf(r.Nature).WholeBook) return r.Chinese != 0 ? b.VolGbName[book] : b.VolEName[book];
    // Book 19, the Psalms, takes a different closing word after the chapter number than the other
    // books.
    if (r.Chinese != 0)
        return b.VolGbName[book] + " " + UiString(88) + " " + QString::number(r.Chapter) + " " +
               UiString(book == 19 ? 35 : 34);
    return b.VolEName[book] + " Chapter " + QString::number(r.Chapter);
}

QString PaneText(const WindowRec& r) {
    QString text = PaneHeading(r);
    // A kind with CopyItems lists its captions under the heading in place of rows; a chapter item
    // gets a blank line before it.
    if (const auto& copyItems = PaneKindOf(r.Nature).CopyItems) {
        for (const OutlineCopyItem& item : copyItems()) {
            if (item.ChapterItem) text += kCrLf;
            text += kCrLf + item.Caption;
        }
        return text;
    }
    text += kCrLf;
    const bool release1 = MainBas().ReleaseVersion == "1.0";
    // Rows count from 1, with entry 0 unused. The second bound holds the loop inside the vector
    // should RowCount exceed it.
    for (qint32 i = 1; i <= r.RowCount && i < qint32(r.Rows.size()); ++i) {
        const VerseEntry& row = r.Rows[i];
        text += kCrLf;
        if (r.Nature == "BIBLE") {
            // Paragraph layout copies the verse text alone; otherwise label 16 in chapter 3 gives
            // "3:16  " and the text.
            if (r.ParaghFlag == -1) text += row.Text;
            else text += QString::number(r.Chapter) + ":" + row.Label + "  " + row.Text;
        } else if (r.Nature == "INTRO" || !release1) {
            text += WordsOfRow(r, row);
        }
    }
    return text;
}

// ---- The search report ---------------------------------------------------------

struct ScopeWords {
    bool chinese = false;
    QString Name(int chineseText, const QString& english) const { return chinese ? UiString(chineseText) : english; }
};

void AddName(QString& text, const QString& name, const QString& separator) {
    text = text.isEmpty() ? name : text + separator + name;
}

// Describes the searched range in one of three forms: the ticked items when neither end is set, an
// ordered range when both are, and a single place when just one is.
QString ScopeText(const FindReport& f, bool chinese) {
    const BibleBasState& b = BibleBas();
    const ScopeWords w{chinese};
    const QStringList& signs = TextTables().HanziSigns;
    // The first entry of HanziSigns separates Chinese names; the test keeps first() from being
    // called on an empty list.
    const QString separator = chinese ? (signs.isEmpty() ? QString() : signs.first()) : ", ";
    auto simName = [&](int book) { return BookInRange(book) ? (chinese ? b.VolGbSimName[book] : b.VolESimName[book]) : QString(); };
    auto fullName = [&](int book) { return BookInRange(book) ? (chinese ? b.VolGbName[book] : b.VolEName[book]) : QString(); };
    const bool chapterKind = f.TargetKind == "BIBLE" || f.TargetKind == "COMMENT";
    if (f.FromBook == 0 && f.ToBook == 0) {
        if (f.Ticked[1]) return w.Name(43, "whole book");
        QString text;
        if (f.Ticked[2]) {
            text = w.Name(41, "the OLd Testament");
        } else {
            // Item 2 stands for the whole testament, so its parts 4 to 8 are read only when it is
            // not ticked; item 3 does the same for 9 to 13. The caption number is an offset from
            // the item: item 4 is text 76 in Chinese and 100 in English.
            for (int item = 4; item <= 8; ++item)
                if (f.Ticked[item]) AddName(text, UiString(chinese ? 72 + item : 96 + item), separator);
        }
        if (f.Ticked[3]) {
            AddName(text, w.Name(42, "the New Testament"), separator);
        } else {
            for (int item = 9; item <= 13; ++item)
                if (f.Ticked[item]) AddName(text, UiString(chinese ? 72 + item : 96 + item), separator);
        }
        return text;
    }
    if (f.FromBook != 0 && f.ToBook != 0) {
        int firstBook = f.FromBook, firstChapter = f.FromChapter, lastBook = f.ToBook, lastChapter = f.ToChapter;
        // The ends may have been chosen in reverse. Book 40 chapter 5 to book 1 chapter 3 is
        // swapped as pairs into 1:3 to 40:5, each chapter staying with its book; within one book
        // only the chapters change places.
        if (firstBook > lastBook) {
            std::swap(firstBook, lastBook);
            std::swap(firstChapter, lastChapter);
        } else if (firstBook == lastBook && firstChapter > lastChapter) {
            std::swap(firstChapter, lastChapter);
        }
        if (chinese)
            return UiString(74) + simName(firstBook) + QString::number(firstChapter) + "   " + UiString(75) +
                   simName(lastBook) + QString::number(lastChapter);
        return "From " + simName(firstBook) + " Chpapter " + QString::number(firstChapter) + " to " + simName(lastBook) +
               " Chpapter " + QString::number(lastChapter);
    }
    // Exactly one end is set here, so whichever is not 0 names the place.
    const int book = f.ToBook != 0 ? f.ToBook : f.FromBook;
    const int chapter = f.ToBook != 0 ? f.ToChapter : f.FromChapter;
    if (chapterKind) {
        if (chinese || f.ToBook == 0) return simName(book) + QString::number(chapter);
        return simName(book) + " Chapter" + QString::number(chapter);
    }
    if (f.TargetKind == "INTRO") return fullName(book);
    return {};
}

}  // namespace

QString CopyFileName(int number) { return platform::NumberedFileName(CopyFiles(), number); }

QString DeliverCopyText(const QString& text, int mode) {
    if (mode == CopyToClipboard) {
        platform::ClipboardClear();
        platform::ClipboardSetText(text);
        return {};
    }
    if (mode != CopyToNotepad) return {};
    platform::NumberedFileSeries series = CopyFiles();
    QString reason;
    // The folder made now replaces the one CopyFiles filled in. When it is empty no write is
    // tried, and reason still holds what the folder step left there.
    series.folder = MakeOwnTempFolder(&reason);
    const QString path =
        series.folder.isEmpty() ? QString() : platform::WriteNewNumberedTextFile(series, text, nullptr, &reason);
    if (path.isEmpty()) {
        // Said, or the user would take the copy for a click that did nothing.
        // With no temporary folder at all, the folders tried say it.
        const QString own = GetOwnTempFolder();
        const QString folder = own.isEmpty() ? codepage::ToProgramTextWhole(TempFolderTried())
                                             : codepage::ToProgramTextWhole(own) + SaidReasonInBrackets(reason);
        platform::MsgBox(UiString(kCopyFileNotMadeText) + folder, MainBas().WindowTitle);
        return {};
    }
    platform::OpenInTextViewer(path, TellWhenNotOpened(kCopyNotOpenedText, path));
    return path;
}

int CopySelectedText(int mode, bool queryOnly) {
    if (!HasSelection()) return 0;
    const QString text = SelectedText(false);
    // The query builds the same text a copy would deliver, so a selection that covers no text
    // answers 0.
    if (queryOnly) return text.isEmpty() ? 0 : -1;
    DeliverCopyText(text, mode);
    return 0;
}

QString GetSelectedPlainText() {
    if (!HasSelection()) return {};
    WindowBasState& w = WindowBas();
    // Raised just while the text is built and lowered again before returning. SelectedText itself
    // goes by its argument, not by this flag.
    w.PlainCopyFlag = -1;
    const QString text = SelectedText(true);
    w.PlainCopyFlag = 0;
    return text;
}

void CopyWindowText(int position, int mode) {
    if (position < 0 || position > 4) return;
    const WindowRec& r = PaneAt(position);
    // A kind's own Copy hook takes over completely, delivery included; PaneText is reached only
    // without one.
    if (const auto& copy = PaneKindOf(r.Nature).Copy) {
        copy(position, mode);
        return;
    }
    DeliverCopyText(PaneText(r), mode);
}

// Writes version, condition and scope, then the result tree in node order. Node 1 is the
// unnumbered top caption, level 1 nodes are groups and level 2 nodes their items.
QString BuildSearchReport(const FindReport& f) {
    const VersionBasState& v = VersionBas();
    if (f.VersionIndex < 1 || f.VersionIndex > v.VersionCount) return {};
    const VersionRec& version = v.VersionTable[f.VersionIndex];
    const bool chinese = version.Chinese != 0;
    QString text;
    if (chinese)
        text = UiString(156) + version.ShortName + kCrLf + UiString(154) + f.Condition + kCrLf + UiString(155) +
               ScopeText(f, true);
    else
        text = "Version: " + version.ShortName + kCrLf + "Condition: " + f.Condition + kCrLf + "Scopes: " +
               ScopeText(f, false);
    // Entry 0 of Nodes is a placeholder, so fewer than two entries means no results and the
    // heading lines stand alone.
    if (f.Nodes.size() < 2) return text;
    text += kCrLf + f.Nodes[1].Caption;
    int group = 0, item = 0;
    for (size_t n = 2; n < f.Nodes.size(); ++n) {
        const FindReportNode& node = f.Nodes[n];
        if (node.Level == 1) {
            ++group;
            // Item numbers restart in each group: the third item of the second group is written "
            // 2.3)".
            item = 0;
            text += kCrLf + kCrLf + QString::number(group) + ")" + node.Caption;
        } else if (node.Level == 2) {
            ++item;
            text += kCrLf + " " + QString::number(group) + "." + QString::number(item) + ")" + node.Caption;
            // Verses are written only under items that are open (Expanded -1) and not Fixed, so
            // the report follows what the tree has unfolded.
            if (f.TargetKind == "BIBLE" && node.Fixed == 0 && node.Expanded == -1) {
                // For these items FirstChild and LastChild index Verses, not Nodes; both ends are
                // clamped to skip placeholder 0 and stay inside the vector.
                for (int e = std::max(1, node.FirstChild); e <= node.LastChild && e < int(f.Verses.size()); ++e)
                    text += kCrLf + kCrLf + f.Verses[e].Caption + "  " + f.Verses[e].Text;
                text += kCrLf;
            }
        }
    }
    return text;
}
