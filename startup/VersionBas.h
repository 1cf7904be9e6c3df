#pragma once
// The installed Bible versions from "version.txt", with each version's content
// kinds and, per text pane record 1..4, the kind shown and the layout.
#include <QString>
#include <array>
#include <vector>

struct NaturePair {
    QString Code;  // "BIBLE", "INTRO", "PINYIN", "ZHUYIN"
    QString Name;
};

struct VersionRec {
    QString ShortName;
    QString LongName;
    QString Id;
    QString DbName;
    int HasParagh = 0;
    int HasOutline = 0;
    int Chinese = 0;
    std::array<NaturePair, 11> Natures;  // 1..NatureCount used
    int NatureCount = 0;
    int FindChecked = 0;
    std::array<QString, 5> Nature;       // per pane record 1..4
    std::array<int, 5> ParaghFlag{};     // per pane record 1..4, -1 paragraph layout
};

struct VersionBasState {
    std::vector<VersionRec> VersionTable{VersionRec()};  // entry 0 stays empty
    int VersionCount = 0;
};

VersionBasState& VersionBas();
void ResetVersionBasForTests();

// Removes spaces (only spaces) from both ends.
QString TrimSpaces(const QString& text);

// The version list: DataPath + "version.txt"; under release "2.0" the one of
// the script's folder, "big5/version.txt" for locale kind 1, else "gb/version.txt".
QString VersionListPath();
// Fills the table from the version list. A missing file shows "Can't find " +
// path and returns false: the program must end. Under release "2.0" the two
// Chinese Union editions also offer "PINYIN" and "ZHUYIN", and a pane record
// without a stored kind shows version 1 in pinyin and version 2 in zhuyin.
bool LoadVersionTable();
int FindVersionIndex(const QString& id);
QString GetValidNature(const QString& kind, int version);
int GetNatureIndex(const QString& kind, int version);
int GetPrevNatureIndex(const QString& kind, int version);
int GetNextNatureIndex(const QString& kind, int version);
