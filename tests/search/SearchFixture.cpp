/*
 * Builds a throwaway program state and data folder, then runs searches against them. The
 * constructor fills the global version, book and text tables, so a SearchData must exist before
 * anything else here is used. WriteVersion then turns a list of verses into a database file, and
 * Run searches it, leaving its hits in the global search state, where HitList reads them as text.
 * That state is shared by the whole process, so two SearchData objects would overwrite each
 * other's tables.
 */
#include "tests/search/SearchFixture.h"

#include "panes/WindowBas.h"
#include "platform/CodePage.h"
#include "platform/Dao.h"
#include "startup/BibleBas.h"
#include "startup/Edition.h"
#include "startup/MainBas.h"
#include "startup/Passwords.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"
#include "tests/startup/StartupFixture.h"
#include "tools/databuilder/BibleTextsModel.h"

#include <QDir>

namespace searchfixture {
namespace {

VersionRec MakeVersion(const QString& id, const QString& dbName, bool chinese) {
    VersionRec v;
    v.Id = id;
    v.ShortName = id.toUpper();
    v.DbName = dbName;
    v.Chinese = chinese ? -1 : 0;
    return v;
}

// Copies the names and chapter counts from the global book table, so the database gets the tables
// the search will ask for. Index 0 is unused.
databuilder::BookTable Books() {
    databuilder::BookTable books;
    for (int b = 1; b <= 66; ++b) {
        books.tableName[b] = BibleBas().VolTableName[b];
        books.chapters[b] = BibleBas().VolChapterSum[b];
    }
    return books;
}

}  // namespace

SearchData::SearchData() {
    SetCurrentEdition(KetrinEdition());
    // Comes before the assignments below, which a later reset would wipe out.
    fixture::ResetProgramState(dir_.path() + "/config");
    QDir(dir_.path()).mkpath("general");
    MainBas().DataPath = Folder();
    MainBas().LocaleKind = 3;
    VersionBasState& v = VersionBas();
    // The empty record fills index 0, because versions count from 1 and match kEnglish, kChinese
    // and kGodName.
    v.VersionTable = {VersionRec(), MakeVersion("kjv", "kjv", false), MakeVersion("cunpshen", "cunpshen", true),
                      MakeVersion("cunpgod", "cunpgod", true)};
    v.VersionCount = 3;
    for (int b = 1; b <= 66; ++b) {
        BibleBas().VolTableName[b] = QString("Book%1").arg(b);
        BibleBas().VolChapterSum[b] = 10;
    }
    QStringList& ui = TextTables().UiStrings;
    ui.clear();
    for (int code = 0; code <= 199; ++code) ui << QString("ui%1").arg(code);
    ui[162] = QString::fromUtf8("\u3000神");
    ui[163] = QString::fromUtf8("上帝");
    ClearFindRange();
    InitFindCondition();
}

SearchData::~SearchData() {
    ResetWindowBasForTests();
    // MainDb is null unless OpenMainDb was called. It is closed here because dir_, destroyed after
    // this body, removes the folder holding the file.
    if (MainBas().MainDb) MainBas().MainDb->Close();
    MainBas().MainDb.reset();
    SetCurrentEdition(KetrinEdition());
}

void SearchData::WriteVersion(int version, const std::vector<Verse>& verses) const {
    const int charsPerHanzi = codepage::CharsPerHanzi();
    // Set to 1 only while the database is written; the previous value is put back so that the
    // search runs under the setting the test chose.
    codepage::SetCharsPerHanzi(1);
    databuilder::VersionText text;
    for (const Verse& verse : verses) {
        databuilder::VerseRow row;
        row.chapter = verse.chapter;
        row.label = verse.label;
        row.content = verse.content;
        row.marks = verse.marks;
        text.books[verse.book].verses.push_back(row);
    }
    databuilder::WriteVersionDatabase(BibleDatabasePath(version), BibleDbConnect().mid(5), Books(), text);
    codepage::SetCharsPerHanzi(charsPerHanzi);
}

// Checks just the given version and converts the query to program text first. The working lists
// are not released, so HitList can still read them.
FindStatus SearchData::Run(int version, const QString& typedQuery) const {
    VersionBasState& v = VersionBas();
    for (int i = 1; i <= v.VersionCount; ++i) v.VersionTable[i].FindChecked = i == version ? -1 : 0;
    PrepareFindRun(codepage::ToProgramText(typedQuery));
    return RunFind();
}

void SearchData::OpenMainDb(bool withFind) const {
    const QString path = Folder() + "vorla.idx";
    // Removes a file left by an earlier call, so the database starts out empty.
    QFile::remove(path);
    auto db = dao::CreateDatabase(path, "main-pass");
    if (withFind) {
        using dao::FieldType;
        db->CreateTable("find", {{"id", FieldType::Long}, {"condition", FieldType::Text}, {"selfind", FieldType::Text},
                                 {"version", FieldType::Text}, {"from", FieldType::Text}, {"to", FieldType::Text},
                                 {"date", FieldType::Text}});
        db->CreateIndex("find", {"PrimaryKey", {"id"}, true});
        db->CreateIndex("find", {"Date", {"date"}, false});
    }
    MainBas().MainDb = std::move(db);
}

QStringList HitList() {
    const FindBasState& s = FindBas();
    QStringList hits;
    // Hits count from 1. Volume 1, ChpVer "2:5" and Count 1 give "1:2:5 1".
    for (int i = 1; i <= s.FindHitCount; ++i)
        hits << QString("%1:%2 %3").arg(s.FindHits[i].Volume).arg(s.FindHits[i].ChpVer).arg(s.FindHits[i].Count);
    return hits;
}

QStringList SearchItems(const FindHit& hit) {
    QStringList items;
    for (const QString& item : hit.Tags.split('|')) {
        // Cuts the 7 characters of ",SEARCH", so "4,5,SEARCH" gives "4,5"; other marks are passed
        // over.
        if (item.endsWith(",SEARCH")) items << item.chopped(7);
    }
    return items;
}

}  // namespace searchfixture
