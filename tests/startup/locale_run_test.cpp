// The real Ketrin on the built data, started in the locales a user may set:
// one locale decides the interface's script, the script of the Chinese Bible
// text and the help page alike, taken from the environment as the C library
// takes the locale of messages (LC_ALL, else LC_MESSAGES, else LANG).
// LANGUAGE, GNU gettext's list of message catalogues, and LC_CTYPE decide
// nothing.
#include "tests/common/MainWindowFixture.h"
#include "tests/common/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes an executable script; false when it cannot be written.
bool WriteScript(const QString& path, const QByteArray& text) {
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly) || script.write(text) != text.size()) return false;
    script.close();
    return script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

enum class Script { Traditional, Simplified };

std::string Name(Script s) { return s == Script::Traditional ? "traditional" : "simplified"; }

// The script of a text holding one of the two forms, or why it holds neither.
std::string ScriptOf(const QString& text, const QString& traditional, const QString& simplified) {
    if (text.contains(traditional)) return Name(Script::Traditional);
    if (text.contains(simplified)) return Name(Script::Simplified);
    return "neither (" + text.toStdString() + ")";
}

struct Case {
    const char* environment;  // how the user started it, for the messages
    const char* lcAll;
    const char* lcMessages;
    const char* lcCtype;
    const char* lang;
    const char* language;
    Script script;           // the interface's and the help page's
    Script bible;            // the Chinese Bible text's
};

TEST(LocaleRun, OneLocaleDecidesTheInterfaceTheBibleTextAndTheHelpPage) {
    if (!fixture::BuiltDataWindow::Built("version.txt")) GTEST_SKIP() << "the data set is not built";
    const Case cases[] = {
        {"LANG=zh_TW.UTF-8", "", "", "", "zh_TW.UTF-8", "", Script::Traditional, Script::Traditional},
        {"LANG=zh_CN.UTF-8", "", "", "", "zh_CN.UTF-8", "", Script::Simplified, Script::Simplified},
        {"LANG=en_US.UTF-8", "", "", "", "en_US.UTF-8", "", Script::Simplified, Script::Traditional},
        {"LC_ALL=zh_CN.UTF-8 LANG=zh_TW.UTF-8", "zh_CN.UTF-8", "zh_TW.UTF-8", "", "zh_TW.UTF-8", "",
         Script::Simplified, Script::Simplified},
        {"LANG=zh_CN.UTF-8 LC_MESSAGES=en_US.UTF-8", "", "en_US.UTF-8", "", "zh_CN.UTF-8", "", Script::Simplified,
         Script::Traditional},
        {"LANG=en_US.UTF-8 LC_MESSAGES=zh_TW.UTF-8", "", "zh_TW.UTF-8", "", "en_US.UTF-8", "", Script::Traditional,
         Script::Traditional},
        {"LANG=en_US.UTF-8 LANGUAGE=zh_TW", "", "", "", "en_US.UTF-8", "zh_TW", Script::Simplified,
         Script::Traditional},
        {"LANG=zh_CN.UTF-8 LANGUAGE=zh_TW:zh", "", "", "", "zh_CN.UTF-8", "zh_TW:zh", Script::Simplified,
         Script::Simplified},
        {"LANG=zh_TW.UTF-8 LC_CTYPE=zh_CN.UTF-8", "", "", "zh_CN.UTF-8", "zh_TW.UTF-8", "", Script::Traditional,
         Script::Traditional},
    };

    fixture::ProgramRun run;
    ASSERT_TRUE(fixture::CopyTree(fixture::BuiltDataDir(), run.Folder().Data()));
    ASSERT_TRUE(run.WriteSettingsFile(fixture::kQuietStart));
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // The desktop's opener finds no browser for the help page (as xdg-open
    // says with status 3), so the program says so in the interface's script,
    // naming the page; the text viewer keeps a copy of the export it is given.
    const QString bin = temp.filePath("bin"), viewed = temp.filePath("viewed.txt");
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(WriteScript(bin + "/xdg-open", "#!/bin/sh\nexit 3\n"));
    ASSERT_TRUE(WriteScript(temp.filePath("viewer"), "#!/bin/sh\ncp \"$1\" \"$0.part\" && mv \"$0.part\" '" +
                                                       QFile::encodeName(viewed) + "'\n"));
    run.SetEnvironment("PATH", bin + ":" + qEnvironmentVariable("PATH"));
    run.SetEnvironment("LUMORA_TEXT_VIEWER", temp.filePath("viewer"));
    run.SetEnvironment("LUMORA_LCID", "");  // the test runs' fixed locale number off: the environment's decides
    // Genesis 1:3 of the Chinese version exported; once its file is viewed, the
    // help key; once its message is logged, the quit.
    const QString actions = "export:cunpshen,verse,1:1:3,1:1:3;await:" + viewed + ";key:F1;await:" +
                            run.MessageBoxLog() + ";quit";

    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        QFile::remove(viewed);
        QFile::remove(run.MessageBoxLog());
        run.SetEnvironment("LC_ALL", c.lcAll);
        run.SetEnvironment("LC_MESSAGES", c.lcMessages);
        run.SetEnvironment("LC_CTYPE", c.lcCtype);
        run.SetEnvironment("LANG", c.lang);
        run.SetEnvironment("LANGUAGE", c.language);
        ASSERT_EQ(run.Run(actions), 0) << "the run did not end by itself";
        // One message, over several lines: the head, the reason, the page's path.
        const QString message = ReadText(run.MessageBoxLog());
        EXPECT_EQ(ScriptOf(message, "無法開啟使用說明", "无法打开使用说明"), Name(c.script)) << "the interface";
        EXPECT_EQ(ScriptOf(message, "guide.zh-Hant.html", "guide.zh-Hans.html"), Name(c.script)) << "the help page";
        EXPECT_EQ(ScriptOf(ReadText(viewed), "神說", "神说"), Name(c.bible)) << "the Bible text";
    }
}

}  // namespace
