// Fuzz target: the line layout of one row. The input makes a pane (width,
// margin, face, language, edition, verse label, row kind) and one row (text
// and marks); the row is laid out and must give a sound layout:
//  - the pieces spell the row text, every character once and in order;
//  - the lines divide the pieces among them (no piece on two lines, none
//    left out), and the pieces of a line follow each other without gaps;
//  - layout ends, with no more lines than the row has characters (+ label line).
// A violation aborts with the reason.
//
// Input: [width lo][width hi][flags][margin][size][mark count] then per mark
// [start][length][code] (signed bytes for start and length), then the text in
// UTF-8. flags: 1 Chinese pane, 2 Palvo edition, 4 verse label, 8 title row,
// 16/32 face (monospace, Verdana, MingLiU, Arial).
#include "mainwindow/MainFrm.h"
#include "mainwindow/PaneKindSetup.h"
#include "panes/ParseBas.h"
#include "panes/WindowBas.h"
#include "platform/CodePage.h"
#include "platform/Gdi.h"
#include "startup/Public.h"
#include "startup/TextTables.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

void Fail(const char* why) {
    std::fprintf(stderr, "layout fault: %s\n", why);
    std::abort();
}

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    int Byte() { return at < size ? data[at++] : 0; }
    int Signed() { return static_cast<int8_t>(Byte()); }
    QByteArray Rest() { return QByteArray(reinterpret_cast<const char*>(data + at), qsizetype(size - std::min(at, size))); }
};

const char* const kCodes[] = {"VERSE", "H1", "L0", "L1", "L2", "K1", "I", "INOTB", "B", "A", "P", "D",
                              "T12", "C3", "SEARCH", "C", "T", "L1,B"};
const char* const kFaces[] = {"DejaVu Sans Mono", "verdana", "MingLiU", "Arial"};

// The surface and the sign lists, made once for the whole run.
void SetUpProcess() {
    // Kept to the end of the process: destroying it among the static
    // destructors would run after Qt's own.
    static QGuiApplication* app = nullptr;
    if (app) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "layout_row_fuzz";
    static char* argv[] = {name, nullptr};
    app = new QGuiApplication(argc, argv);
    const platform::HDC dc = platform::CreateCompatibleDC();
    platform::SelectObject(dc, platform::CreateCompatibleBitmap(dc, 16, 16));
    MemSurface().MemDC = dc;
}

QStringList Signs(const char* utf8List) {
    QStringList signs;
    for (const QString& s : QString::fromUtf8(utf8List).split(' ', Qt::SkipEmptyParts)) {
        signs << codepage::ToProgramText(s);
    }
    return signs;
}

platform::HFONT Font(const QString& face, int height, int weight, bool italic) {
    platform::LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfFaceName = face;
    return platform::CreateFontIndirect(lf);
}

// The pane's faces, made once per face and height and kept for the run.
void SetFonts(WindowRec& r, const QString& face, int size) {
    struct Set {
        platform::HFONT normal, italic, boldItalic, bold, small, arial;
        int cell;
    };
    static std::map<std::pair<QString, int>, Set> made;
    auto found = made.find({face, size});
    if (found == made.end()) {
        const int small = size < 26 ? (size * 2 + 1) / 3 : (size * 3 + 2) / 4;
        Set s{Font(face, size, 400, false), Font(face, size, 400, true), Font(face, size, 700, true),
              Font(face, size, 700, false), Font(face, small, 400, false), Font("Arial", std::max(small, 14), 400, false),
              0};
        platform::SelectObject(MemSurface().MemDC, s.normal);
        s.cell = platform::GetTextExtentPoint32(MemSurface().MemDC, QString::fromUtf8("我")).cx;
        found = made.emplace(std::pair{face, size}, s).first;
    }
    const Set& s = found->second;
    r.FontNormal = s.normal;
    r.FontItalic = s.italic;
    r.FontBoldItalic = s.boldItalic;
    r.FontBold = s.bold;
    r.FontSmall = s.small;
    r.FontArial = s.arial;
    r.CellWidth = s.cell;
}

void CheckLayout(const WindowRec& r, const VerseEntry& row) {
    if (r.LineCount == 0) return;  // a pane too narrow for a cell has no lines
    if (row.FirstLine != 1 || row.LastLine != r.LineCount) Fail("the row does not own the lines");
    if (r.Lines[1].FirstWord != 1 || r.Lines[r.LineCount].LastWord != r.WordCount) Fail("pieces outside the lines");
    if (qsizetype(r.Words.size()) != r.WordCount + 1 || qsizetype(r.Lines.size()) != r.LineCount + 1) {
        Fail("counts differ from the tables");
    }
    const bool label = r.LabelWidth > 0 && !row.Text.isEmpty();
    QString spelt;
    for (qint32 l = 1; l <= r.LineCount; ++l) {
        const LineEntry& line = r.Lines[l];
        if (l > 1 && line.FirstWord != r.Lines[l - 1].LastWord + 1) Fail("a piece on two lines or on none");
        if (line.LastWord < line.FirstWord - 1) Fail("a line ends before it begins");
        for (qint32 w = line.FirstWord; w <= line.LastWord; ++w) {
            if (w > line.FirstWord && r.Words[w].X != r.Words[w - 1].X + r.Words[w - 1].Width) {
                Fail("pieces of a line do not follow each other");
            }
            if (!(label && w == 1)) spelt += r.Words[w].Text;
        }
    }
    if (spelt != row.Text) Fail("the pieces do not spell the row text");
    if (r.LineCount > CharCount(row.Text) + 2) Fail("more lines than characters");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpProcess();
    Reader in{data, size};
    const int width = 20 + ((in.Byte() | in.Byte() << 8) % 900);
    const int flags = in.Byte();
    const int margin = in.Byte() % 32;
    const int fontSize = 12 + in.Byte() % 25;
    const int markCount = in.Byte() % 24;

    codepage::SetCharsPerHanzi(flags & 2 ? 2 : 1);
    ResetWindowBasForTests();
    ResetParseBasForTests();
    RegisterPaneKinds();
    TextTables().HanziSigns = Signs("、 ， 。 ； ： ？ ！ … ） （ 「 」 · — 『 』 《 》 “ ” ‘ ’");
    TextTables().RHanziSigns = Signs("， 。 、 ； ： ？ ！ … ） 」 』 》 ” ’");
    WindowBas().CurDrawWin = 1;
    WindowRec& r = PaneAt(1);
    r.Nature = "BIBLE";
    r.Chinese = flags & 1 ? -1 : 0;
    r.LeftMargin = margin;
    r.LinesPerPage = 20;
    r.TextRect.W = width;
    SetFonts(r, kFaces[(flags >> 4) & 3], fontSize);

    VerseEntry row;
    row.RowId = flags & 8 ? "T001:001:1" : "1:1";
    row.Label = "12";
    if (flags & 4) r.LabelWidth = 2 * r.CellWidth / 3 + 4;
    for (int m = 0; m < markCount; ++m) {
        MarkEntry mark;
        mark.Start = in.Signed();
        mark.Length = in.Signed();
        mark.Code = kCodes[in.Byte() % (sizeof(kCodes) / sizeof(kCodes[0]))];
        row.Marks.push_back(mark);
    }
    row.MarkCount = markCount;
    row.Text = codepage::ToProgramText(QString::fromUtf8(in.Rest()));
    r.Rows.push_back(row);
    r.RowCount = 1;

    MemSurface().MemDCFont = 0;
    LayoutWindowText();
    CheckLayout(r, r.Rows[1]);
    return 0;
}
