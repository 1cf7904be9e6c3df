#include "platform/IniText.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace ini_text {
namespace {

// The text is split into lines, sections and entries exactly as the store
// splits it when it reads the file, so that an entry found here is the one
// the store reads.

enum : unsigned char { kIniSpace = 1, kIniSpecial = 2 };

unsigned char IniTraits(char c) {
    switch (c) {
    case '\t':
    case ' ': return kIniSpace;
    case '\n':
    case '\r': return kIniSpace | kIniSpecial;
    case '"':
    case ';':
    case '=':
    case '\\': return kIniSpecial;
    default: return 0;
    }
}

struct IniLine {
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype equals = -1;  // where its first "=" outside quotes stands, or -1
    // It ran to the end of the text inside quotes, after a lone "\" or after
    // a "\" that took the text's last line break into it.
    bool open = false;
};

// The next line from `pos`, as the store reads one: blank lines and ";"
// comments skipped, a line ending at a line break or ";" outside quotes,
// a "\" taking the character after it (a line break too) into the line.
// False at the end of the text.
bool NextIniLine(const QByteArray& data, qsizetype& pos, IniLine& line) {
    const qsizetype size = data.size();
    bool inQuotes = false, continued = false;
    line.equals = -1;
    qsizetype start = pos;
    while (start < size && (IniTraits(data[start]) & kIniSpace)) ++start;
    qsizetype i = start;
    while (i < size) {
        const char ch = data[i];
        if (!(IniTraits(ch) & kIniSpecial)) {
            ++i;
            continue;
        }
        ++i;
        if (ch == '=') {
            if (!inQuotes && line.equals == -1) line.equals = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == start + 1) ++start;
            else if (!inQuotes) {
                --i;
                break;
            }
        } else if (ch == '\\') {
            if (i >= size) {
                continued = true;
                continue;
            }
            const char next = data[i++];
            if (i < size) {
                const char after = data[i];
                if ((next == '\n' && after == '\r') || (next == '\r' && after == '\n')) ++i;
            }
            // The text's last line break taken in: a break written after it would be too.
            if (i == size && (next == '\n' || next == '\r')) continued = true;
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else if (i == start + 1) {  // ';' opening a line: a comment
            while (i < size && data[i] != '\n' && data[i] != '\r') ++i;
            while (i < size && (IniTraits(data[i]) & kIniSpace)) ++i;
            start = i;
        } else if (!inQuotes) {
            --i;
            break;
        }
    }
    pos = i;
    line.start = start;
    line.length = i - start;
    line.open = i == size && (inQuotes || continued);
    return line.length > 0;
}

bool IsHexDigit(char16_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A key or section name as the store reads it: UTF-8, "\" for "/", %XX and
// %UXXXX for the character of that number.
QString UnescapedKey(const QByteArray& key) {
    const QString decoded = QString::fromUtf8(key);
    const qsizetype size = decoded.size();
    QString result;
    for (qsizetype i = 0; i < size;) {
        const QChar ch = decoded[i];
        if (ch == '\\') {
            result += '/';
            ++i;
            continue;
        }
        if (ch != '%' || i == size - 1) {
            result += ch;
            ++i;
            continue;
        }
        qsizetype first = i + 1;
        int digits = 2;
        if (decoded[i + 1] == 'U') {
            ++first;
            digits = 4;
        }
        bool ok = first + digits <= size;
        const ushort code = ok ? QStringView(decoded).sliced(first, digits).toUShort(&ok, 16) : 0;
        if (!ok) {
            result += '%';
            ++i;
            continue;
        }
        result += QChar(code);
        i = first + digits;
    }
    return result;
}

// The name a section header line gives its keys: "" for the general
// section, else the section's name and "/".
QString SectionPrefix(const QByteArray& header) {
    qsizetype close = header.indexOf(']');
    if (close < 0) close = header.size();
    const QByteArray name = header.mid(1, close - 1).trimmed();
    if (name.compare("general", Qt::CaseInsensitive) == 0) return QString();
    if (name.compare("%general", Qt::CaseInsensitive) == 0) return QString::fromLatin1(name.mid(1)) + '/';
    return UnescapedKey(name) + '/';
}

// A key as the store names it: no "/" at either end, none doubled.
QString NormalizedKey(const QString& key) { return key.split('/', Qt::SkipEmptyParts).join('/'); }

// Where the physical line `line` lies on ends, its line break too (a ";"
// comment after it runs to the break): text put there starts a line of its
// own, never one a "\" before the break would join to it.
qsizetype AfterPhysicalLine(const QByteArray& text, const IniLine& line) {
    qsizetype end = line.start + line.length;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    if (end < text.size()) end += text.mid(end, 2) == "\r\n" ? 2 : 1;
    return end;
}

struct Edit {
    qsizetype from, to;
    QByteArray bytes;
};

// The store's own spellings of a key within a section, of a section name
// and of a text value.

QByteArray EscapedKey(const QString& key) {
    QByteArray out;
    for (const QChar qc : key) {
        const char16_t ch = qc.unicode();
        if (ch == '/') {
            out += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' ||
                   ch == '-' || ch == '.') {
            out += char(ch);
        } else if (ch <= 0xFF) {
            out += '%' + QByteArray::number(ch, 16).toUpper().rightJustified(2, '0');
        } else {
            out += "%U" + QByteArray::number(ch, 16).toUpper().rightJustified(4, '0');
        }
    }
    return out;
}

QByteArray EscapedSection(const QString& section) {
    const QByteArray name = EscapedKey(section);
    return name.compare("general", Qt::CaseInsensitive) == 0 ? '%' + name : name;
}

QByteArray EscapedValue(const QString& value) {
    // The store's marks: a text that begins with "@" is written with "@@",
    // one holding a NUL character as @String(...).
    QString text = value;
    if (text.contains(QChar::Null)) text = "@String(" + text + ')';
    else if (text.startsWith('@')) text.prepend('@');
    QByteArray out;
    QString plain;  // characters written as they are, in UTF-8
    const auto escape = [&](const QByteArray& bytes) {
        out += plain.toUtf8();
        plain.clear();
        out += bytes;
    };
    bool needsQuotes = false;
    bool escapeHexDigit = false;  // after \x.. or \0 a hex digit would be read into it
    for (const QChar qc : text) {
        const char16_t ch = qc.unicode();
        if (ch == ';' || ch == ',' || ch == '=') needsQuotes = true;
        if (escapeHexDigit && IsHexDigit(ch)) {
            escape("\\x" + QByteArray::number(ch, 16));
            continue;
        }
        escapeHexDigit = false;
        switch (ch) {
        case 0:
            escape("\\0");
            escapeHexDigit = true;
            break;
        case '\a': escape("\\a"); break;
        case '\b': escape("\\b"); break;
        case '\f': escape("\\f"); break;
        case '\n': escape("\\n"); break;
        case '\r': escape("\\r"); break;
        case '\t': escape("\\t"); break;
        case '\v': escape("\\v"); break;
        case '"': escape("\\\""); break;
        case '\\': escape("\\\\"); break;
        default:
            if (ch <= 0x1F) {
                escape("\\x" + QByteArray::number(ch, 16));
                escapeHexDigit = true;
            } else {
                plain += qc;
            }
        }
    }
    out += plain.toUtf8();
    // Spaces at either end are kept only inside quotes; ";" "," "=" need them too.
    if (needsQuotes || (!out.isEmpty() && (out.front() == ' ' || out.back() == ' '))) out = '"' + out + '"';
    return out;
}

QByteArray EntryLine(const QString& keyInSection, const QString& value) {
    return EscapedKey(keyInSection) + '=' + EscapedValue(value);
}

}  // namespace

QByteArray WithValues(const QByteArray& text, const QHash<QString, QString>& values) {
    QMap<QString, QString> wanted;  // by the store's name of the key
    for (auto value = values.cbegin(); value != values.cend(); ++value) wanted[NormalizedKey(value.key())] = *value;
    if (wanted.isEmpty()) return text;

    // Every entry the store reads as a wanted key takes the new value in
    // place. A byte order mark at the start is no part of the text to the store.
    const qsizetype begin = text.startsWith("\xef\xbb\xbf") ? 3 : 0;
    QList<Edit> edits;
    QHash<QString, qsizetype> sectionEnd;  // after the last line of each section's last occurrence
    QSet<QString> standing;                // the wanted keys found
    bool open = false;                     // nothing may follow the text's last line
    QString section;                       // the prefix of the lines' section: "" for the general one
    IniLine line;
    for (qsizetype pos = begin; NextIniLine(text, pos, line);) {
        open = line.open;
        const QByteArray bytes = text.mid(line.start, line.length);
        if (bytes.startsWith('[')) {
            section = SectionPrefix(bytes);
        } else if (line.equals >= 0) {
            const QString key = section + UnescapedKey(text.mid(line.start, line.equals - line.start).trimmed());
            const auto value = wanted.constFind(key);
            if (value != wanted.constEnd()) {
                edits.append({line.equals + 1, line.start + line.length, EscapedValue(*value)});
                standing.insert(key);
            }
        }
        sectionEnd[section] = AfterPhysicalLine(text, line);
    }

    // The keys the text does not hold, by section (the part before the
    // first "/"; "" for the general one), go at the end of their section,
    // the sections it does not hold after it (the general one under a
    // [General] header). After a text that ends open, all go before it: the
    // general section's first, the text then under a [General] header of its
    // own.
    QMap<QString, QByteArrayList> missing;
    for (auto value = wanted.cbegin(); value != wanted.cend(); ++value) {
        if (standing.contains(value.key())) continue;
        const qsizetype slash = value.key().indexOf('/');
        missing[value.key().left(slash + 1)] << EntryLine(value.key().mid(slash + 1), *value);
    }
    QByteArray headGeneral, headSections, tail;
    for (auto inSection = missing.cbegin(); inSection != missing.cend(); ++inSection) {
        const QString& prefix = inSection.key();
        const QByteArray entries = inSection->join('\n');
        const QByteArray header = prefix.isEmpty() ? "[General]" : '[' + EscapedSection(prefix.chopped(1)) + ']';
        const auto end = sectionEnd.constFind(prefix);
        if (open) {
            if (prefix.isEmpty()) headGeneral = entries + '\n';
            else headSections += header + '\n' + entries + "\n\n";
        } else if (end != sectionEnd.constEnd()) {
            const bool broken = *end > 0 && (text[*end - 1] == '\n' || text[*end - 1] == '\r');
            edits.append({*end, *end, (broken ? QByteArray() : "\n") + entries + '\n'});
        } else {
            tail += '\n' + header + '\n' + entries + '\n';
        }
    }
    if (!headSections.isEmpty()) headSections += "[General]\n";
    if (!headGeneral.isEmpty() || !headSections.isEmpty()) edits.append({begin, begin, headGeneral + headSections});

    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.from < b.from; });
    QByteArray out;
    qsizetype copied = 0;
    for (const Edit& edit : edits) {
        out += text.mid(copied, edit.from - copied);
        out += edit.bytes;
        copied = edit.to;
    }
    out += text.mid(copied);
    if (!tail.isEmpty()) {
        if (!out.isEmpty() && !out.endsWith('\n') && !out.endsWith('\r')) out += '\n';
        out += out.isEmpty() ? tail.mid(1) : tail;
    }
    return out;
}

}  // namespace ini_text
