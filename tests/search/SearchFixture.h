#pragma once
// Small data folders for the search tests: version databases holding just the
// verses a test needs, the program state the search reads (versions, book
// table, data folder, UI texts), and a main database with table "find".
#include "search/FindBas.h"

#include <QString>
#include <QTemporaryDir>
#include <vector>

namespace searchfixture {

struct Verse {
    int book = 1;
    int chapter = 1;
    QString label;     // "1", "16-17"
    QString content;   // Unicode
    QString marks;     // its "TagMark" row, "" for none
};

// Version indexes of the versions every SearchData installs.
constexpr int kEnglish = 1;   // "kjv", database kjv.idx
constexpr int kChinese = 2;   // "cunpshen", database general/cunpshen.idx
constexpr int kGodName = 3;   // "cunpgod", database general/cunpgod.idx

class SearchData {
public:
    // Resets the program state (Ketrin edition) and installs the three
    // versions, 66 books "Book1".."Book66" of 10 chapters each, UI texts 162
    // and 163, and the search's first-use conditions.
    SearchData();
    ~SearchData();

    // Writes a version's database (Unicode text, in the Ketrin edition).
    void WriteVersion(int version, const std::vector<Verse>& verses) const;
    QString Folder() const { return dir_.path() + "/"; }

    // Chooses a version, fills the working lists as the search window does and runs.
    FindStatus Run(int version, const QString& typedQuery) const;

    // A main database holding table "find" (fields and indexes as shipped),
    // open as the program's MainDb; `withFind` false leaves the table out.
    void OpenMainDb(bool withFind = true) const;

private:
    QTemporaryDir dir_;
};

// "book:chapter:verse count" of every hit, in hit order.
QStringList HitList();
// The "SEARCH" items of a hit's marks, "start,length" each.
QStringList SearchItems(const FindHit& hit);

}  // namespace searchfixture
