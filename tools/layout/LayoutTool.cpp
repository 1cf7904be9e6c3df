/*
 * Lays out one pane without a visible window and returns its lines as text. ParseArguments fills
 * an Options value, LoadPane copies it into the shared version, window and pane records and runs
 * the program's own layout, and LaidOutLines walks the lines, rows and words left in pane 1.
 * LaidOutLines therefore needs a LoadPane that succeeded, and LoadPane needs the version table to
 * be filled.
 */
#include "tools/layout/LayoutTool.h"

#include "mainwindow/MainFrm.h"
#include "panes/WindowBas.h"
#include "platform/CodePage.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"
#include "startup/Public.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"


namespace layouttool {

namespace {

constexpr int kMinWidth = 20;
constexpr int kMaxWidth = 10000;
// A pane's text width is its width less the scroll column (11) and a margin
// of 20 on each side (panes wider than 100 pixels).
constexpr int kPaneChrome = 11 + 2 * 20;
// Tall enough that every line of a chapter is on the page.
constexpr int kPaneHeight = 30000;

// Writes `value` only on success, so a refused option leaves the default. Both limits are allowed,
// and text such as "600px" fails as a whole.
bool ReadNumberOption(const QString& text, int& value, int low, int high) {
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < low || n > high) return false;
    value = n;
    return true;
}

// Checks the form alone: "43:3" and "43:3:16" pass, "43" and "43:0" do not, and whether the place
// exists is not asked.
bool IsPosition(const QString& text) {
    const QStringList parts = text.split(':');
    if (parts.size() < 2 || parts.size() > 3) return false;
    for (const QString& p : parts) {
        bool ok = false;
        if (p.toInt(&ok) < 1 || !ok) return false;
    }
    return true;
}

void MakeMemDc() {
    MemSurfaceState& m = MemSurface();
    // Made once and kept, so a further LoadPane reuses the same surface.
    if (m.MemDC) return;
    m.MemDC = platform::CreateCompatibleDC();
    platform::SelectObject(m.MemDC, platform::CreateCompatibleBitmap(m.MemDC, 64, 64));
    platform::SetBkMode(m.MemDC, platform::TRANSPARENT);
}

// The piece as "[x +width tags]" and its text.
QString PieceText(const WordEntry& w) {
    QString head = QString("[%1 +%2").arg(w.X).arg(w.Width);
    if (!w.Tags.isEmpty()) head += " " + w.Tags;
    return head + "] " + codepage::ToUnicode(w.Text);
}

}  // namespace

bool ParseArguments(const QStringList& args, Options& options, QString& error) {
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        // An option whose extra condition fails drops through to the last branch and is refused as
        // unknown. That is how --intro and the phonetic options exclude each other in either
        // order, and how an option lacking its value is caught.
        if (a == "--paragraph") {
            options.paragraph = true;
        } else if (a == "--intro" && options.kind.isEmpty()) {
            options.intro = true;
        } else if (a == "--palvo") {
            options.palvo = true;
        } else if ((a == "--pinyin" || a == "--zhuyin") && options.kind.isEmpty() && !options.intro) {
            // Cuts the two dashes: "--pinyin" becomes "PINYIN", the word LoadPane stores in
            // Nature.
            options.kind = a.mid(2).toUpper();
        } else if (a == "--version" && hasValue) {
            options.version = args[++i].toLower();
        } else if (a == "--width" && hasValue) {
            if (!ReadNumberOption(args[++i], options.width, kMinWidth, kMaxWidth)) {
                error = QString("the width is a number of pixels from %1 to %2").arg(kMinWidth).arg(kMaxWidth);
                return false;
            }
        } else if (a == "--font-size" && hasValue) {
            if (!ReadNumberOption(args[++i], options.fontSize, 8, 72)) {
                error = "the font size is a number of pixels from 8 to 72";
                return false;
            }
        } else if (options.position.isEmpty() && !a.startsWith("--")) {
            options.position = a;
        } else {
            error = "unknown argument: " + a;
            return false;
        }
    }
    // Also catches a missing position, since an empty text splits into a single part.
    if (!IsPosition(options.position)) {
        error = "give the position as book:chapter or book:chapter:verse, each 1 or more";
        return false;
    }
    return true;
}

bool LoadPane(const Options& options, QString& error) {
    const int version = FindVersionIndex(options.version);
    if (version < 1) {
        error = "no installed version has the identifier " + options.version;
        return false;
    }
    VersionRec& v = VersionBas().VersionTable[version];
    // These are fields of the shared version record, so both are set on each load and nothing
    // lingers from an earlier one.
    v.Nature[1] = options.intro ? "INTRO" : options.kind.isEmpty() ? "BIBLE" : options.kind;
    v.ParaghFlag[1] = options.paragraph ? -1 : 0;
    InitWindowColors();
    MakeMemDc();

    WindowBasState& set = WindowBas();
    set.WinCount = 1;
    set.FirstWin = 1;
    set.ActiveWin = 1;
    WindowRec& r = PaneAt(1);
    r.Version = version;
    r.Code = options.position;
    // An introduction keeps the book it holds; a Bible pane reads it from Code.
    ReadPositionText(options.position, r.Volume, r.Chapter, r.Verse);
    r.FontSize = options.fontSize ? options.fontSize : (v.Chinese ? 22 : 18);
    if (options.fontSize) MainBas().SelectingFont = -1;  // keep the chosen height
    r.Left = 0;
    r.Top = 0;
    // The default text width of 600 makes a pane 651 wide.
    r.Width = options.width + kPaneChrome;
    r.Height = kPaneHeight;
    // The pane record has to be complete before this call, as its size, font and position are what
    // gets laid out.
    InitWindow(1);
    LoadWindowContent(1);
    // Reset before the check below, so a failed load does not leave the flag set.
    MainBas().SelectingFont = 0;
    if (r.DbIndex == 0) {
        error = "the version's database cannot be opened";
        return false;
    }
    return true;
}

QStringList LaidOutLines() {
    const WindowRec& r = PaneAt(1);
    QStringList out;
    for (qint32 line = 1; line <= r.LineCount; ++line) {
        const qint32 row = GetVerseEntryOfLine(1, line);
        QStringList pieces;
        // FirstWord and LastWord are both included; a line whose last lies before its first prints
        // no pieces.
        for (qint32 w = r.Lines[line].FirstWord; w <= r.Lines[line].LastWord; ++w) pieces << PieceText(r.Words[w]);
        // The pieces are filled in last, so a "%1" within the text is not taken for a placeholder.
        out << QString("%1 r%2 %3: %4").arg(line, 4).arg(row).arg(r.Rows[row].RowId, -10).arg(pieces.join(" | "));
    }
    return out;
}

}  // namespace layouttool
