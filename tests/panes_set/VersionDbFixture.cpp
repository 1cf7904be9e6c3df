/*
 * Builds small version texts in memory and writes them as databases. Both builders feed the same
 * verses into the verse list and, through BuildParagraphs, into the paragraph list of book 1, so
 * the two layouts show the same words. They meet in WriteFixtureVersionDb, with a book table that
 * states as many chapters for book 1 as were built; the other 65 books are listed without text.
 */
#include "tests/panes_set/VersionDbFixture.h"

#include "startup/Passwords.h"
#include "tools/databuilder/BibleTextsModel.h"

#include <QDir>
#include <QFileInfo>

namespace fixture {

databuilder::BookTable FixtureBookTable(int chaptersOfBook1) {
    databuilder::BookTable books;
    for (int b = 1; b <= 66; ++b) {
        books.tableName[b] = QString("book%1").arg(b);
        books.chapters[b] = b == 1 ? chaptersOfBook1 : 1;
    }
    return books;
}

void WriteFixtureVersionDb(const QString& path, const databuilder::BookTable& books,
                           const databuilder::VersionText& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // BibleDbConnect returns the password behind a ";pwd=" prefix; the writer takes it bare, so
    // the prefix's length is skipped.
    databuilder::WriteVersionDatabase(path, BibleDbConnect().mid(QString(";pwd=").size()), books, text);
}

void WriteVersionDb(const QString& path, const VersionDbContent& content) {
    databuilder::VersionText text;
    for (int c = 1; c <= content.chapters; ++c) {
        std::vector<databuilder::SourceVerse> source;
        for (int v = 1; v <= content.versesPerChapter; ++v) {
            QStringList words;
            for (int w = 1; w <= content.wordsPerVerse; ++w) words << QString("word%1x%2").arg(v).arg(w);
            text.books[1].verses.push_back({c, QString::number(v), words.join(' '), ""});
            databuilder::SourceVerse sv;
            sv.label = QString::number(v);
            sv.content = words.join(' ');
            if (v == 1 || v == 7) sv.breaks.push_back({0, {QString("Heading %1").arg(v)}});
            source.push_back(sv);
        }
        for (const auto& p : databuilder::BuildParagraphs(c, source)) text.books[1].paragraphs.push_back(p);
    }
    text.intros[1] = databuilder::IntroRow{"Introduction line one\r\nIntroduction line two", ""};
    WriteFixtureVersionDb(path, FixtureBookTable(content.chapters), text);
}

void WriteChineseVersionDb(const QString& path) {
    const QString sentence = QString::fromUtf8("起初神创造天地，地是空虚混沌，渊面黑暗；神的灵运行在水面上。");
    databuilder::VersionText text;
    std::vector<databuilder::SourceVerse> source;
    for (int v = 1; v <= 12; ++v) {
        databuilder::SourceVerse sv;
        sv.label = QString::number(v);
        // Moves the first v % 5 characters to the end, so neighbouring verses differ but keep the
        // same length: verse 7 starts at the third character, while verses 5 and 10 have the
        // sentence unchanged.
        sv.content = sentence.mid(v % 5) + sentence.left(v % 5);
        if (v == 1 || v == 7) sv.breaks.push_back({0, {QString::fromUtf8("标题%1").arg(v)}});
        source.push_back(sv);
        text.books[1].verses.push_back({1, sv.label, sv.content, ""});
    }
    for (const auto& p : databuilder::BuildParagraphs(1, source)) text.books[1].paragraphs.push_back(p);
    WriteFixtureVersionDb(path, FixtureBookTable(1), text);
}

}  // namespace fixture
