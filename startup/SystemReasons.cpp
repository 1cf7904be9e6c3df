/*
 * Sorts an error number or a failure's words into a CommonReason, then says that reason in
 * interface texts with its advice. kErrors and kWords lead to the reason, and kTexts leads from it
 * to the text codes. Both SayReason overloads classify first and then meet in Said, which falls
 * back to the system's words. SaidReasonInBrackets builds on them with the loaded texts.
 */
#include "startup/SystemReasons.h"

#include "platform/CodePage.h"
#include "platform/Dao.h"
#include "platform/System.h"
#include "startup/TextTables.h"

#include <QFile>

#include <cerrno>

namespace {

// A reason without a row in kTexts, as None is, leaves Said with the system's words.
struct ReasonTexts {
    CommonReason reason;
    int words;   // the reason
    int advice;  // what to do about it; 0 where only the caller's message can say
};

// The interface texts of each reason.
constexpr ReasonTexts kTexts[] = {
    {CommonReason::NoPermission, 410, 411},       {CommonReason::ReadOnlyFilesystem, 412, 413},
    {CommonReason::DiskFull, 414, 415},           {CommonReason::NoSuchFolder, 416, 417},
    {CommonReason::NotAFolder, 418, 419},         {CommonReason::NameTooLong, 425, 426},
    {CommonReason::DiskError, 427, 428},          {CommonReason::FileDamaged, 429, 430},
    {CommonReason::NotTheProgramsFile, 431, 432}, {CommonReason::ProgramTableMissing, 433, 0},
    {CommonReason::NoLocks, 436, 442},            {CommonReason::IsAFolder, 437, 440},
    {CommonReason::TooManyLinks, 438, 441},       {CommonReason::FileGone, 470, 471},
};

// The error numbers of each reason.
struct ReasonError {
    int error;
    CommonReason reason;
};
// CommonReasonIn walks these rows too, so a number added here is also recognised by its system
// words.
constexpr ReasonError kErrors[] = {
    {EACCES, CommonReason::NoPermission}, {EPERM, CommonReason::NoPermission},
    {EROFS, CommonReason::ReadOnlyFilesystem}, {ENOSPC, CommonReason::DiskFull},
    {EDQUOT, CommonReason::DiskFull},     {ENOENT, CommonReason::NoSuchFolder},
    {ENOTDIR, CommonReason::NotAFolder},  {ENAMETOOLONG, CommonReason::NameTooLong},
    {EIO, CommonReason::DiskError},       {ENOLCK, CommonReason::NoLocks},
    {EISDIR, CommonReason::IsAFolder},    {ELOOP, CommonReason::TooManyLinks},
};

// The database engine's and the data layer's words for a data file it
// cannot use: the engine's end a reason (after what was being done), the
// data layer's start it (a table's name may follow) or are all of it.
enum class Where { End, Start, Whole };
struct ReasonWords {
    const char* words;
    Where where;
    CommonReason reason;
};
// Tried in order, case-sensitively. The open quote lets a table name follow: missing table
// "string" gives ProgramTableMissing.
constexpr ReasonWords kWords[] = {
    {"database or disk is full", Where::End, CommonReason::DiskFull},
    {"disk I/O error", Where::End, CommonReason::DiskError},
    {"database disk image is malformed", Where::End, CommonReason::FileDamaged},
    {"file is not a database", Where::End, CommonReason::FileDamaged},
    {"not a database", Where::Whole, CommonReason::FileDamaged},
    {"not a data file of this program", Where::Start, CommonReason::NotTheProgramsFile},
    {"wrong password", Where::Whole, CommonReason::NotTheProgramsFile},
    {"missing table \"", Where::Start, CommonReason::ProgramTableMissing},
    {dao::kFileGoneReason, Where::End, CommonReason::FileGone},
};

bool HasWords(const QString& reason, const ReasonWords& w) {
    const QLatin1String words(w.words);
    switch (w.where) {
    case Where::End: return reason.endsWith(words);
    case Where::Start: return reason.startsWith(words);
    case Where::Whole: return reason == words;
    }
    return false;
}


}  // namespace

CommonReason CommonReasonOf(int error) {
    for (const ReasonError& e : kErrors)
        if (e.error == error) return e.reason;
    return CommonReason::None;
}

CommonReason CommonReasonIn(const QString& reason) {
    if (reason.isEmpty()) return CommonReason::None;
    // Compares the end because callers put what was being done first: "cannot open: Permission
    // denied" ends in the words for EACCES and gives NoPermission. These rows come before kWords,
    // so a system error wins where both would fit.
    for (const ReasonError& e : kErrors)
        if (reason.endsWith(platform::SystemReason(e.error))) return e.reason;
    for (const ReasonWords& w : kWords)
        if (HasWords(reason, w)) return w.reason;
    return CommonReason::None;
}

// The table is looked up at each call, so a source made before LoadUiStrings still finds the texts
// loaded later.
TextSource UiTexts() {
    return [](int code) { return codepage::ToUnicode(UiString(code)); };
}

namespace {

SaidReason Said(CommonReason common, const QString& systemWords, const TextSource& text) {
    for (const ReasonTexts& t : kTexts) {
        if (t.reason != common) continue;
        const QString words = text(t.words);
        // An empty text means the source lacks this reason: leaving the loop returns the system's
        // words, with `known` still false.
        if (words.isEmpty()) break;
        // Advice code 0 must not reach the source, where 0 is an ordinary code.
        return {words, t.advice ? text(t.advice) : QString(), true};
    }
    return {systemWords, QString()};
}

}  // namespace

SaidReason SayReason(const QString& reason, const TextSource& text) {
    return Said(CommonReasonIn(reason), reason, text);
}

SaidReason SayReason(int error, const TextSource& text) {
    return Said(CommonReasonOf(error), platform::SystemReason(error), text);
}

// Joins the parts as Unicode and converts once at the end. "disk I/O error" becomes text 427, a
// full-width colon and text 428 in brackets; an unrecognised reason stands there alone in its own
// words.
QString SaidReasonInBrackets(const QString& reason) {
    if (reason.isEmpty()) return QString();
    const SaidReason said = SayReason(reason, UiTexts());
    const QString advice = said.advice.isEmpty() ? QString() : QStringLiteral("：") + said.advice;
    return codepage::ToProgramText(QStringLiteral("（") + said.reason + advice + QStringLiteral("）"));
}
