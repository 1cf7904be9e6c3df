/*
 * Drives the pane layout code against pane 1 in an off-screen drawing context and reads the result
 * back for checks. Building a LayoutPane resets the shared window, parse, text table and main
 * state, then fills in pane 1. A caller sets fonts and adds rows, runs Layout or Relayout, and
 * only then asks for lines, pieces, offsets or faults, since these read what the layout left in
 * the shared record. Two free functions load sign tables and sample verses from the source tree.
 */
#include "tests/panes/LayoutFixture.h"

#include "mainwindow/MainFrm.h"
#include "mainwindow/PaneKindSetup.h"
#include "platform/CodePage.h"
#include "startup/MainBas.h"
#include "startup/Public.h"
#include "startup/TextTables.h"

#include <QDir>
#include <QFile>
#include <cmath>

using namespace platform;

namespace {

QString SourceDir() { return qEnvironmentVariable("LUMORA_SOURCE_DIR"); }

QStringList ToProgram(const QStringList& unicode) {
    QStringList out;
    for (const QString& s : unicode) out << codepage::ToProgramText(s);
    return out;
}

HFONT MakeFont(const QString& face, int height, int weight, bool italic) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfFaceName = face;
    return CreateFontIndirect(lf);
}

}  // namespace

LayoutPane::LayoutPane() {
    ResetWindowBasForTests();
    ResetParseBasForTests();
    ResetTextTablesForTests();
    ResetMainBasForTests();
    RegisterPaneKinds();
    codepage::SetCharsPerHanzi(1);
    dc_ = CreateCompatibleDC();
    bitmap_ = CreateCompatibleBitmap(dc_, 64, 64);
    SelectObject(dc_, bitmap_);
    MemSurface().MemDC = dc_;
    MemSurface().MemDCFont = 0;
    WindowBas().CurDrawWin = 1;
    WindowRec& r = Rec();
    r.Inited = -1;
    r.Nature = "BIBLE";
    r.LinesPerPage = 1000;
    r.LeftMargin = 3;
    SetEdition(1);
}

// FreeFonts reads its handles from pane 1's record, so it runs before the window state is reset.
// MemSurface is cleared before the context it points to is deleted, and the context goes before
// the bitmap because GDI does not delete a bitmap that is still selected.
LayoutPane::~LayoutPane() {
    FreeFonts();
    MemSurface() = MemSurfaceState();
    DeleteDC(dc_);
    DeleteObject(bitmap_);
    ResetWindowBasForTests();
    ResetParseBasForTests();
    ResetTextTablesForTests();
    codepage::SetCharsPerHanzi(1);
}

WindowRec& LayoutPane::Rec() const { return PaneAt(1); }

// The character setting changes first so that both sign tables are converted under it. Rows added
// earlier keep the text they were converted to.
void LayoutPane::SetEdition(int charsPerHanzi) {
    codepage::SetCharsPerHanzi(charsPerHanzi);
    TextTables().HanziSigns = ToProgram(DataSetSigns("hzsign"));
    TextTables().RHanziSigns = ToProgram(DataSetSigns("rhzsign"));
}

void LayoutPane::SetFonts(const QString& face, int size) {
    FreeFonts();
    WindowRec& r = Rec();
    r.FontName = face;
    r.FontSize = size;
    // Below 26 the small face is two thirds of the size, from 26 on three quarters: 24 gives 16
    // and 28 gives 21. Halves round to the even number by default, so 30 gives 22. Arial alone is
    // held to at least 14.
    const int small = int(std::nearbyint(size < 26 ? size * 2.0 / 3.0 : size * 3.0 / 4.0));
    r.FontArial = MakeFont("Arial", std::max(small, 14), 400, false);
    r.FontNormal = MakeFont(face, size, 400, false);
    r.FontItalic = MakeFont(face, size, 400, true);
    r.FontBoldItalic = MakeFont(face, size, 700, true);
    r.FontBold = MakeFont(face, size, 700, false);
    r.FontTitle = MakeFont(face, 16, 400, false);
    r.FontSmall = MakeFont(face, small, 400, false);
    r.CellWidth = Measure(QString::fromUtf8("我"), r.FontNormal);
}

// Zeroing each handle makes a second call harmless, which SetFonts and the destructor both rely
// on.
void LayoutPane::FreeFonts() {
    WindowRec& r = Rec();
    for (HFONT* f : {&r.FontArial, &r.FontNormal, &r.FontItalic, &r.FontBoldItalic, &r.FontBold,
                     &r.FontTitle, &r.FontSmall}) {
        if (*f) DeleteObject(*f);
        *f = 0;
    }
}

int LayoutPane::Measure(const QString& unicode, HFONT face) const {
    const HGDIOBJ previous = SelectObject(dc_, face);
    const int width = GetTextExtentPoint32(dc_, codepage::ToProgramText(unicode)).cx;
    SelectObject(dc_, previous);
    // The measuring font was selected behind the back of MemSurface, which shares this context, so
    // its font record is cleared.
    MemSurface().MemDCFont = 0;
    return width;
}

qint32 LayoutPane::AddRow(const QString& unicode, const QString& label, const QString& rowId,
                          const std::vector<MarkEntry>& marks) {
    WindowRec& r = Rec();
    VerseEntry row;
    row.Text = codepage::ToProgramText(unicode);
    row.Label = label;
    row.RowId = rowId;
    for (const MarkEntry& m : marks) row.Marks.push_back(m);
    row.MarkCount = int(marks.size());
    r.Rows.push_back(row);
    // The count doubles as the row's 1-based index, which holds only while Rows keeps an unused
    // entry in slot 0.
    return ++r.RowCount;
}

void LayoutPane::ClearRows() {
    Rec().Rows.assign(1, VerseEntry());
    Rec().RowCount = 0;
}

void LayoutPane::Layout() {
    WindowBas().CurDrawWin = 1;
    LayoutWindowText();
}

void LayoutPane::Relayout() {
    WindowBas().CurDrawWin = 1;
    RelayoutWindowText();
}

// Gives one string per laid-out line with its pieces joined by a bar, so words 4 to 6 become three
// parts.
QStringList LayoutPane::Lines() const {
    const WindowRec& r = Rec();
    QStringList lines;
    for (qint32 l = 1; l <= r.LineCount; ++l) {
        QStringList pieces;
        for (qint32 w = r.Lines[l].FirstWord; w <= r.Lines[l].LastWord; ++w) {
            pieces << codepage::ToUnicode(r.Words[w].Text);
        }
        lines << pieces.join('|');
    }
    return lines;
}

std::vector<WordEntry> LayoutPane::Pieces(qint32 line) const {
    const WindowRec& r = Rec();
    std::vector<WordEntry> pieces;
    for (qint32 w = r.Lines[line].FirstWord; w <= r.Lines[line].LastWord; ++w) pieces.push_back(r.Words[w]);
    return pieces;
}

// Gives the characters of the row that precede each line, restarting at 0 for every row. A row
// split into lines of 10 and 8 characters yields 0 and 10. The label piece is not counted, as it
// is not part of the row's text.
std::vector<int> LayoutPane::LineOffsets() const {
    const WindowRec& r = Rec();
    std::vector<int> offsets;
    for (qint32 row = 1; row <= r.RowCount; ++row) {
        int chars = 0;
        const qint32 label = r.LabelWidth > 0 ? r.Lines[r.Rows[row].FirstLine].FirstWord : 0;
        for (qint32 l = r.Rows[row].FirstLine; l <= r.Rows[row].LastLine; ++l) {
            offsets.push_back(chars);
            for (qint32 w = r.Lines[l].FirstWord; w <= r.Lines[l].LastWord; ++w) {
                if (w != label) chars += CharCount(r.Words[w].Text);
            }
        }
    }
    return offsets;
}

QStringList LayoutPane::Faults() const {
    const WindowRec& r = Rec();
    QStringList faults;
    qint32 nextLine = 1;
    for (qint32 row = 1; row <= r.RowCount; ++row) {
        const VerseEntry& v = r.Rows[row];
        const QString where = QString("row %1: ").arg(row);
        if (v.FirstLine != nextLine || v.LastLine < v.FirstLine) faults << where + "lines out of order";
        nextLine = v.LastLine + 1;
        const qint32 label = r.LabelWidth > 0 && !v.Text.isEmpty() ? r.Lines[v.FirstLine].FirstWord : 0;
        QString spelt;
        // The LineCount bound keeps a wrong LastLine from reading past the laid-out lines.
        for (qint32 l = v.FirstLine; l <= v.LastLine && l <= r.LineCount; ++l) {
            const LineEntry& line = r.Lines[l];
            for (qint32 w = line.FirstWord; w <= line.LastWord; ++w) {
                const WordEntry& piece = r.Words[w];
                // Pieces on a line must touch: one at X 40 with width 24 puts the next at 64. The
                // label takes part in this test, but is skipped below for spelling and width.
                if (w > line.FirstWord && piece.X != r.Words[w - 1].X + r.Words[w - 1].Width) {
                    faults << where + QString("piece %1 does not follow the one before").arg(w);
                }
                if (w == label) continue;
                spelt += piece.Text;
                const int measured = Measure(codepage::ToUnicode(piece.Text), GetWordFont(1, piece.Tags));
                if (piece.Width != measured) {
                    faults << where + QString("piece %1 \"%2\" is %3 wide, measures %4")
                                          .arg(w).arg(codepage::ToUnicode(piece.Text)).arg(piece.Width).arg(measured);
                }
            }
        }
        if (spelt != v.Text) faults << where + "pieces spell \"" + codepage::ToUnicode(spelt) + "\"";
    }
    if (nextLine != r.LineCount + 1) faults << "lines after the last row";
    return faults;
}

QStringList DataSetSigns(const QString& table) {
    QFile file(QDir(SourceDir()).filePath("tools/databuilder/sources/main/" + table + ".tsv"));
    QStringList signs;
    if (!file.open(QIODevice::ReadOnly)) return signs;
    bool header = true;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        if (line.startsWith('#') || line.trimmed().isEmpty()) continue;
        if (header) {
            header = false;
            continue;
        }
        signs << line.section('\t', 0, 0);
    }
    return signs;
}

// Fields are book, chapter:verse and text. The colon in the prefix keeps chapter 1 from matching
// 11:4, and cutting it off leaves the verse number. An unreadable file gives an empty list.
std::vector<std::pair<QString, QString>> ChineseSampleChapter(int book, int chapter) {
    QFile file(QDir(SourceDir()).filePath("tools/databuilder/sources/bible/cunp_verses.tsv"));
    std::vector<std::pair<QString, QString>> verses;
    if (!file.open(QIODevice::ReadOnly)) return verses;
    const QString prefix = QString("%1:").arg(chapter);
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        const QStringList f = line.split('\t');
        if (f.size() < 3 || f[0] != QString::number(book) || !f[1].startsWith(prefix)) continue;
        verses.emplace_back(f[1].mid(prefix.size()), f[2].trimmed());
    }
    return verses;
}
