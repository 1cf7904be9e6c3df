/*
 * Reads "version.txt" into the table of installed versions and answers which content kinds a
 * version offers. LoadVersionTable() empties the shared state behind VersionBas(), parses each
 * line that holds a comma into a record numbered from 1, then gives the records their kinds and
 * their stored pane settings. The lookups at the end work on that state, so they find no version
 * before a load. An unknown version number leads to a fallback value, not to an access outside the
 * table.
 */
#include "startup/VersionBas.h"

#include "platform/CodePage.h"
#include "platform/MsgBox.h"
#include "startup/MainBas.h"
#include "startup/SettingsBas.h"
#include "startup/TextTables.h"

#include <QFile>
#include <QTextStream>

namespace {

// A flag field is set when its leading number is exactly 1 (an empty field is 0).
int FlagField(const QString& field) {
    // The scan stops at the first character that is no digit or point, so "1 x" and "+1.0" give
    // -1, while "10", "-1" and an empty field give 0.
    const QString text = field.trimmed();
    int end = 0;
    if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
    while (end < text.size() && (text[end].isDigit() || text[end] == '.')) ++end;
    bool ok = false;
    const double value = text.left(end).toDouble(&ok);
    return ok && value == 1.0 ? -1 : 0;
}

// Takes the text before the next "," (trimmed) and leaves the rest, trimmed.
QString TakeField(QString& rest) {
    const int comma = rest.indexOf(',');
    // The last field has no comma after it and is taken whole. Further calls on a short line then
    // get an empty field, which reads as flag 0.
    if (comma < 0) {
        QString field = TrimSpaces(rest);
        rest.clear();
        return field;
    }
    QString field = TrimSpaces(rest.left(comma));
    rest = TrimSpaces(rest.mid(comma + 1));
    return field;
}

VersionRec ParseVersionLine(QString rest) {
    VersionRec v;
    // TakeField cuts the line from the left, so these calls must stay in the order of the fields
    // in the line.
    v.Id = TakeField(rest).toLower();
    v.ShortName = TakeField(rest).toUpper();
    v.LongName = TakeField(rest);
    v.DbName = TakeField(rest).toLower();
    v.Chinese = FlagField(TakeField(rest));
    v.HasParagh = FlagField(TakeField(rest));
    v.HasOutline = FlagField(rest);  // field 7: the whole remaining text
    // Case changes are made on Unicode text: in the code-page form a GBK byte
    // held as a Latin-1 character would be changed too.
    for (QString* field : {&v.Id, &v.ShortName, &v.LongName, &v.DbName}) {
        *field = codepage::ToProgramText(*field);
    }
    return v;
}

// Every branch adds BIBLE first, and the fallbacks rely on it: Natures[1] replaces a kind the
// version lacks.
void SetNatures(VersionRec& v) {
    auto add = [&v](const QString& code, const QString& name) {
        // The count goes up before the entry is written, so slot 0 stays unused.
        v.Natures[++v.NatureCount] = NaturePair{code, name};
    };
    v.NatureCount = 0;
    if (v.Id == "cunpshen" || v.Id == "cunpgod") {
        add("BIBLE", UiString(31));
        if (IsRelease2()) {
            add("PINYIN", UiString(51));
            add("ZHUYIN", UiString(52));
        }
    } else if (v.Id == "gnt") {
        add("BIBLE", "Bible");
        add("INTRO", "Intro.");
    } else if (v.Id == "tcv") {
        add("BIBLE", UiString(31));
        add("INTRO", UiString(17));
    } else {
        add("BIBLE", "Bible");
    }
}

bool HasNature(const VersionRec& v, const QString& code) {
    for (int k = 1; k <= v.NatureCount; ++k) {
        if (v.Natures[k].Code == code) return true;
    }
    return false;
}

// Release "2.0" opens on the phonetic panes: version 1 in pinyin, version 2
// in zhuyin.
QString DefaultKind(int i) {
    if (!IsRelease2()) return "BIBLE";
    return i == 1 ? "PINYIN" : i == 2 ? "ZHUYIN" : "BIBLE";
}

// Needs SetNatures() first, since the kind is checked against the version's list. Version 2, pane
// 3 reads "Nature2_3". If version 1 is "kjv" under release "2.0", the default PINYIN is not
// offered and the pane gets BIBLE.
void ReadPaneKinds(VersionRec& v, int i) {
    for (int s = 1; s <= 4; ++s) {
        const QString suffix = QString("%1_%2").arg(i).arg(s);
        v.ParaghFlag[s] = v.HasParagh ? ReadBoolSetting("ParaghFlag" + suffix, true) : 0;
        const QString kind = ReadTextSetting("Nature" + suffix, DefaultKind(i));
        v.Nature[s] = HasNature(v, kind) ? kind : v.Natures[1].Code;
    }
}

// nullptr outside 1..VersionCount, the empty entry 0 included. The pointer leads into the vector,
// so it must not be kept across a load.
const VersionRec* Version(int version) {
    const VersionBasState& s = VersionBas();
    if (version < 1 || version > s.VersionCount) return nullptr;
    return &s.VersionTable[version];
}

}  // namespace

VersionBasState& VersionBas() {
    static VersionBasState state;
    return state;
}

void ResetVersionBasForTests() { VersionBas() = VersionBasState(); }

QString TrimSpaces(const QString& text) {
    int from = 0, to = int(text.size());
    while (from < to && text[from] == ' ') ++from;
    while (to > from && text[to - 1] == ' ') --to;
    return text.mid(from, to - from);
}

QString VersionListPath() {
    const MainBasState& m = MainBas();
    if (m.ReleaseVersion != "2.0") return m.DataPath + "version.txt";
    return m.DataPath + (m.LocaleKind == 1 ? "big5/" : "gb/") + "version.txt";
}

bool LoadVersionTable() {
    VersionBasState& s = VersionBas();
    // The fresh state brings its empty entry 0 along, so the first parsed line lands at index 1.
    s = VersionBasState();
    const QString path = VersionListPath();
    QFile file(path);
    if (!file.exists()) {
        platform::MsgBox(codepage::ToProgramTextWhole("Can't find " + path), MainBas().WindowTitle);
        return false;
    }
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QString line = TrimSpaces(in.readLine());
            if (!line.contains(',')) continue;
            s.VersionTable.push_back(ParseVersionLine(line));
            ++s.VersionCount;
        }
    }
    for (int i = 1; i <= s.VersionCount; ++i) {
        SetNatures(s.VersionTable[i]);
        ReadPaneKinds(s.VersionTable[i], i);
    }
    return true;
}

// Ids are stored in lower case and compared exactly, so `id` must be lower case too. 0 means not
// found, which the other lookups take as no version.
int FindVersionIndex(const QString& id) {
    const VersionBasState& s = VersionBas();
    for (int i = 1; i <= s.VersionCount; ++i) {
        if (s.VersionTable[i].Id == id) return i;
    }
    return 0;
}

QString GetValidNature(const QString& kind, int version) {
    const VersionRec* v = Version(version);
    if (!v || v->NatureCount == 0) return kind;
    return HasNature(*v, kind) ? kind : v->Natures[1].Code;
}

// An unknown kind counts as the first one, so stepping on from it leads to the second where there
// is one.
int GetNatureIndex(const QString& kind, int version) {
    const VersionRec* v = Version(version);
    if (!v) return 1;
    for (int k = 1; k <= v->NatureCount; ++k) {
        if (v->Natures[k].Code == kind) return k;
    }
    return 1;
}

// With three kinds, stepping back from the first gives 1 - 1 = 0, which wraps to 3.
int GetPrevNatureIndex(const QString& kind, int version) {
    const VersionRec* v = Version(version);
    const int count = v ? v->NatureCount : 0;
    const int p = GetNatureIndex(kind, version) - 1;
    return p < 1 ? count : p;
}

// With three kinds, 3 + 1 = 4 passes the count and wraps to 1.
int GetNextNatureIndex(const QString& kind, int version) {
    const VersionRec* v = Version(version);
    const int count = v ? v->NatureCount : 0;
    const int p = GetNatureIndex(kind, version) + 1;
    return p > count ? 1 : p;
}
