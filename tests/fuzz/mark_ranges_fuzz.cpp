// Fuzz target: the colour-mark ranges read from storage. The input is the
// chapter's rows of table "MarkColor" (any status, any range text); the
// program reads them into a pane verse by verse or by paragraph, places them,
// optionally lays a mark over them, stores the pane's marks (carrying them
// into the other layout), and reads them again in the other layout. Whatever
// the rows, every step must end, and:
//  - a mark is placed on the pane's lines or not at all (line 0);
//  - the store succeeds and keeps every mark of the pane as stored, and every
//    title piece when it stores from the verse layout;
//  - every row the store makes for the other layout can be placed there: a
//    range carried over never lands outside the chapter.
// A violation aborts with the reason.
//
// Input: one byte of switches, then rows separated by newlines, each a status
// digit and the range text after one character ("1 3:0-12,5:0-4"). Switches:
// 1 the first pane is by paragraph, 2 a mark is laid over part of rows 2 to 4
// before the store.
#include "annotations/ColorBas.h"
#include "mainwindow/MainFrm.h"
#include "panes/TextSelection.h"
#include "panes/WindowBas.h"
#include "platform/Dao.h"
#include "platform/Gdi.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"
#include "startup/SettingsBas.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"
#include "tests/panes_set/VersionDbFixture.h"
#include "tests/startup/StartupFixture.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

constexpr size_t kMaxInput = 4096;
constexpr int kVersion = 1;

void Fail(const char* why) {
    std::fprintf(stderr, "mark fault: %s\n", why);
    std::abort();
}

using StoredRow = std::pair<QString, qint64>;  // range, colour

// Book 1 chapter 1: twelve verses of fourteen words, headings before verses 1
// and 7 and inside verse 4, so that the paragraph layout has title rows and
// a verse that two paragraphs share.
void WriteChapterDb(const QString& path) {
    databuilder::VersionText text;
    std::vector<databuilder::SourceVerse> source;
    for (int v = 1; v <= 12; ++v) {
        QStringList words;
        for (int w = 1; w <= 14; ++w) words << QString("w%1x%2").arg(v).arg(w);
        databuilder::SourceVerse verse;
        verse.label = QString::number(v);
        verse.content = words.join(' ');
        if (v == 1 || v == 7) verse.breaks.push_back({0, {QString("Heading %1").arg(v), "second line"}});
        if (v == 4) verse.breaks.push_back({20, {"Heading inside"}});
        source.push_back(verse);
        text.books[1].verses.push_back({1, verse.label, verse.content, ""});
    }
    for (const auto& p : databuilder::BuildParagraphs(1, source)) text.books[1].paragraphs.push_back(p);
    fixture::WriteFixtureVersionDb(path, fixture::FixtureBookTable(1), text);
}

void CreateMarkColorTable(dao::Database& db) {
    using dao::FieldType;
    db.CreateTable("MarkColor", {{"id", FieldType::AutoNumber}, {"Nature", FieldType::Text},
                                 {"Volume", FieldType::Long}, {"Chapter", FieldType::Long},
                                 {"Version", FieldType::Text}, {"MarkArea", FieldType::Text},
                                 {"Color", FieldType::Long}, {"status", FieldType::Long}});
    db.CreateIndex("MarkColor", {"Id", {"id"}, true});
}

// The program folder, the main database and one pane, made once per process.
void SetUpProcess() {
    static bool done = false;
    if (done) return;
    done = true;
    fixture::EnsureApp();
    static fixture::ProgramFolder* folder = new fixture::ProgramFolder;  // kept to the end of the process
    fixture::ResetProgramState(folder->Config());
    MainBasState& m = MainBas();
    m.AppPath = folder->App();
    m.DataPath = folder->Data();
    m.LocaleKind = 3;
    fixture::OpenMainDb(folder->Data() + "vorla.idx");
    CreateMarkColorTable(*m.MainDb);
    LoadUiStrings();
    LoadVolumeTable();
    MemSurface().MemDC = platform::CreateCompatibleDC(0);
    folder->WriteDataFile("version.txt", "kjv,kjv,King James Version,kjv,0,1,0\n");
    if (!LoadVersionTable()) Fail("no version table");
    LoadSettings();
    WriteChapterDb(folder->Data() + "kjv.idx");
    WindowBasState& w = WindowBas();
    w.WinCount = 1;
    w.WinRec[1].WinClosed = 0;
    for (int n = 2; n <= 4; ++n) w.WinRec[n].WinClosed = -1;
    CompactWindowOrder();
    InitWindow(1);
    WindowRec& r = PaneAt(1);
    r.Left = 80;
    r.Top = 4;
    r.Width = 420;
    r.Height = 5000;  // every line drawn
}

void ReplaceRows(const std::vector<std::pair<int, StoredRow>>& rows) {
    dao::Database& db = *MainBas().MainDb;
    auto table = db.OpenRecordset("MarkColor", dao::dbOpenTable);
    while (!table->Eof()) {
        table->Delete();
        table->MoveNext();
    }
    for (const auto& [status, row] : rows) {
        table->AddNew();
        table->Fields("Nature") = QString("BIBLE");
        table->Fields("Volume") = 1;
        table->Fields("Chapter") = 1;
        table->Fields("Version") = QString("kjv");
        table->Fields("MarkArea") = row.first;
        table->Fields("Color") = row.second;
        table->Fields("status") = status;
        table->Update();
    }
    table->Close();
}

std::vector<StoredRow> RowsOfStatus(int status) {
    std::vector<StoredRow> rows;
    auto query = MainBas().MainDb->CreateQueryDef("", "select * from MarkColor");
    auto rs = query->OpenRecordset(dao::dbOpenSnapshot);
    for (; !rs->Eof(); rs->MoveNext())
        if (rs->Fields("status").Long() == status)
            rows.emplace_back(rs->Fields("markarea").Text(), rs->Fields("color").Long());
    rs->Close();
    query->Close();
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<StoredRow> PaneMarks() {
    const WindowRec& r = PaneAt(1);
    std::vector<StoredRow> marks;
    for (int i = 1; i <= r.ColorMarkCount; ++i) marks.emplace_back(r.ColorMarks[i].MarkArea, r.ColorMarks[i].Color);
    std::sort(marks.begin(), marks.end());
    return marks;
}

void Load(bool paragraphs) {
    VersionRec& v = VersionBas().VersionTable[kVersion];
    v.Nature[1] = "BIBLE";
    v.ParaghFlag[1] = paragraphs ? -1 : 0;
    WindowRec& r = PaneAt(1);
    r.Version = kVersion;
    r.Code = "1:1:1";
    LoadWindowContent(1);
    if (r.RowCount < 3 || r.LineCount < 12) Fail("the chapter did not load");
    for (int i = 1; i <= r.ColorMarkCount; ++i) {
        const MarkColorRec& m = r.ColorMarks[i];
        if (m.StartLine == 0 && m.EndLine == 0) continue;
        if (m.StartLine < 1 || m.EndLine < m.StartLine || m.EndLine > r.LineCount) Fail("a mark placed off the lines");
    }
}

bool Placed(const MarkColorRec& m) { return m.StartLine >= 1; }

void LayAMark() {
    WindowBasState& w = WindowBas();
    TextSelection s = RangeToSelection(1, "2:3-10,4:0-6");
    if (s.AnchorLine < 1) return;
    s.Win = 1;
    s.Color = ColorBas().MarkColors[4];
    w.CurSelection = s;
    ApplyMarkColor();
    w.CurSelection.Win = w.FirstWin - 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > kMaxInput) return 0;
    SetUpProcess();
    const uint8_t switches = data[0];
    const bool paragraphs = switches & 1;
    std::vector<std::pair<int, StoredRow>> input;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    int n = 0;
    for (QString line : text.split('\n')) {
        line.remove(QChar(0));
        if (line.size() < 2 || line[0] < '1' || line[0] > '3') continue;
        const qint64 colour = ColorBas().MarkColors[size_t(2 + n++ % 13)];
        input.push_back({line[0].digitValue(), {line.mid(2), colour}});
    }
    ReplaceRows(input);
    std::vector<StoredRow> titlePieces;
    for (const auto& [status, row] : input)
        if (status == kTitlePieceStatus) titlePieces.push_back(row);
    std::sort(titlePieces.begin(), titlePieces.end());

    Load(paragraphs);
    const int shown = paragraphs ? kParaghLayoutStatus : kVerseLayoutStatus;
    if (PaneMarks() != RowsOfStatus(shown)) Fail("the pane does not hold its layout's rows");
    if (switches & 2) LayAMark();
    const std::vector<StoredRow> marks = PaneMarks();
    const std::vector<StoredRow> verseRowsBefore = RowsOfStatus(kVerseLayoutStatus);
    if (!SaveWindowMarkColor(1)) Fail("the store failed");
    if (RowsOfStatus(shown) != marks) Fail("a mark of the pane is not stored as it is");
    if (!paragraphs && RowsOfStatus(kTitlePieceStatus) != titlePieces) Fail("a title piece is lost");

    // The rows made for the other layout are placed there; rows kept as
    // they were stored (verse rows the paragraphs cannot show) may not be.
    Load(!paragraphs);
    const WindowRec& r = PaneAt(1);
    for (int i = 1; i <= r.ColorMarkCount; ++i) {
        const MarkColorRec& m = r.ColorMarks[i];
        const StoredRow row{m.MarkArea, m.Color};
        const bool kept = paragraphs && std::binary_search(verseRowsBefore.begin(), verseRowsBefore.end(), row);
        if (!kept && !Placed(m)) Fail("a range carried into the other layout lands outside the chapter");
    }
    if (!SaveWindowMarkColor(1)) Fail("the second store failed");
    return 0;
}
