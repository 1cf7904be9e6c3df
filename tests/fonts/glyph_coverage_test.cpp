// Every distinct character of the built data set (the version databases'
// verses, paragraphs, headings, introductions and commentary, in both Chinese
// data folders, and the main database's texts) has a glyph in the faces the
// program maps, so none is ever drawn as an empty box. A failure lists the
// characters that would fall back to a box.
#include "platform/FontMap.h"
#include "platform/System.h"
#include "tests/bibletexts/BuiltData.h"

#include <QFont>
#include <QRawFont>

#include <gtest/gtest.h>

#include <map>


using namespace builtdata;

namespace {

// Where a character was first seen, for the report.
using CharacterSet = std::map<char32_t, QString>;

void CollectTexts(dao::Database& db, const QString& dbName, CharacterSet& seen) {
    for (const QString& table : db.TableNames()) {
        auto rs = db.OpenRecordset(table);
        const QStringList fields = rs->FieldNames();
        for (; !rs->Eof(); rs->MoveNext()) {
            for (const QString& field : fields) {
                const QVariant value = rs->Fields(field).Value();
                if (value.typeId() != QMetaType::QString) continue;  // numbers and pictures
                for (char32_t c : value.toString().toUcs4())
                    if (!seen.count(c)) seen[c] = dbName + ":" + table + "." + field;
            }
        }
        rs->Close();
    }
}

CharacterSet CollectDataSet() {
    CharacterSet seen;
    for (const VersionEntry& v : ReadVersionList()) {
        for (bool simplified : v.Chinese() ? std::vector<bool>{false, true} : std::vector<bool>{false}) {
            const QString path = VersionDbPath(v, simplified);
            auto db = OpenVersionDb(path);
            if (db) CollectTexts(*db, v.Id() + (simplified ? "(simplified)" : ""), seen);
        }
    }
    auto main = OpenMainDb();
    if (main) CollectTexts(*main, "vorla", seen);
    return seen;
}

// Characters that are never drawn as glyphs: line ends, tabs and other controls.
bool Drawn(char32_t c) {
    const QChar::Category cat = QChar::category(c);
    return cat != QChar::Other_Control && cat != QChar::Separator_Line && cat != QChar::Separator_Paragraph &&
           c != 0xFEFF;
}

// Whether one installed family (without Qt's own fallbacks) has a glyph.
bool FamilyHas(const QString& family, char32_t c) {
    static std::map<QString, QRawFont> raw;
    auto it = raw.find(family);
    if (it == raw.end()) {
        QFont font(family);
        font.setPixelSize(16);
        font.setStyleStrategy(QFont::NoFontMerging);
        it = raw.emplace(family, QRawFont::fromFont(font)).first;
    }
    return it->second.supportsCharacter(c);
}

bool FaceHas(const QString& face, char32_t c) {
    for (const QString& family : platform::FontFamiliesFor(face))
        if (FamilyHas(family, c)) return true;
    return false;
}

QString Describe(char32_t c, const QString& where) {
    return QString("U+%1 %2 (%3)")
        .arg(uint(c), 4, 16, QChar('0'))
        .arg(QString::fromUcs4(&c, 1))
        .arg(where)
        .toUpper();
}

TEST(GlyphCoverage, EveryCharacterOfTheDataSetHasAGlyphInTheMappedFaces) {
    if (DataDir().isEmpty()) GTEST_SKIP() << "the data set is not built (run the build's data target)";
    const CharacterSet seen = CollectDataSet();
    ASSERT_GT(seen.size(), 800u) << "the Chinese sample alone holds hundreds of characters";
    // The pane faces (Verdana by default, Times New Roman and Arial), and
    // MingLiU of the Ketrin tool windows, in both locale kinds.
    for (int lcid : {1033, 2052}) {
        platform::SetSystemLcidForTests(lcid);
        for (const char* face : {"verdana", "Times New Roman", "Arial", "MingLiU"}) {
            QStringList boxes;
            for (const auto& [c, where] : seen)
                if (Drawn(c) && !FaceHas(face, c)) boxes << Describe(c, where);
            EXPECT_TRUE(boxes.isEmpty()) << face << " (locale " << lcid << ") draws " << boxes.size()
                                         << " characters as boxes:\n"
                                         << boxes.join('\n').toStdString();
        }
    }
    platform::SetSystemLcidForTests(0);
}

}  // namespace

