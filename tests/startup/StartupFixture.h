#pragma once
// Tiny data folders for the start-up tests: a main database with just the rows
// a test needs, "version.txt" and "pysign.txt", and a private settings store.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace dao { class Database; }

namespace fixture {

constexpr const char* kMainPassword = "Kq9!Tz7#Wm2";

// A QApplication for the whole test run (offscreen).
void EnsureApp();

// Resets every module the start-up touches, registers the kinds of pane as
// the program's entries do (mainwindow/PaneKindSetup.h), points the settings
// store at a fresh folder and the user's data folder at its subfolder
// "userdata/", and silences message boxes into Messages().
void ResetProgramState(const QString& configFolder);

struct Message {
    QString text;
    QString title;
};
std::vector<Message>& Messages();

struct MainDbContent {
    bool stringTable = true;
    bool volumeTable = true;
    bool contentSignTable = true;
    bool hzSignTables = true;
    int volumeRows = 3;  // books 1..n
};

// Builds "vorla.idx" at `path`: UI strings 1, 2 and 5 (big5 "B<code>",
// gb "G<code>"), `volumeRows` books, content signs 0 and 10, two hzsign and
// two rhzsign rows, VerseSum_cunp and VerseSum_kjv with chapter 1:1 of book 1.
void BuildMainDb(const QString& path, const MainDbContent& content = {},
                 const QString& password = kMainPassword);

// A program folder with data/, the main database, "version.txt" and "pysign.txt".
class ProgramFolder {
public:
    ProgramFolder();
    // Writes the settings store's pending values while the folder stands: the
    // store would write them when the process ends, making the folder again.
    ~ProgramFolder();
    QString App() const;    // ends in "/"
    QString Data() const;   // App() + "data/"
    QString Config() const; // a settings folder of its own
    // The user's data folder that goes with Config() (ResetProgramState,
    // ProgramRun), and the user's main database there, which the program
    // makes from Data() + "vorla.idx" at its first start.
    QString UserData() const;  // Config() + "userdata/"
    QString UserMainDb() const;
    void WriteDataFile(const QString& name, const QByteArray& content) const;
    void RemoveDataFile(const QString& name) const;

private:
    QTemporaryDir dir_;
};

// Opens the fixture's main database as the program's MainDb (read-write).
void OpenMainDb(const QString& path);

}  // namespace fixture
