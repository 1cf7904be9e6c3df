// The query forms callers write, turned into SQLite text whose every value is
// a bound parameter, and the case-folding LIKE those queries use.
//
//   select * | field {, field} from table
//     [where condition] [order by field {, field}]
//   condition:  term {and|or term}, with parentheses
//   term:       field = value | field like 'pattern' | field not like 'pattern'
//   value:      'text' | "text" (a doubled quote is one quote) | number
//
// Keywords in any case. In a pattern "*" is any run of characters and every
// other character stands for itself.
#include "platform/DaoInternal.h"

#include <QChar>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <memory>
#include <string>
#include <string_view>

namespace dao {
namespace {

// ---------------------------------------------------------------- LIKE

// Appends `utf8` to `out` case-folded, still as UTF-8: a folded pattern found
// in folded text always starts and ends on whole characters, so the search can
// run on bytes. Malformed bytes become U+FFFD, which matches only itself.
void AppendFolded(std::string& out, const unsigned char* utf8, int length) {
    const size_t start = out.size();
    // Worst case: every byte malformed, each one a 3-byte U+FFFD (a folded
    // well-formed character takes at most 1.5 times its bytes).
    out.resize(start + static_cast<size_t>(length) * 3 + 4);
    char* write = out.data() + start;
    const auto put = [&write](char32_t code) {
        if (code < 0x80) {
            *write++ = static_cast<char>(code);
        } else if (code < 0x800) {
            *write++ = static_cast<char>(0xC0 | (code >> 6));
            *write++ = static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            *write++ = static_cast<char>(0xE0 | (code >> 12));
            *write++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            *write++ = static_cast<char>(0x80 | (code & 0x3F));
        } else {
            *write++ = static_cast<char>(0xF0 | (code >> 18));
            *write++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            *write++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            *write++ = static_cast<char>(0x80 | (code & 0x3F));
        }
    };
    int i = 0;
    while (i < length) {
        const unsigned char lead = utf8[i];
        if (lead < 0x80) {
            *write++ = static_cast<char>(static_cast<unsigned>(lead - 'A') < 26u ? lead + 32 : lead);
            ++i;
            continue;
        }
        int extra = 0;
        char32_t code = 0;
        if ((lead & 0xE0) == 0xC0) { extra = 1; code = lead & 0x1F; }
        else if ((lead & 0xF0) == 0xE0) { extra = 2; code = lead & 0x0F; }
        else if ((lead & 0xF8) == 0xF0) { extra = 3; code = lead & 0x07; }
        else { put(0xFFFD); ++i; continue; }
        if (i + extra >= length) {  // cut short at the end
            put(0xFFFD);
            break;
        }
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = utf8[i + k];
            if ((next & 0xC0) != 0x80) { valid = false; break; }
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid || code > 0x10FFFF) { put(0xFFFD); ++i; continue; }
        put(QChar::toCaseFolded(code));
        i += extra + 1;
    }
    out.resize(static_cast<size_t>(write - out.data()));
}

// `utf8` case-folded as AppendFolded folds it, in `buffer`. Text that is all
// ASCII (most verses of an English Bible) takes one simple pass.
std::string_view FoldedText(std::string& buffer, const unsigned char* utf8, int length) {
    const auto size = static_cast<size_t>(length);
    if (buffer.size() < size) buffer.resize(size);
    char* write = buffer.data();
    unsigned char high = 0;
    size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time; a byte from 0x80 up is negative here, so it
    // is never taken for a capital.
    const __m128i beforeA = _mm_set1_epi8('A' - 1);
    const __m128i afterZ = _mm_set1_epi8('Z' + 1);
    const __m128i toLower = _mm_set1_epi8(32);
    int highBits = 0;
    for (; i + 16 <= size; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(utf8 + i));
        const __m128i capital = _mm_and_si128(_mm_cmpgt_epi8(bytes, beforeA), _mm_cmplt_epi8(bytes, afterZ));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(write + i), _mm_add_epi8(bytes, _mm_and_si128(capital, toLower)));
        highBits |= _mm_movemask_epi8(bytes);
    }
    if (highBits != 0) high = 0x80;
#endif
    for (; i < size; ++i) {
        const unsigned char byte = utf8[i];
        high |= byte;
        write[i] = static_cast<char>(static_cast<unsigned char>(byte - 'A') < 26u ? byte + 32 : byte);
    }
    if ((high & 0x80) == 0) return {buffer.data(), size};
    buffer.clear();
    AppendFolded(buffer, utf8, length);
    return buffer;
}

// A pattern cut at its stars, each segment case-folded.
struct LikePattern {
    std::vector<std::string> segments;  // one more than the stars
};

LikePattern CompilePattern(const unsigned char* utf8, int length) {
    std::string folded;
    AppendFolded(folded, utf8, length);
    LikePattern pattern;
    pattern.segments.emplace_back();
    for (char c : folded) {
        if (c == '*') pattern.segments.emplace_back();
        else pattern.segments.back().push_back(c);
    }
    return pattern;
}

bool Matches(const LikePattern& pattern, std::string_view text) {
    const auto& segments = pattern.segments;
    if (segments.size() == 1) return text == segments.front();
    const std::string& first = segments.front();
    const std::string& last = segments.back();
    if (text.size() < first.size() + last.size()) return false;
    if (text.substr(0, first.size()) != first) return false;
    if (text.substr(text.size() - last.size()) != last) return false;
    // The middle segments, leftmost first, between the two ends.
    const std::string_view middle = text.substr(0, text.size() - last.size());
    size_t from = first.size();
    for (size_t i = 1; i + 1 < segments.size(); ++i) {
        const std::string& segment = segments[i];
        if (segment.empty()) continue;
        const size_t found = middle.find(segment, from);
        if (found == std::string_view::npos) return false;
        from = found + segment.size();
    }
    return true;
}

void DeletePattern(void* pattern) { delete static_cast<LikePattern*>(pattern); }

// dao_like(pattern, value): 1 or 0; NULL when either is NULL, so that neither
// "like" nor "not like" selects a row without a value.
void LikeFunction(sqlite3_context* context, int, sqlite3_value** args) {
    if (sqlite3_value_type(args[0]) == SQLITE_NULL || sqlite3_value_type(args[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    auto* pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(context, 0));
    std::unique_ptr<LikePattern> compiled;
    if (!pattern) {
        compiled = std::make_unique<LikePattern>(CompilePattern(sqlite3_value_text(args[0]), sqlite3_value_bytes(args[0])));
        pattern = compiled.get();
    }
    thread_local std::string buffer;
    const std::string_view text = FoldedText(buffer, sqlite3_value_text(args[1]), sqlite3_value_bytes(args[1]));
    sqlite3_result_int(context, Matches(*pattern, text) ? 1 : 0);
    // Kept for the following rows; SQLite may free it at once.
    if (compiled) sqlite3_set_auxdata(context, 0, compiled.release(), DeletePattern);
}

// ---------------------------------------------------------------- tokens

struct Token {
    enum Type { Word, Number, Text, Symbol, End };
    Type type = End;
    QString text;  // a word as written, a number's digits, a text's value, a symbol
};

class Parser {
public:
    Parser(const DatabaseImpl& db, const QString& sql) : db_(db), sql_(sql) { Next(); }

    TranslatedQuery Translate() {
        ExpectWord("select");
        QStringList fields;
        if (IsSymbol("*")) {
            Next();
        } else {
            fields = FieldList();
        }
        ExpectWord("from");
        if (token_.type != Token::Word) Unsupported();
        table_ = &db_.RequireTable(token_.text);
        Next();

        QStringList columns;
        if (fields.isEmpty()) {
            for (const QString& column : table_->columns) columns << QuoteName(column);
        } else {
            for (const QString& field : fields) columns << Column(field);
        }
        QString sql = QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QLatin1Char(',')), QuoteName(table_->name));
        if (IsWord("where")) {
            Next();
            // Named as such, not as a field "order" or a fault at the end.
            if (token_.type == Token::End || StartsOrderBy()) EmptyWhere();
            sql += QStringLiteral(" WHERE ") + Or(0);
        }
        QStringList order;
        if (IsWord("order")) {
            Next();
            ExpectWord("by");
            for (const QString& field : FieldList()) order << Column(field);
        }
        order << QStringLiteral("rowid");  // ties keep the order rows were added
        sql += QStringLiteral(" ORDER BY ") + order.join(QLatin1Char(','));
        if (token_.type != Token::End) Unsupported();
        return {sql, std::move(params_)};
    }

private:
    static constexpr int kMaxDepth = 64;

    [[noreturn]] void Unsupported() const {
        const QString near = token_.type == Token::End ? QStringLiteral("at its end")
                                                       : QStringLiteral("at \"%1\"").arg(sql_.mid(tokenStart_, 40));
        db_.Fail(QStringLiteral("unsupported SQL %1: %2").arg(near, sql_));
    }

    [[noreturn]] void EmptyWhere() const {
        db_.Fail(QStringLiteral("unsupported SQL: the where clause is empty: %1").arg(sql_));
    }

    // "order by" next, looking one word ahead without moving.
    bool StartsOrderBy() {
        if (!IsWord("order")) return false;
        const qsizetype pos = pos_, start = tokenStart_;
        const Token token = token_;
        Next();
        const bool orderBy = IsWord("by");
        pos_ = pos;
        tokenStart_ = start;
        token_ = token;
        return orderBy;
    }

    bool IsWord(const char* word) const {
        return token_.type == Token::Word && token_.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool IsSymbol(const char* symbol) const { return token_.type == Token::Symbol && token_.text == QLatin1String(symbol); }
    void ExpectWord(const char* word) {
        if (!IsWord(word)) Unsupported();
        Next();
    }

    QStringList FieldList() {
        QStringList fields;
        for (;;) {
            if (token_.type != Token::Word) Unsupported();
            fields << token_.text;
            Next();
            if (!IsSymbol(",")) return fields;
            Next();
        }
    }

    QString Column(const QString& field) const {
        const int column = table_->FindColumn(field);
        if (column < 0) db_.Fail(QStringLiteral("missing field \"%1\" in table \"%2\"").arg(field, table_->name));
        return QuoteName(table_->columns[column]);
    }

    QString Or(int depth) {
        QString sql = And(depth);
        while (IsWord("or")) {
            Next();
            sql += QStringLiteral(" OR ") + And(depth);
        }
        return sql;
    }

    QString And(int depth) {
        QString sql = Term(depth);
        while (IsWord("and")) {
            Next();
            sql += QStringLiteral(" AND ") + Term(depth);
        }
        return sql;
    }

    QString Term(int depth) {
        if (IsSymbol("(")) {
            if (depth >= kMaxDepth) Unsupported();
            Next();
            if (IsSymbol(")")) EmptyWhere();
            const QString inner = Or(depth + 1);
            if (!IsSymbol(")")) Unsupported();
            Next();
            return QLatin1Char('(') + inner + QLatin1Char(')');
        }
        if (token_.type != Token::Word || IsWord("not")) Unsupported();
        const QString column = Column(token_.text);
        Next();
        if (IsSymbol("=")) {
            Next();
            return column + QStringLiteral(" = ") + Value();
        }
        bool negated = false;
        if (IsWord("not")) {
            negated = true;
            Next();
        }
        if (!IsWord("like")) Unsupported();
        Next();
        if (token_.type != Token::Text) Unsupported();
        const QString like = QStringLiteral("dao_like(%1, %2)").arg(Param(TextCell(token_.text)), column);
        Next();
        return negated ? QStringLiteral("NOT ") + like : like;
    }

    QString Value() {
        if (token_.type == Token::Text) {
            const QString param = Param(TextCell(token_.text));
            Next();
            return param;
        }
        bool negative = false;
        if (IsSymbol("-")) {
            negative = true;
            Next();
        }
        if (token_.type != Token::Number) Unsupported();
        const QString digits = (negative ? QStringLiteral("-") : QString()) + token_.text;
        Cell cell;
        bool ok = false;
        cell.i = digits.toLongLong(&ok);
        if (ok) {
            cell.kind = Cell::Integer;
        } else {
            cell.d = digits.toDouble(&ok);
            if (!ok) Unsupported();
            cell.kind = Cell::Real;
        }
        Next();
        return Param(cell);
    }

    static Cell TextCell(const QString& text) {
        Cell cell;
        cell.kind = Cell::Text;
        cell.bytes = text.toUtf8();
        return cell;
    }

    QString Param(const Cell& cell) {
        params_.push_back(cell);
        return QStringLiteral("?%1").arg(params_.size());
    }

    void Next() {
        const qsizetype n = sql_.size();
        while (pos_ < n && sql_[pos_].isSpace()) ++pos_;
        tokenStart_ = pos_;
        token_ = Token{};
        if (pos_ >= n) return;
        const QChar c = sql_[pos_];
        const auto isNamePart = [&](qsizetype i) { return sql_[i].isLetterOrNumber() || sql_[i] == QLatin1Char('_'); };
        if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype start = pos_;
            while (pos_ < n && isNamePart(pos_)) ++pos_;
            token_ = {Token::Word, sql_.mid(start, pos_ - start)};
        } else if (c.isDigit()) {
            const qsizetype start = pos_;
            while (pos_ < n && (sql_[pos_].isDigit() || sql_[pos_] == QLatin1Char('.'))) ++pos_;
            token_ = {Token::Number, sql_.mid(start, pos_ - start)};
            // A name may start with digits ("1kings"); a number never runs into letters.
            if (pos_ < n && isNamePart(pos_)) {
                while (pos_ < n && isNamePart(pos_)) ++pos_;
                token_ = {Token::Word, sql_.mid(start, pos_ - start)};
            }
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            token_ = {Token::Text, QuotedText(c)};
        } else {
            token_ = {Token::Symbol, QString(c)};
            ++pos_;
        }
    }

    QString QuotedText(QChar quote) {
        QString text;
        ++pos_;
        for (;;) {
            if (pos_ >= sql_.size()) Unsupported();  // no closing quote
            const QChar c = sql_[pos_++];
            if (c != quote) {
                text += c;
            } else if (pos_ < sql_.size() && sql_[pos_] == quote) {
                text += c;
                ++pos_;
            } else {
                return text;
            }
        }
    }

    const DatabaseImpl& db_;
    const QString sql_;
    qsizetype pos_ = 0;
    qsizetype tokenStart_ = 0;
    Token token_;
    const TableInfo* table_ = nullptr;
    std::vector<Cell> params_;
};

}  // namespace

TranslatedQuery TranslateQuery(const DatabaseImpl& db, const QString& querySql) {
    db.RequireOpen();
    return Parser(db, querySql).Translate();
}

int RegisterLikeFunction(sqlite3* db) {
    return sqlite3_create_function_v2(db, "dao_like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               LikeFunction, nullptr, nullptr, nullptr);
}

bool LikeMatch(const QString& pattern, const QString& value) {
    const QByteArray p = pattern.toUtf8();
    const QByteArray v = value.toUtf8();
    std::string buffer;
    const std::string_view text = FoldedText(buffer, reinterpret_cast<const unsigned char*>(v.constData()), static_cast<int>(v.size()));
    return Matches(CompilePattern(reinterpret_cast<const unsigned char*>(p.constData()), static_cast<int>(p.size())), text);
}

}  // namespace dao
