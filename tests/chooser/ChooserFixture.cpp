/*
 * Puts the program's global state into a known shape before a chooser test and takes it down
 * afterwards. SetUp opens a freshly built main database, fills the book, version and text tables,
 * and ends with the fonts and the memory surface, since the text font is selected into the
 * surface's device context. TearDown deletes that context before the fonts and closes the
 * database. AddVerseSum writes through the open database, so it has to run between the two.
 */
#include "tests/chooser/ChooserFixture.h"

#include "mainwindow/MainFrm.h"
#include "platform/CodePage.h"
#include "platform/Dao.h"
#include "platform/Gdi.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"
#include "startup/ProgramFonts.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"
#include "tests/startup/StartupFixture.h"

using namespace platform;

namespace chooser_fixture {

// Three books have fixed counts that tests refer to; the others get book % 30 + 1, so book 2 has 3
// chapters, book 45 has 16 and book 60 has 1, never 0.
int ChaptersOf(int book) {
    if (book == 1) return 50;
    if (book == 19) return 150;
    if (book == 40) return 28;
    return book % 30 + 1;
}

namespace {

VersionRec Version(const QString& id, const QString& shortName, const QString& longName, int chinese) {
    VersionRec v;
    v.Id = id;
    v.ShortName = shortName;
    v.LongName = longName;
    v.DbName = id;
    v.Chinese = chinese;
    return v;
}

}  // namespace

void ChooserState::SetUp() {
    fixture::ResetProgramState(dir_.path() + "/config");
    codepage::SetCharsPerHanzi(1);
    const QString path = dir_.path() + "/vorla.idx";
    fixture::BuildMainDb(path);
    fixture::OpenMainDb(path);

    BibleBasState& b = BibleBas();
    for (int book = 1; book <= 66; ++book) {
        b.VolGbName[book] = codepage::ToProgramText(QString("书卷%1").arg(book));
        b.VolGbSimName[book] = codepage::ToProgramText("卷");
        b.VolChapterSum[book] = qint16(ChaptersOf(book));
    }
    VersionBasState& v = VersionBas();
    // Entry 0 is a blank record, so versions are numbered from 1 and VersionCount is one less than
    // the table's size.
    v.VersionTable = {VersionRec(), Version("cunpshen", "CUNPSHEN", codepage::ToProgramText("和合本神版"), -1),
                      Version("kjv", "KJV", "King James Version", 0),
                      Version("cunpgod", "CUNPGOD", codepage::ToProgramText("和合本上帝版"), -1)};
    v.VersionCount = 3;

    QStringList texts;
    for (int code = 0; code <= 170; ++code) texts << QString("U%1").arg(code);
    texts[32] = codepage::ToProgramText("…");
    texts[33] = codepage::ToProgramText("共");
    texts[34] = codepage::ToProgramText("章");
    texts[35] = codepage::ToProgramText("篇");
    TextTables().UiStrings = texts;

    CreateTextFonts();
    MemSurfaceState& m = MemSurface();
    m.MemDC = CreateCompatibleDC();
    SelectObject(m.MemDC, CreateCompatibleBitmap(1600, 1200));
    SelectObject(m.MemDC, ProgramFonts().FontText);
}

void ChooserState::TearDown() {
    MemSurfaceState& m = MemSurface();
    DeleteDC(m.MemDC);
    m = MemSurfaceState();
    DeleteFonts();
    if (MainBas().MainDb) MainBas().MainDb->Close();
    codepage::SetCharsPerHanzi(1);
}

void ChooserState::AddVerseSum(const QString& table, int book, int chapter, int count) {
    auto rs = MainBas().MainDb->OpenRecordset(table);
    rs->AddNew();
    // Zero padding keeps the key at five digits for one- and two-digit books: book 40, chapter 5
    // gives "40005", book 1, chapter 3 gives "01003".
    rs->Fields("chpkey") = QString("%1%2").arg(book, 2, 10, QChar('0')).arg(chapter, 3, 10, QChar('0'));
    rs->Fields("versesum") = count;
    rs->Update();
    rs->Close();
}

}  // namespace chooser_fixture
