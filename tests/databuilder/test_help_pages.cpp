// The user guide's pages: the small Markdown the sources use, the interface
// labels taken from the UI texts in each page's script, and the three pages
// the data build writes from the repository's sources.
#include "tests/databuilder/DataBuildFixture.h"
#include "tools/databuilder/HelpPages.h"
#include "tools/databuilder/TsvSource.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using databuilder::GuideBodyHtml;

QString Ui(int code) { return QString("[ui%1]").arg(code); }

struct MarkdownCase {
    const char* name;
    const char* markdown;
    const char* html;
};

TEST(GuideMarkdown, TheSmallMarkdownOfTheGuide) {
    const MarkdownCase cases[] = {
        {"headings", "# One\n## Two\n### Three\n", "<h1>One</h1>\n<h2>Two</h2>\n<h3>Three</h3>\n"},
        {"English lines join with a blank", "one\ntwo\n\nthree\n", "<p>one two</p>\n<p>three</p>\n"},
        {"Chinese lines join without", "第一\n第二 and\nmore\n", "<p>第一第二 and more</p>\n"},
        {"a Chinese label among English words", "tools: a,\n查找,\n书签 or\n导出\n", "<p>tools: a, 查找, 书签 or 导出</p>\n"},
        {"a list and an item going on", "- a\n  b\n- c\n\nafter\n", "<ul>\n<li>a b</li>\n<li>c</li>\n</ul>\n<p>after</p>\n"},
        {"a numbered list", "1. a\n2. b\n", "<ol>\n<li>a</li>\n<li>b</li>\n</ol>\n"},
        {"a table", "| q | r |\n|---|---|\n| `a<AND>b` | both |\n",
         "<table>\n<tr><th>q</th><th>r</th></tr>\n<tr><td><code>a&lt;AND&gt;b</code></td><td>both</td></tr>\n</table>\n"},
        {"inline marks", "**bold** and *it* & <b>", "<p><strong>bold</strong> and <em>it</em> &amp; &lt;b&gt;</p>\n"},
        {"a guide's link leads to its page", "[繁體](guide.zh-Hant.md) [x](http://example.org/a.md)",
         "<p><a href=\"guide.zh-Hant.html\">繁體</a> <a href=\"http://example.org/a.md\">x</a></p>\n"},
        {"labels from the UI texts", "press {{ui 8}} or {{ui 73}}", "<p>press [ui8] or [ui73]</p>\n"},
        {"a block of commands", "before\n```\ncp -a a b\n\n  x <y>\n```\nafter\n",
         "<p>before</p>\n<pre><code>cp -a a b\n\n  x &lt;y&gt;\n</code></pre>\n<p>after</p>\n"},
        {"a kept text stands as it is", "`{{keep 愛}}` or {{keep 爱}}", "<p><code>愛</code> or 爱</p>\n"},
    };
    for (const MarkdownCase& c : cases)
        EXPECT_EQ(GuideBodyHtml(QString::fromUtf8(c.markdown), Ui), QString::fromUtf8(c.html)) << c.name;
}

TEST(GuideMarkdown, APageHasItsLanguageAndTitle) {
    const QString page = databuilder::GuidePageHtml("# Guide of {{ui 1}}\n\ntext\n", "zh-Hant", Ui);
    EXPECT_TRUE(page.startsWith("<!DOCTYPE html>\n<html lang=\"zh-Hant\">"));
    EXPECT_TRUE(page.contains("<title>Guide of [ui1]</title>"));
    EXPECT_TRUE(page.contains("<meta charset=\"utf-8\">"));
    EXPECT_TRUE(page.trimmed().endsWith("</html>"));
}

QString ReadPage(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// The repository's guide built: three pages, every label replaced by the
// text the interface shows in that script, every link to a page there.
TEST(GuidePages, TheDataBuildWritesThreePagesWithTheInterfacesLabels) {
    databuilder_test::EnsureGuiApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const databuilder::BuildContext ctx = databuilder_test::ContextFor(dir.path());
    databuilder::WriteHelpPages(ctx);
    const databuilder::TsvTable strings = databuilder::ReadTsv(QDir(ctx.sourceDir).filePath("main/string.tsv"));
    auto text = [&strings](int code, const QString& column) {
        for (const databuilder::TsvRow& row : strings.Rows())
            if (strings.Long(row, "code") == code) return strings.Text(row, column);
        return QString();
    };
    struct Page {
        const char* file;
        const char* language;
        const char* column;
        const char* word;  // a word of the page's own language
    };
    const Page pages[] = {{"guide.en.html", "en", "gbstring", "Search"},
                          {"guide.zh-Hant.html", "zh-Hant", "big5string", "視窗"},
                          {"guide.zh-Hans.html", "zh-Hans", "gbstring", "窗口"}};
    static const QRegularExpression link("href=\"([^\"]+)\"");
    for (const Page& p : pages) {
        const QString html = ReadPage(QDir(dir.path()).filePath(QString("help/") + p.file));
        EXPECT_TRUE(html.contains(QString("<html lang=\"%1\">").arg(p.language))) << p.file;
        EXPECT_FALSE(html.contains("{{")) << p.file;
        EXPECT_TRUE(html.contains(QString::fromUtf8(p.word))) << p.file;
        for (const int code : {8, 10, 13, 146}) EXPECT_TRUE(html.contains(text(code, p.column))) << p.file << " " << code;
        // Where copies and exports go: the program's own folder in the temporary folder.
        EXPECT_TRUE(html.contains("<code>lumora-</code>")) << p.file;
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath("help/" + target))) << p.file << " -> " << target.toStdString();
        }
    }
    EXPECT_FALSE(ReadPage(QDir(dir.path()).filePath("help/guide.zh-Hans.html")).contains(QString::fromUtf8("視窗")))
        << "the simplified page is in simplified words";
}

// The glossary's words replaced in one pass, the longest word at each place
// first; a word put in is not looked at again.
TEST(GuideMainlandWords, LongestWordFirstAndOnePass) {
    std::vector<std::pair<QString, QString>> words = {
        {"加底线", "带下划线"}, {"目前的", "当前"}, {"底线", "下划线"}, {"目前", "当前"}, {"当前", "X"}};
    EXPECT_EQ(databuilder::WithMainlandWords(QString::fromUtf8("目前的窗口，目前加底线的字有底线。"), words),
              QString::fromUtf8("当前窗口，当前带下划线的字有下划线。"));
    EXPECT_EQ(databuilder::WithMainlandWords(QString::fromUtf8("当前"), words), "X")
        << "a glossary word that stood in the text is replaced";
}

// The glossary file as the data build reads it: longer words first, whatever
// the file's order.
TEST(GuideMainlandWords, TheGlossaryFileIsReadLongestFirst) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("words.tsv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# comment\ntaiwan\tmainland\twhy\n\xe5\xba\x95\xe7\xba\xbf\tA\tx\n"
               "\xe5\x8a\xa0\xe5\xba\x95\xe7\xba\xbf\tB\ty\n");  // 底线, 加底线
    file.close();
    const auto words = databuilder::MainlandWords(path);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0], std::make_pair(QString::fromUtf8("加底线"), QString("B")));
    EXPECT_EQ(databuilder::WithMainlandWords(QString::fromUtf8("加底线"), words), "B");
}

// The simplified page of the repository's guide: none of the glossary's
// Taiwan words is left, the words the interface uses stand in their place,
// and a kept traditional example stays traditional.
TEST(GuidePages, TheSimplifiedPageUsesMainlandWords) {
    databuilder_test::EnsureGuiApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const databuilder::BuildContext ctx = databuilder_test::ContextFor(dir.path());
    databuilder::WriteHelpPages(ctx);
    const QString page = ReadPage(QDir(dir.path()).filePath("help/guide.zh-Hans.html"));
    const QString body = page.mid(page.indexOf("<body>"));
    const auto words = databuilder::MainlandWords(QDir(ctx.sourceDir).filePath("help/mainland-words.tsv"));
    ASSERT_GE(words.size(), 10u);
    // A word the simplified interface uses itself is the label, not Taiwan usage.
    const databuilder::TsvTable strings = databuilder::ReadTsv(QDir(ctx.sourceDir).filePath("main/string.tsv"));
    for (const databuilder::TsvRow& row : strings.Rows())
        for (const auto& [taiwan, mainland] : words)
            EXPECT_FALSE(strings.Text(row, "gbstring").contains(taiwan))
                << taiwan.toStdString() << " in UI text " << strings.Long(row, "code");
    for (const auto& [taiwan, mainland] : words) EXPECT_FALSE(body.contains(taiwan)) << taiwan.toStdString();
    for (const char* word : {"当前窗口", "复制", "滚动", "列表", "标题栏", "鼠标指针", "没有选中文字时", "界面"})
        EXPECT_TRUE(body.contains(QString::fromUtf8(word))) << word;
    EXPECT_TRUE(body.contains(QString::fromUtf8("<code>愛</code>"))) << "the traditional example is kept";
    EXPECT_TRUE(body.contains(QString::fromUtf8("<code>爱</code>")));
}

}  // namespace
