#include "startup/SystemReasons.h"

#include "platform/CodePage.h"
#include "platform/System.h"
#include "startup/TextTables.h"

#include <cerrno>

namespace {

struct ReasonTexts {
    CommonReason reason;
    int words;   // the reason
    int advice;  // what to do about it
};

// The interface texts of each reason.
constexpr ReasonTexts kTexts[] = {
    {CommonReason::NoPermission, 410, 411},       {CommonReason::ReadOnlyFilesystem, 412, 413},
    {CommonReason::DiskFull, 414, 415},           {CommonReason::NoSuchFolder, 416, 417},
    {CommonReason::NotAFolder, 418, 419},
};

// The error numbers of each reason.
struct ReasonError {
    int error;
    CommonReason reason;
};
constexpr ReasonError kErrors[] = {
    {EACCES, CommonReason::NoPermission}, {EPERM, CommonReason::NoPermission},
    {EROFS, CommonReason::ReadOnlyFilesystem}, {ENOSPC, CommonReason::DiskFull},
    {EDQUOT, CommonReason::DiskFull},     {ENOENT, CommonReason::NoSuchFolder},
    {ENOTDIR, CommonReason::NotAFolder},
};

// The database engine's words for a write refused for want of room.
constexpr char kEngineFull[] = "database or disk is full";

}  // namespace

CommonReason CommonReasonOf(int error) {
    for (const ReasonError& e : kErrors)
        if (e.error == error) return e.reason;
    return CommonReason::None;
}

CommonReason CommonReasonIn(const QString& reason) {
    if (reason.isEmpty()) return CommonReason::None;
    for (const ReasonError& e : kErrors)
        if (reason.endsWith(platform::SystemReason(e.error))) return e.reason;
    return reason.endsWith(QLatin1String(kEngineFull)) ? CommonReason::DiskFull : CommonReason::None;
}

TextSource UiTexts() {
    return [](int code) { return codepage::ToUnicode(UiString(code)); };
}

namespace {

SaidReason Said(CommonReason common, const QString& systemWords, const TextSource& text) {
    for (const ReasonTexts& t : kTexts) {
        if (t.reason != common) continue;
        const QString words = text(t.words);
        if (words.isEmpty()) break;
        return {words, text(t.advice)};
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

QString SaidReasonInBrackets(const QString& reason) {
    if (reason.isEmpty()) return QString();
    const SaidReason said = SayReason(reason, UiTexts());
    const QString advice = said.advice.isEmpty() ? QString() : QStringLiteral("：") + said.advice;
    return codepage::ToProgramText(QStringLiteral("（") + said.reason + advice + QStringLiteral("）"));
}
