// Character counting and the mark scanner on program text, and the folder helpers.
#include "startup/Public.h"

#include "platform/CodePage.h"
#include "platform/PrivateFolder.h"
#include "platform/Settings.h"
#include "platform/System.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Program text of the edition that holds a Chinese character as two byte characters.
QString Bytes(std::initializer_list<int> codes) {
    QString s;
    for (int c : codes) s += QChar(c);
    return s;
}

class PublicTest : public ::testing::Test {
protected:
    void SetUp() override { ResetPublicState(); }
    void TearDown() override {
        codepage::SetCharsPerHanzi(1);
        platform::SetTempPathForTests(std::nullopt);
        platform::SetFallbackTempPathForTests(std::nullopt);
        platform::SetUserDataFolderForTests(std::nullopt);
        platform::SetDesktopOpenerForTests(nullptr);
    }
};

struct CountCase {
    int charsPerHanzi;
    QString text;
    int expected;
    const char* why;
};

TEST_F(PublicTest, CharCountInBothEditions) {
    const CountCase cases[] = {
        {1, "", 0, "empty"},
        {2, "", 0, "empty, byte pairs"},
        {1, "abc", 3, "ascii"},
        {2, "abc", 3, "ascii, byte pairs"},
        {1, QString::fromUtf8("神愛世人"), 4, "unicode characters count one each"},
        {2, Bytes({200, 'a', 'b'}), 2, "a lead character takes the next one with it"},
        {2, Bytes({0xC9, 0xF1, 0xB0, 0xAE}), 2, "two GBK characters"},
        {2, Bytes({'a', 0xC9, 0xF1, 'b'}), 3, "mixed"},
        {2, Bytes({'a', 0xC9}), 2, "a last lone lead character counts alone"},
        {2, Bytes({0x7F, 0x7F}), 2, "ASCII is never a lead character"},
        {2, Bytes({0x90, 0xDB}), 1, "a GBK extension character (lead below 161) is one character"},
        {2, Bytes({161, 'x'}), 1, "161 is a lead character"},
        {2, Bytes({0xC9, 0xF1, 0xC9}), 2, "pair then lone lead"},
    };
    for (const CountCase& c : cases) {
        codepage::SetCharsPerHanzi(c.charsPerHanzi);
        EXPECT_EQ(CharCount(c.text), c.expected) << c.why;
    }
}

TEST_F(PublicTest, CharCountMatchesTheGbkFormOfTheSameText) {
    codepage::SetCharsPerHanzi(2);
    QString held = codepage::ToProgramText(QString::fromUtf8("神a爱"));
    EXPECT_EQ(held.size(), 5);
    EXPECT_EQ(CharCount(held), 3);
    // Traditional characters lie in GBK's extension area, whose lead bytes
    // start at 0x81: they must still count one each.
    QString traditional = codepage::ToProgramText(QString::fromUtf8("神愛世人"));
    EXPECT_EQ(CharCount(traditional), 4);
}

TEST_F(PublicTest, HasDoubleByteChar) {
    EXPECT_EQ(HasDoubleByteChar(""), 0);
    EXPECT_EQ(HasDoubleByteChar("plain <AND> text"), 0);
    codepage::SetCharsPerHanzi(1);
    EXPECT_EQ(HasDoubleByteChar(QString::fromUtf8("a\u00A0")), 0);
    EXPECT_EQ(HasDoubleByteChar(QString::fromUtf8("a\u00E9")), -1);
    codepage::SetCharsPerHanzi(2);
    EXPECT_EQ(HasDoubleByteChar(Bytes({'a', 0x7F})), 0);
    EXPECT_EQ(HasDoubleByteChar(Bytes({'a', 0x90, 0xDB})), -1);
    EXPECT_EQ(HasDoubleByteChar(QString::fromUtf8("a神")), -1);
}

// Only the Chinese script counts, and both editions agree on every text.
TEST_F(PublicTest, HasHanziCharTakesOnlyTheChineseScript) {
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"", 0}, {"plain <AND> text", 0}, {"Cæsar", 0}, {"café", 0}, {"Lord’s", 0}, {"a\u00A0b", 0},
        {"神", -1}, {"a神", -1}, {"愛", -1}, {"，", -1}, {"「光」", -1}, {"　", -1}, {"ㄅ", -1},
        {"Ａ", -1}, {"\U00020BB7", -1},
    };
    for (const int edition : {1, 2}) {
        codepage::SetCharsPerHanzi(edition);
        for (const Case& c : cases) {
            const QString text = codepage::ToProgramText(QString::fromUtf8(c.text));
            // Palvo cannot hold what GBK lacks (æ, the supplementary planes).
            if (codepage::ToUnicode(text) != QString::fromUtf8(c.text)) continue;
            EXPECT_EQ(HasHanziChar(text), c.expected) << c.text << " in edition " << edition;
        }
    }
}

struct StripCase {
    QString text;
    QString expected;
    const char* why;
};

TEST_F(PublicTest, StripTags) {
    const StripCase cases[] = {
        {"", "", "empty"},
        {"no marks here", "no marks here", "text without < comes back unchanged"},
        {"<B>word</B>", "word", "word between opening and closing mark"},
        {"In <I>the</I> beginning", "In the beginning", "marks inside text"},
        {"a<x>b<y>c<z>", "abc", "mark at the end"},
        {"<a><b>text", "text", "marks next to each other"},
        {"keep this<unclosed and the rest", "keep this", "an unclosed < drops the rest"},
        {"a > b", "a > b", "a lone > is text"},
        {"1 > 0 <B>yes</B>", "1 > 0 yes", "a > before a mark does not hide the mark"},
        {"a<>b", "ab", "an empty mark does not end the scan"},
        {"a< >b<C>c", "abc", "a mark of spaces does not end the scan"},
        {"<only>", "", "a lone mark"},
    };
    for (const StripCase& c : cases) EXPECT_EQ(StripTags(c.text), c.expected) << c.why;
}

TEST_F(PublicTest, NextTagNameTrimsSpacesAndUpperCases) {
    Public().TagScanPos = 1;
    EXPECT_EQ(NextTagName("x<  and  >y"), "AND");
    EXPECT_EQ(Public().TagScanPos, 11);
    Public().TagScanPos = 1;
    EXPECT_EQ(NextTagName("<\tnot\t>"), "\tNOT\t") << "only spaces are trimmed";
}

// Palvo holds GBK bytes as the characters 0x80..0xFF; a mark name carrying
// them keeps every byte as it is, and only a..z are upper-cased.
TEST_F(PublicTest, NextTagNameUpperCasesOnlyAsciiLettersAndKeepsGbkBytes) {
    codepage::SetCharsPerHanzi(2);
    const struct {
        QString name;
        QString expected;
    } cases[] = {
        {Bytes({0xC9, 0xF1}), Bytes({0xC9, 0xF1})},                      // 神
        {Bytes({0xB5, 0xC0}), Bytes({0xB5, 0xC0})},                      // 道: 0xB5 would become U+039C
        {Bytes({0xCE, 0xDF}), Bytes({0xCE, 0xDF})},                      // 0xDF would become "SS"
        {Bytes({0xFF, 0xE0, 0xFE, 0xE9}), Bytes({0xFF, 0xE0, 0xFE, 0xE9})},  // 0xFF would become U+0178
        {"fr" + Bytes({0xD5, 0xC2}) + "z", "FR" + Bytes({0xD5, 0xC2}) + "Z"},
        {"a-z{}`~", "A-Z{}`~"},
    };
    for (const auto& c : cases) {
        Public().TagScanPos = 1;
        EXPECT_EQ(NextTagName("x<" + c.name + ">y"), c.expected) << c.name.toStdString();
        EXPECT_EQ(Public().TagScanPos, c.name.size() + 4);
    }
}

TEST_F(PublicTest, NextTagNameWithoutAMarkLeavesThePosition) {
    const QString texts[] = {"", "plain", "open < only", "x>y"};
    for (const QString& t : texts) {
        Public().TagScanPos = 1;
        EXPECT_EQ(NextTagName(t), "") << t.toStdString();
        EXPECT_EQ(Public().TagScanPos, 1) << t.toStdString();
    }
}

TEST_F(PublicTest, NextTextPieceSteps) {
    const QString text = "ab<T1>cd";
    Public().TagScanPos = 1;
    EXPECT_EQ(NextTextPiece(text), "ab");
    EXPECT_EQ(Public().TagScanPos, 3);
    EXPECT_EQ(NextTextPiece(text), "") << "standing on a mark gives nothing";
    EXPECT_EQ(Public().TagScanPos, 3);
    EXPECT_EQ(NextTagName(text), "T1");
    EXPECT_EQ(Public().TagScanPos, 7);
    EXPECT_EQ(NextTextPiece(text), "cd");
    EXPECT_EQ(Public().TagScanPos, 9);
    EXPECT_EQ(NextTextPiece(text), "") << "beyond the end";
    EXPECT_EQ(Public().TagScanPos, 9);
}

TEST_F(PublicTest, NextTextPieceOfTextWithoutMarks) {
    Public().TagScanPos = 1;
    EXPECT_EQ(NextTextPiece("whole"), "whole");
    EXPECT_EQ(Public().TagScanPos, 6);
    Public().TagScanPos = 3;
    EXPECT_EQ(NextTextPiece("whole"), "ole");
    Public().TagScanPos = 1;
    EXPECT_EQ(NextTextPiece(""), "");
    EXPECT_EQ(Public().TagScanPos, 1);
}

// The search parser's loop: pieces and operators in turn.
TEST_F(PublicTest, ScanningAQueryLoop) {
    const QString query = "love <AND> faith <or > hope <NOT>fear";
    Public().TagScanPos = 1;
    QStringList seen;
    seen << NextTextPiece(query).trimmed();
    for (;;) {
        QString name = NextTagName(query);
        if (name.isEmpty()) break;
        seen << "<" + name + ">" << NextTextPiece(query).trimmed();
    }
    EXPECT_EQ(seen, (QStringList{"love", "<AND>", "faith", "<OR>", "hope", "<NOT>", "fear"}));
}

TEST_F(PublicTest, CutAtNull) {
    EXPECT_EQ(CutAtNull(""), "");
    EXPECT_EQ(CutAtNull("abc"), "abc");
    EXPECT_EQ(CutAtNull(QString("ab") + QChar(0) + "cd"), "ab");
    EXPECT_EQ(CutAtNull(QString(QChar(0)) + "cd"), "");
}

// A private folder is made for the user alone, or taken when it is one
// already; what stands in its place otherwise (a link, a file, a folder open
// to others or of another owner) is refused and left as it was.
TEST_F(PublicTest, APrivateFolderIsTheUsersAloneAndNothingElseIsTakenForOne) {
    QTemporaryDir temp, elsewhere;
    const QString target = elsewhere.path() + "/target";
    ASSERT_TRUE(QDir().mkdir(target));
    struct Case {
        const char* what;
        std::function<bool(const QString& path)> plant;
        bool taken;
        bool rootOnly = false;  // set up only where files can be given away
    } cases[] = {
        {"nothing there", [](const QString&) { return true; }, true},
        {"the user's own folder", [](const QString& path) { return ::mkdir(path.toUtf8(), 0700) == 0; }, true},
        {"a link to a private folder", [&](const QString& path) { return QFile::link(target, path); }, false},
        {"a link to nowhere", [&](const QString& path) { return QFile::link(target + "/none", path); }, false},
        {"a plain file",
         [](const QString& path) {
             QFile file(path);
             return file.open(QIODevice::WriteOnly);
         },
         false},
        {"a folder others may enter",
         [](const QString& path) { return ::mkdir(path.toUtf8(), 0700) == 0 && ::chmod(path.toUtf8(), 0711) == 0; },
         false},
        {"another's folder",
         [](const QString& path) {
             return ::mkdir(path.toUtf8(), 0700) == 0 && ::chown(path.toUtf8(), 65534, 65534) == 0;
         },
         false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString path = temp.path() + "/f" + QString::number(++n);
        if (c.rootOnly && ::geteuid() != 0) continue;
        ASSERT_TRUE(c.plant(path)) << c.what;
        const bool wasThere = QFileInfo(path).exists() || QFileInfo(path).isSymLink();
        EXPECT_EQ(platform::MakePrivateFolder(path + "/"), c.taken) << c.what;
        EXPECT_EQ(platform::IsPrivateFolder(path), c.taken) << c.what;
        if (c.taken) {
            EXPECT_EQ(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                    QFile::ReadUser | QFile::WriteUser | QFile::ExeUser)
                << c.what;
        } else {
            EXPECT_TRUE(wasThere) << c.what;
        }
    }
    EXPECT_TRUE(QDir(target).isEmpty()) << "nothing was made through a link";
    EXPECT_FALSE(QFileInfo::exists(target + "/none"));
    EXPECT_FALSE(platform::MakePrivateFolder(temp.path() + "/missing/sub")) << "under a missing folder";
    EXPECT_FALSE(platform::MakePrivateFolder(""));
}

// Copy and export files go into a folder of their own in the temporary
// folder, one per user and data folder (two spellings of one data folder
// share it), decided once for the run: a temporary folder that stops serving
// later does not move it elsewhere.
TEST_F(PublicTest, TheOwnTempFolderIsOnePerDataFolderAndKeptForTheRun) {
    QTemporaryDir temp, system, data, otherData;
    ASSERT_TRUE(QFile::link(data.path(), otherData.path() + "/same"));
    platform::SetTempPathForTests(temp.path());
    platform::SetFallbackTempPathForTests(system.path());
    platform::SetUserDataFolderForTests(data.path() + "/");
    const QString own = GetOwnTempFolder();
    const QString name = OwnTempFolderName();
    EXPECT_EQ(own, temp.path() + "/" + name + "/");
    EXPECT_TRUE(name.startsWith("lumora-" + QString::number(::geteuid()) + "-")) << name.toStdString();
    EXPECT_FALSE(QFileInfo::exists(own)) << "not made before a file needs it";

    platform::SetUserDataFolderForTests(otherData.path() + "/");
    EXPECT_NE(OwnTempFolderName(), name) << "another data folder";
    EXPECT_NE(GetOwnTempFolder(), own);
    platform::SetUserDataFolderForTests(otherData.path() + "/same/");
    EXPECT_EQ(GetOwnTempFolder(), own) << "the same data folder by another name";

    platform::SetUserDataFolderForTests(data.path() + "/");
    ASSERT_EQ(GetOwnTempFolder(), own);
    temp.remove();  // the temporary folder no longer serves
    ASSERT_EQ(GetTempFolder(), system.path() + "/");
    EXPECT_EQ(GetOwnTempFolder(), own) << "decided once: the clean-up looks where the files went";
}

// A name taken from the user after the run decided on it (another user made
// it first, or a link stands there): the first file's folder is one of the
// user's own instead, made where no one could foresee it, and the run keeps
// it, so that the exit's clean-up looks there.
TEST_F(PublicTest, AnOwnFolderTakenAfterTheDecisionGivesWayToAFreshOneKeptForTheRun) {
    QTemporaryDir temp, data, elsewhere;
    platform::SetTempPathForTests(temp.path());
    platform::SetUserDataFolderForTests(data.path() + "/");
    struct RuntimeUnset {
        const bool wasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
        RuntimeUnset() { qunsetenv("XDG_RUNTIME_DIR"); }
        ~RuntimeUnset() { wasSet ? qputenv("XDG_RUNTIME_DIR", before) : qunsetenv("XDG_RUNTIME_DIR"); }
    } runtime;
    const QString decided = GetOwnTempFolder();
    ASSERT_TRUE(QFile::link(elsewhere.path(), decided.chopped(1)));
    QString reason;
    const QString made = MakeOwnTempFolder(&reason);
    ASSERT_FALSE(made.isEmpty()) << reason.toStdString();
    EXPECT_NE(made, decided);
    EXPECT_TRUE(made.startsWith(decided.chopped(1) + "-")) << made.toStdString();
    EXPECT_TRUE(platform::IsPrivateFolder(made));
    EXPECT_EQ(GetOwnTempFolder(), made) << "kept for the run";
    EXPECT_EQ(MakeOwnTempFolder(), made);
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty()) << "nothing made through the link";
    QDir().rmdir(made);
}

// $TMPDIR when it names a folder where a file can be made, else the system's
// folder; never the filesystem's root, whose files the clean-up would list.
TEST_F(PublicTest, GetTempFolderTakesTmpdirWhenItServesElseTheSystemsNeverTheRoot) {
    QTemporaryDir users, system;
    ASSERT_TRUE(users.isValid() && system.isValid());
    QFile plain(users.path() + "/plain");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString usersFolder = users.path() + "/", systemFolder = system.path() + "/";
    QString upToRoot = users.path();
    for (int i = 0; i < users.path().count('/'); ++i) upToRoot += "/..";

    struct Case {
        const char* what;
        QString users;
        QString system;
        QString expected;
    } cases[] = {
        {"a folder", users.path(), systemFolder, usersFolder},
        {"a folder with its slash", usersFolder, systemFolder, usersFolder},
        {"cut at a zero", users.path() + QChar(0) + "junk", systemFolder, usersFolder},
        {"unset", "", systemFolder, systemFolder},
        {"missing", usersFolder + "missing", systemFolder, systemFolder},
        {"a plain file", usersFolder + "plain", systemFolder, systemFolder},
        {"under a plain file", usersFolder + "plain/sub", systemFolder, systemFolder},
        {"no file can be made in it", "/proc", systemFolder, systemFolder},
        {"relative", "tmp", systemFolder, systemFolder},
        {"the root", "/", systemFolder, systemFolder},
        {"the root by another name", upToRoot, systemFolder, systemFolder},
        {"neither serves", usersFolder + "missing", systemFolder + "missing", ""},
        {"unset, the system's missing", "", "/", ""},
    };
    for (const Case& c : cases) {
        platform::SetTempPathForTests(c.users);
        platform::SetFallbackTempPathForTests(c.system);
        EXPECT_EQ(GetTempFolder(), c.expected) << c.what;
        if (!c.expected.isEmpty()) EXPECT_EQ(TempFolderTried(), c.expected) << c.what;
    }
    platform::SetTempPathForTests(usersFolder + "missing");
    platform::SetFallbackTempPathForTests(systemFolder + "missing");
    EXPECT_EQ(TempFolderTried(), usersFolder + "missing/, " + systemFolder + "missing/");
    platform::SetTempPathForTests("");
    EXPECT_EQ(TempFolderTried(), systemFolder + "missing/");
    EXPECT_EQ(QDir(usersFolder).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"plain"})
        << "the try leaves no file behind";
}

// A $TMPDIR whose bytes are no UTF-8 text cannot be named through the
// toolkit: the system's folder serves, never a folder whose name differs
// (here one named with the replacement character, made to catch that).
TEST_F(PublicTest, ATmpdirThatIsNoUtf8TextGivesTheSystemsFolderNeverAnother) {
    QTemporaryDir users, system;
    ASSERT_TRUE(users.isValid() && system.isValid());
    const QByteArray named = QFile::encodeName(users.path()) + "/caf\xe9";
    ASSERT_EQ(::mkdir(named.constData(), 0700), 0);
    struct RemoveNamed {  // by its bytes: the temporary folder's clean-up cannot name it
        QByteArray path;
        ~RemoveNamed() { ::rmdir(path.constData()); }
    } removeNamed{named};
    ASSERT_TRUE(QDir(users.path()).mkdir(QString::fromUtf8("caf\xef\xbf\xbd")));
    struct RestoreTmpdir {
        const bool wasSet = qEnvironmentVariableIsSet("TMPDIR");
        const QByteArray before = qgetenv("TMPDIR");
        ~RestoreTmpdir() { wasSet ? qputenv("TMPDIR", before) : qunsetenv("TMPDIR"); }
    } restore;
    platform::SetTempPathForTests(std::nullopt);
    platform::SetFallbackTempPathForTests(system.path());
    qputenv("TMPDIR", named);
    EXPECT_EQ(platform::SystemTempPath(), QString());
    EXPECT_EQ(GetTempFolder(), system.path() + "/");
    qputenv("TMPDIR", QFile::encodeName(users.path()));
    EXPECT_EQ(platform::SystemTempPath(), users.path()) << "a name of UTF-8 text is taken as it is";
}

TEST_F(PublicTest, GetWindowsFolderIsTheConfigFolder) {
    QTemporaryDir dir;
    settings::SetConfigFolderForTests(dir.path());
    EXPECT_EQ(GetWindowsFolder(), dir.path() + "/");
    EXPECT_EQ(Public().ApiResult, dir.path().size() + 1);
    settings::SetConfigFolderForTests("");

    // With no settings folder there is none for "system.ini" either: never
    // the root, nor a folder of another name.
    const bool wasSet = qEnvironmentVariableIsSet("LUMORA_CONFIG_DIR");
    const QByteArray before = qgetenv("LUMORA_CONFIG_DIR");
    qputenv("LUMORA_CONFIG_DIR", QFile::encodeName(dir.path()) + "/caf\xe9");
    EXPECT_EQ(GetWindowsFolder(), QString());
    wasSet ? qputenv("LUMORA_CONFIG_DIR", before) : qunsetenv("LUMORA_CONFIG_DIR");
}

TEST_F(PublicTest, ShowHelpOpensOnlyAnExistingFile) {
    QStringList opened;
    platform::SetDesktopOpenerForTests([&](const QString& p) {
        opened << p;
        return true;
    });
    QTemporaryDir dir;
    QString help = dir.path() + "/help.html";
    ShowHelp(nullptr, help);
    ShowHelp(nullptr, "");
    EXPECT_TRUE(opened.isEmpty());
    QFile f(help);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(ShowHelp(nullptr, help));
    EXPECT_EQ(opened, QStringList{help});
}

// The caller tells the user only when the viewer could not be started.
TEST_F(PublicTest, ShowHelpIsFalseOnlyWhenTheViewerCannotStart) {
    bool starts = false;
    platform::SetDesktopOpenerForTests([&](const QString&) { return starts; });
    QTemporaryDir dir;
    const QString help = dir.path() + "/help.html";
    EXPECT_TRUE(ShowHelp(nullptr, help)) << "no file: nothing to show";
    QFile f(help);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_FALSE(ShowHelp(nullptr, help));
    starts = true;
    EXPECT_TRUE(ShowHelp(nullptr, help));
    platform::SetDesktopOpenerForTests(nullptr);
}

TEST_F(PublicTest, OpenDocumentRecordsTheResult) {
    int argc = 1;
    char arg0[] = "public_tests";
    char* argv[] = {arg0, nullptr};
    QCoreApplication app(argc, argv);
    bool answer = false;
    QStringList opened;
    platform::SetDesktopOpenerForTests([&](const QString& p) {
        opened << p;
        return answer;
    });
    OpenDocument("https://example.org/");
    EXPECT_EQ(Public().ApiResult, 0);
    answer = true;
    OpenDocument("https://example.org/");
    EXPECT_EQ(Public().ApiResult, 1);
    EXPECT_EQ(opened.size(), 2);
}

}  // namespace
