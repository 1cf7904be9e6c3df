#pragma once
// The phonetic text of a chapter as the chapter loaders read it from the
// phonetic database "py.dll": the verses of the pane's book (a table named as
// the book's verse table) and the section titles (table "title").
#include <QString>
#include <QStringList>

#include <memory>

namespace dao { class Recordset; }

bool IsPinyinOrZhuyin(const QString& nature);

class ChapterPhonetics {
public:
    // Opens the book's table (and, with titles, table "title") when the kind
    // is "PINYIN" or "ZHUYIN" and the phonetic database is open. Otherwise,
    // and for a book or a table the database lacks, every text read is empty:
    // the pane still shows its characters.
    ChapterPhonetics(const QString& nature, const QString& verseTable, bool titles);
    ~ChapterPhonetics();
    ChapterPhonetics(const ChapterPhonetics&) = delete;
    ChapterPhonetics& operator=(const ChapterPhonetics&) = delete;

    // Whether the rows of this load carry phonetic text at all.
    bool Active() const { return active_; }
    // Field "content" of the verse (key: chapter ":" verse); empty when absent.
    QString Verse(const QString& chpver);
    // The lines of the title's phonetic text (key: book in two digits ":"
    // paragraph key, field "pinyin", lines split at CR LF); none when absent.
    QStringList TitleLines(const QString& key);

private:
    bool active_ = false;
    std::unique_ptr<dao::Recordset> verses_;
    std::unique_ptr<dao::Recordset> titles_;
};
