#include "tools/databuilder/MainSchema.h"

namespace databuilder {

namespace {

using dao::FieldDef;
using dao::FieldType;
using dao::IndexDef;

FieldDef Text(const char* name) { return {name, FieldType::Text}; }
FieldDef Memo(const char* name) { return {name, FieldType::Memo}; }
FieldDef Long(const char* name) { return {name, FieldType::Long}; }
FieldDef AutoNumber(const char* name) { return {name, FieldType::AutoNumber}; }

IndexDef Unique(const char* name, const char* field) { return {name, {field}, true}; }
IndexDef Plain(const char* name, const char* field) { return {name, {field}, false}; }

std::vector<TableDef> MakeShippedTextTables() {
    return {
        // Interface texts by number; loaded in "code" order.
        {"string", {Long("code"), Text("big5string"), Text("gbstring")},
         {Unique("code", "code")}, "string.tsv", {"role"}},
        // Marker signs 0 to 10 inside stored texts (tone marks, commentary brackets).
        {"contentsign", {Long("code"), Text("big5string"), Text("gbstring")},
         {Unique("code", "code")}, "contentsign.tsv", {"role"}},
        // Sign lists, read without an index in the order written.
        {"hzsign", {Text("big5string"), Text("gbstring")}, {}, "hzsign.tsv", {"role"}},
        {"rhzsign", {Text("big5string"), Text("gbstring")}, {}, "rhzsign.tsv", {}},
        // Book table; the book number is the row's place in "Primarykey" order.
        {"volume",
         {Long("id"), Text("tablename"), Long("chaptersum"), Text("gbname"), Text("gbsimname"),
          Text("ename"), Text("esimname")},
         {Unique("Primarykey", "id")}, "volume.tsv", {}},
        // Pinyin syllable (no tone digit) to zhuyin.
        {"py_zy", {Text("pinyin"), Text("zhuyinbig5"), Text("zhuyingb")},
         {Unique("PrimaryKey", "pinyin")}, "py_zy.tsv", {"note"}},
    };
}

std::vector<TableDef> MakeUserTables() {
    // "id" of "BookMark" and "MarkColor" is given by the database on append:
    // their writers never set it.
    return {
        {"BookMark", {AutoNumber("id"), Text("title"), Text("date"), Memo("content")},
         {Unique("PrimaryKey", "id")}, {}, {}},
        {"MarkColor",
         {AutoNumber("id"), Text("Nature"), Long("Volume"), Long("Chapter"), Text("Version"),
          Text("MarkArea"), Long("Color"), Long("status")},
         {Unique("Id", "id")}, {}, {}},
        {"NotePad",
         {Text("id"), Text("version"), Text("nature"), Long("volume"), Long("chapter"),
          Long("paraghid"), Long("wordid"), Long("X"), Long("Y"), Long("status"), Text("date"),
          Memo("content")},
         {Unique("Id", "id")}, {}, {}},
        // "date" holds the time of the last search as sortable text
        // (yyyy-MM-dd hh:mm:ss), so index "Date" runs in time order.
        {"find",
         {Long("id"), Text("condition"), Text("selfind"), Text("version"), Text("from"), Text("to"),
          Text("date")},
         {Unique("PrimaryKey", "id"), Plain("Date", "date")}, {}, {}},
    };
}

}  // namespace

const std::vector<TableDef>& ShippedTextTables() {
    static const std::vector<TableDef> tables = MakeShippedTextTables();
    return tables;
}

const TableDef& TipsTable() {
    static const TableDef tips{"tips", {Text("name"), {"photo", FieldType::Binary}},
                                {Unique("PrimaryKey", "name")}, "tips.tsv", {}};
    return tips;
}

const std::vector<TableDef>& UserTables() {
    static const std::vector<TableDef> tables = MakeUserTables();
    return tables;
}

void CreateTableFromDef(dao::Database& db, const TableDef& table) {
    db.CreateTable(table.name, table.fields);
    for (const auto& index : table.indexes) db.CreateIndex(table.name, index);
}

}  // namespace databuilder
