// The INI text the program writes for the settings store: every value comes
// back through the store (QSettings) exactly as it was set, whatever its
// characters, under keys and sections of any characters; everything else a
// file holds (keys the program does not know, string lists, typed values,
// comments, lines the store cannot read) reads as it did.
#include "platform/IniText.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class IniTextTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // `text` as the store reads it from a file. Each read from a file of a
    // name of its own: the store keeps what it read of a file name for the
    // whole process.
    QSettings* Read(const QByteArray& text) {
        const QString path = dir_.filePath(QString("read%1.ini").arg(reads_++));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
        file.close();
        stores_.push_back(std::make_unique<QSettings>(path, QSettings::IniFormat));
        return stores_.back().get();
    }

    // After `set` is set in `text`, the store reads each set key as set and
    // every other key as it read it in `text`, none more, none made unreadable.
    void ExpectSetAndTheRestAsBefore(const QByteArray& text, const QHash<QString, QString>& set) {
        const QByteArray after = ini_text::WithValues(text, set);
        QSettings* was = Read(text);
        QSettings* is = Read(after);
        for (const QString& key : was->allKeys()) {
            if (set.contains(key)) continue;
            EXPECT_EQ(is->value(key), was->value(key)) << key.toStdString() << " in\n" << after.toStdString();
        }
        for (auto value = set.cbegin(); value != set.cend(); ++value)
            EXPECT_EQ(is->value(value.key()).toString(), *value) << value.key().toStdString() << " in\n"
                                                                  << after.toStdString();
        QStringList expected = was->allKeys();
        for (const QString& key : set.keys())
            if (!expected.contains(key)) expected << key;
        QStringList keys = is->allKeys();
        keys.sort();
        expected.sort();
        EXPECT_EQ(keys, expected) << after.toStdString();
        EXPECT_EQ(is->status(), was->status())
            << "no line made unreadable:\n" << text.toStdString() << "\n->\n" << after.toStdString();
    }

    QTemporaryDir dir_;
    int reads_ = 0;
    std::vector<std::unique_ptr<QSettings>> stores_;
};

std::string Shown(const QString& text) {
    QString shown;
    for (const QChar c : text) shown += c.unicode() < 0x20 ? QString("\\x%1").arg(c.unicode(), 2, 16, QChar('0')) : c;
    return shown.toStdString();
}

TEST_F(IniTextTest, EveryValueAndKeyComesBackThroughTheStoreAsSet) {
    const QString keys[] = {
        "Lumora 1.0/Code1",
        "Lumora 1.0/key with spaces",
        "Percent%20Section/100%",
        QString::fromUtf8("和合本/经文 神"),
        "Section/sub/key",                  // a "/" within the section's key
        "General/key",                      // a section the store names "General"
        "top",                              // a key of the general section
        "semi;colon=equals,comma/\"q\"#",  // the characters that end or split a line
        QString::fromUtf8("emoji \xf0\x9f\x98\x80/\xf0\x9f\x98\x80"),
    };
    const QString values[] = {
        "",
        "43:3:16",
        "1,2,3,4",
        "a, b",
        " leading",
        "trailing ",
        "\"quoted\"",
        "back\\slash",
        "ends in a backslash\\",
        "a=b;c",
        ";starts a comment",
        "line\nbreak",
        "\r\n",
        "\ttab",
        QString("\x01") + "7f",  // a control character, then hex digits
        QString(QChar(0)) + "0 nul",
        "@Variant(x)",
        "@",
        "@@",
        "@ByteArray(y)",
        "[section]",
        "%41%U548C",
        QString::fromUtf8("和合本 神 \xf0\x9f\x98\x80"),
        QString::fromLatin1("caf\xe9 \x7f"),
    };
    for (const QString& key : keys) {
        for (const QString& value : values) {
            SCOPED_TRACE("key " + Shown(key) + ", value " + Shown(value));
            // Written into an empty file, then over a file holding another value of it.
            const QByteArray made = ini_text::WithValues("", {{key, value}});
            EXPECT_EQ(Shown(Read(made)->value(key).toString()), Shown(value)) << made.toStdString();
            EXPECT_EQ(Read(made)->value(key).typeId(), QMetaType::QString) << made.toStdString();
            const QByteArray standing = ini_text::WithValues("", {{key, "other"}, {"Lumora 1.0/Other", "kept"}});
            const QByteArray over = ini_text::WithValues(standing, {{key, value}});
            QSettings* read = Read(over);
            EXPECT_EQ(Shown(read->value(key).toString()), Shown(value)) << over.toStdString();
            EXPECT_EQ(read->value("Lumora 1.0/Other").toString(), key == "Lumora 1.0/Other" ? value : "kept");
            EXPECT_EQ(read->allKeys().size(), 2) << "set in place, not beside: " << over.toStdString();
        }
    }
}

// Files a user or another program may have left: after values are set in
// them the store reads every other key as before, each set one as set.
TEST_F(IniTextTest, EverythingElseTheFileHoldsReadsAsBefore) {
    const QHash<QString, QString> set = {{"Lumora 1.0/DisplayMode", "2"},
                                         {"Lumora 1.0/New", "new"},
                                         {"Added Section/key", "v, w"},
                                         {"topkey", "general"},
                                         {"Lumora 1.0/sub/k", "deep"}};
    const struct {
        const char* what;
        QByteArray text;
    } files[] = {
        {"empty", ""},
        {"the program's own", "[Lumora%201.0]\nDisplayMode=1\nCode1=43:3:16\nWinRate1=0.5\n"},
        {"keys the program does not know, of every type",
         "[Lumora%201.0]\nDisplayMode=1\nFonts=a, b, c\nnothing=@Invalid()\nbytes=@ByteArray(abc)\n"
         "rect=@Rect(1 2 3 4)\nsize=@Size(5 6)\n[mine]\nnote=\"keep, this\"\nlist=x,y\n"},
        {"comments, blank lines and a value ending in a comment",
         "; the user's notes\n\n[Lumora%201.0]\n; display\nDisplayMode=1 ; one pane\n\nCode1=1:1:1\n"},
        {"a general section before the others and as a header",
         "first=1\n[Lumora%201.0]\nDisplayMode=1\n[General]\nsecond=2\n[%General]\nthird=3\n"},
        {"a section twice and a key twice", "[Lumora%201.0]\nDisplayMode=1\n[Other]\nk=1\n[Lumora%201.0]\n"
                                            "DisplayMode=3\nCode1=2:2:2\n"},
        {"a section named with raw characters and a key of raw UTF-8",
         "[Lumora 1.0]\nDisplayMode=1\n[\xe5\x92\x8c]\n\xe7\xa5\x9e=god\n"},
        {"a key spelt with escapes", "[Lumora%201.0]\nDisplay%4Dode=1\n"},
        {"a quoted value over two lines and a continued line",
         "[Lumora%201.0]\nmulti=\"one\ntwo\"\ncontinued=a\\\nb\nDisplayMode=1\n"},
        {"a damaged header and a line without \"=\"", "[Lumora%201.0]\nDisplayMode=1\n[broken\nx=1\njunk line\n"},
        {"Windows line ends and a byte order mark", "\xef\xbb\xbf[Lumora%201.0]\r\nDisplayMode=1\r\nCode1=1:1:1\r\n"},
        {"no line break at the end", "[Lumora%201.0]\nDisplayMode=1"},
        {"ending in a comment without a line break", "[Lumora%201.0]\nDisplayMode=1\n;last"},
        {"ending inside quotes", "[mine]\nopen=\"never closed\n"},
        {"ending in a lone backslash", "[mine]\nlone=a\\"},
        {"a section of another key's section and key", "[Added Section]\nother=1\n[Lumora%201.0]\nx=1\n"},
        {"the set key under a section of its first two parts", "[Lumora 1.0/sub]\nk=1\n"},
        {"old Mac line ends", "[S]\rk=1\rm=2\r"},
        {"ending in a backslash and a lone carriage return", "[S]\nk=1\\\r"},
        {"ending in a backslash and a lone line feed", "[S]\nk=1\\\n"},
        {"ending in a backslash and a carriage return, old Mac line ends", "[S]\rk=1\\\r"},
        {"ending in a backslash and a line feed, then a carriage return", "[S]\nk=1\\\n\r"},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.what);
        ExpectSetAndTheRestAsBefore(file.text, set);
    }
}

// Every way the text's last line can end, after a value, in up to three of
// the characters that end, continue or quote a line: a key set in the
// general section and one in another section join no line to another.
TEST_F(IniTextTest, EveryEndingOfTheLastLineKeepsItsKeyAndValue) {
    const QHash<QString, QString> set = {{"topkey", "general"}, {"Added Section/key", "v"}, {"S/new", "n"}};
    const QByteArray endings = "\\\r\n\"; ";
    QList<QByteArray> tails{""};
    for (int length = 1; length <= 3; ++length) {
        const QList<QByteArray> shorter = tails;
        for (const QByteArray& tail : shorter)
            if (tail.size() == length - 1)
                for (const char c : endings) tails << tail + c;
    }
    for (const QByteArray& tail : tails) {
        const QByteArray text = "[S]\nk=1" + tail;
        SCOPED_TRACE(Shown(QString::fromLatin1(text)));
        ExpectSetAndTheRestAsBefore(text, set);
    }
}

// The lines that hold no set key stay byte for byte, comments too.
TEST_F(IniTextTest, LinesWithoutASetKeyStayAsTheyWere) {
    const QByteArray text = "; mine\n[Lumora%201.0]\nDisplayMode=1 ; one pane\nFonts = a, b\n\n[mine]\nx=\"1\"\n";
    const QByteArray after =
        ini_text::WithValues(text, {{"Lumora 1.0/DisplayMode", "2"}, {"Lumora 1.0/Code1", "1:1:1"}});
    EXPECT_EQ(after.toStdString(),
              "; mine\n[Lumora%201.0]\nDisplayMode=2; one pane\nFonts = a, b\nCode1=1:1:1\n\n[mine]\nx=\"1\"\n");
    EXPECT_EQ(ini_text::WithValues(after, {{"Lumora 1.0/DisplayMode", "2"}}), after)
        << "a value standing changes nothing";
}

}  // namespace
