#include "startup/SettingsBas.h"

#include "annotations/BookMarkBas.h"
#include "annotations/ColorBas.h"
#include "export/ExportBas.h"
#include "mainwindow/HookBas.h"
#include "mainwindow/TipsBas.h"
#include "mainwindow/UndoBas.h"
#include "navigation/CommentBas.h"
#include "navigation/OutLineBas.h"
#include "navigation/SelBibleBas.h"
#include "panes/WindowBas.h"
#include "phonetics/PinyinBas.h"
#include "phonetics/SoundBas.h"
#include "platform/CodePage.h"
#include "platform/MsgBox.h"
#include "platform/Settings.h"
#include "platform/WholeFiles.h"
#include "search/FindBas.h"
#include "startup/Edition.h"
#include "startup/MainBas.h"
#include "startup/RefusedPlace.h"
#include "startup/SystemReasons.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <cerrno>
#include <cmath>
#include <unistd.h>

namespace {

constexpr int kTwipsPerPixel = 15;

// Say that this run's changed settings were not kept and what to do: the
// settings file could not be written (its path follows, then why where the
// file system tells), with advice to make it writable or, on a full disk, to
// make room; or there is no folder to keep it in (the reason follows).
constexpr int kSettingsNotWrittenText = 340;
constexpr int kSettingsNotWrittenDiskFullText = 342;
constexpr int kNoSettingsFolderText = 341;
constexpr int kDiskFullText = 389;
// As 340 without its advice, which the reason after it gives (text 474 and
// the reason's words and advice follow the path).
constexpr int kSettingsNotWrittenForAReasonText = 473;
constexpr int kReasonText = 474;
// After 474: another program removed the save's new file at every try (its advice follows).
constexpr int kNewFileRemovedText = 545;
constexpr int kNewFileRemovedAdviceText = 546;

QString Stored(const QString& key) {
    const MainBasState& m = MainBas();
    return settings::GetSetting(m.SettingsApp, m.SettingsSection, key, QString());
}

bool HasStored(const QString& key, QString& value) {
    value = TrimSpaces(Stored(key));
    return !value.isEmpty();
}

QString PaneKey(const char* word, int n) { return QString(word) + QString::number(n); }

// ---- Reading -------------------------------------------------------------

void ScreenSize(int& width, int& height) {
    width = 1024;
    height = 768;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || !QGuiApplication::primaryScreen()) return;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    width = screen.width();
    height = screen.height();
}

void SetWindowPlacement() {
    SettingsBasState& s = SettingsBas();
    int w = 0, h = 0;
    ScreenSize(w, h);
    NormalSizeForScreen(w, s.NormalWidth, s.NormalHeight);
    s.Maximized = -1;
    s.NormalLeft = qint32(std::nearbyint(kTwipsPerPixel * (w - s.NormalWidth) / 2.0));
    s.NormalTop = qint32(std::nearbyint(kTwipsPerPixel * (h - s.NormalHeight) / 2.0));
}

// Release "2.0" opens on three panes, records 1 to 3 on versions 1 to 3.
int DefaultVersion(int n) { return !IsRelease2() ? 1 : n >= 1 && n <= 3 ? n : 4; }
int DefaultDisplayMode() { return IsRelease2() ? 3 : 1; }
bool DefaultWinClosed(int n) { return IsRelease2() ? n == 4 : n != 1; }

void ReadPaneKeys(int n) {
    WindowRec& r = WindowBas().WinRec[n];
    r.Code = ReadTextSetting(PaneKey("Code", n), "1:1:1");
    r.CommentFlag = ReadBoolSetting(PaneKey("CommentFlag", n), false);
    r.Volume = ReadIntSetting(PaneKey("Volume", n), 1, 1, 66);
    r.Chapter = ReadIntSetting(PaneKey("Chapter", n), 1, 1, 150);
    const int versions = VersionBas().VersionCount;
    r.Version = ReadIntSetting(PaneKey("Version", n), DefaultVersion(n), 1, versions > 0 ? versions : 32767);
    r.LockFlag = ReadBoolSetting(PaneKey("LockFlag", n), true);
    r.FontName = ReadTextSetting(PaneKey("FontName", n), "verdana");
    r.BkgColorId = ReadIntSetting(PaneKey("BkgColorId", n), 1, 1, 4);
    r.FontColorId = ReadIntSetting(PaneKey("FontColorId", n), 1, 1, 4);
    r.BkgColor = ReadLongSetting(PaneKey("BkgColor", n), -1, -1, 0xFFFFFF);
    r.TextColor = ReadLongSetting(PaneKey("TextColor", n), -1, -1, 0xFFFFFF);
    r.DropDownFlag = ReadBoolSetting(PaneKey("DropDownFlag", n), true);
    r.CurSaveLine = ReadIntSetting(PaneKey("CurSaveLine", n), 0, 0, 32767);
    r.SoundMode = ReadIntSetting(PaneKey("SoundMode", n), n == 2 ? 1 : 2);
    WindowBas().WinRecIdx[n] = ReadIntSetting(PaneKey("SeqWindow", n), n, 0, 4);
}

// The window-number map must be a permutation of the records 1..4; a stored
// map that repeats a record would show one record in two places.
void RepairWindowOrder() {
    auto& idx = WindowBas().WinRecIdx;
    bool seen[5] = {};
    bool valid = true;
    for (int w = 1; w <= 4; ++w) {
        if (idx[w] < 1 || seen[idx[w]]) valid = false;
        else seen[idx[w]] = true;
    }
    if (!valid) idx = {0, 1, 2, 3, 4};
}

void ReadGlobalPaneKeys() {
    WindowBasState& w = WindowBas();
    w.WinRec[0].FontSize =
        ReadLongSetting("FontSize0", kDefaultOutlineFontSize, kMinPaneFontSize, kMaxPaneFontSize);
    for (int n = 1; n <= 4; ++n)
        w.WinRec[n].FontSize =
            ReadLongSetting(PaneKey("FontSize", n), kDefaultPaneFontSize, kMinPaneFontSize, kMaxPaneFontSize);
    w.WinCount = ReadIntSetting("DisplayMode", DefaultDisplayMode(), 1, 4);
    for (int n = 1; n <= 4; ++n)
        w.WinRec[n].WinClosed = ReadBoolSetting(PaneKey("WinClosed", n), DefaultWinClosed(n));
    SettingsBas().WinRate1 = ReadRateSetting("WinRate1", 0.5);
    SettingsBas().WinRate2 = ReadRateSetting("WinRate2", 0.5);
}

void SetChooserStartValues() {
    WindowBas().ActiveWin = 1;
    WindowBas().CurSelection.Win = -1;
    SelBibleBasState& c = SelBibleBas();
    c.SelBibleFrmLeft = -1000;
    c.SelBibleFrmH = 230;
    c.SelBibleAbFlag = ReadBoolSetting("SelBibleAbFlag", false);
    c.SelBibleJumpAtonce = ReadBoolSetting("SelBibleJumpAtonce", true);
    c.SelBibleAreaId = ReadIntSetting("SelBibleAreaId", 3, 1, 3);
}

void SetOtherStartValues() {
    WindowBasState& w = WindowBas();
    w.OpenDbCount = 0;
    ResetUndoRedo();
    w.KeepSelection = 0;
    BookMarkBas().BkMkLoaded = 0;
    w.SelectionColor = platform::RGB(215, 225, 245);
    InitMarkColor();
    RegisterMp3MciDriver();
    MainBas().Exiting = 0;
    FindBas().FindCondInited = 0;
    FindBas().FindHistoryLoaded = 0;
    ClearFindRange();
    ExportBas().ExportVolumeInited = 0;
    w.PlainCopyFlag = 0;
    FindBas().FindResultShown = 0;
    InitWindowColors();
    InitOutLineVar();
    TipsBas().TipsLoaded = 0;
    TipsBas().LoadTipsFlag = ReadBoolSetting("LoadTipsFlag", true);
    HookBas().WheelWin = -1;
    CommentBas().CommentLayout.CommentResMade = 0;
    CommentBas().CommentFrmOpen = 0;
    SoundBas().PosDbOpen = 0;
    PinyinBas().PyDbOpen = 0;
    SoundBas().Playing = 0;
    SoundBas().LoopPlayFlag = ReadBoolSetting("LoopPlayFlag", true);
}

// ---- Writing -------------------------------------------------------------

void WriteGlobalKeys() {
    const SettingsBasState& s = SettingsBas();
    const SelBibleBasState& c = SelBibleBas();
    WriteBoolSetting("NotPlayLogoAviFlag", MainBas().NotPlayLogoAviFlag);
    WriteNumberSetting("DisplayMode", WindowBas().WinCount);
    WriteRateSetting("WinRate1", s.WinRate1);
    WriteRateSetting("WinRate2", s.WinRate2);
    WriteNumberSetting("SelBibleFrmH", c.SelBibleFrmH);
    WriteBoolSetting("SelBibleAbFlag", c.SelBibleAbFlag);
    WriteBoolSetting("SelBibleJumpAtonce", c.SelBibleJumpAtonce);
    WriteNumberSetting("SelBibleAreaId", c.SelBibleAreaId);
    WriteBoolSetting("LoadTipsFlag", TipsBas().LoadTipsFlag);
    // Until the tips were read in this run CurTipsId holds 0, not the user's
    // place: writing it would lose the stored tip.
    if (TipsBas().TipsLoaded) WriteNumberSetting("CurTipsId", TipsBas().CurTipsId);
}

void WriteVersionKeys() {
    const VersionBasState& v = VersionBas();
    for (int i = 1; i <= v.VersionCount; ++i) {
        for (int s = 1; s <= 4; ++s) {
            const QString suffix = QString("%1_%2").arg(i).arg(s);
            WriteBoolSetting("ParaghFlag" + suffix, v.VersionTable[i].ParaghFlag[s]);
            WriteSetting("Nature" + suffix, v.VersionTable[i].Nature[s]);
        }
    }
}

void WritePaneKeys(int n) {
    const WindowRec& r = WindowBas().WinRec[n];
    WriteSetting(PaneKey("Code", n), r.Code);
    WriteNumberSetting(PaneKey("Version", n), r.Version);
    WriteBoolSetting(PaneKey("LockFlag", n), r.LockFlag);
    WriteBoolSetting(PaneKey("CommentFlag", n), r.CommentFlag);
    WriteNumberSetting(PaneKey("Volume", n), r.Volume);
    WriteNumberSetting(PaneKey("Chapter", n), r.Chapter);
    WriteBoolSetting(PaneKey("WinClosed", n), r.WinClosed);
    WriteSetting(PaneKey("FontName", n), r.FontName);
    WriteNumberSetting(PaneKey("FontSize", n), r.FontSize);
    WriteNumberSetting(PaneKey("BkgColorId", n), r.BkgColorId);
    WriteNumberSetting(PaneKey("FontColorId", n), r.FontColorId);
    WriteNumberSetting(PaneKey("BkgColor", n), r.BkgColor);
    WriteNumberSetting(PaneKey("TextColor", n), r.TextColor);
    WriteBoolSetting(PaneKey("DropDownFlag", n), r.DropDownFlag);
    // A record never prepared in this run has no top line of its own: keep the stored one.
    WriteNumberSetting(PaneKey("CurSaveLine", n), r.Inited ? r.Scroll.Value : r.CurSaveLine);
    WriteNumberSetting(PaneKey("SoundMode", n), r.SoundMode);
    WriteNumberSetting(PaneKey("SeqWindow", n), WindowBas().WinRecIdx[n]);
}

}  // namespace

SettingsBasState& SettingsBas() {
    static SettingsBasState state;
    return state;
}

void ResetSettingsBasForTests() { SettingsBas() = SettingsBasState(); }

void NormalSizeForScreen(int screenWidth, qint32& width, qint32& height) {
    if (screenWidth == 640 || screenWidth == 800 || screenWidth < 640) {
        width = 640;
        height = 480;
    } else if (screenWidth == 1024) {
        width = 800;
        height = 600;
    } else {
        width = 1024;
        height = 768;
    }
}

// ---- Typed access ----------------------------------------------------------

QString ReadTextSetting(const QString& key, const QString& defaultValue) {
    const MainBasState& m = MainBas();
    return settings::GetSetting(m.SettingsApp, m.SettingsSection, key, defaultValue);
}

int ReadBoolSetting(const QString& key, bool defaultValue) {
    const int fallback = defaultValue ? -1 : 0;
    QString text;
    if (!HasStored(key, text)) return fallback;
    if (text.compare("True", Qt::CaseInsensitive) == 0) return -1;
    if (text.compare("False", Qt::CaseInsensitive) == 0) return 0;
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok) return fallback;
    return number != 0 ? -1 : 0;
}

qint32 ReadLongSetting(const QString& key, qint32 defaultValue, qint32 min, qint32 max) {
    QString text;
    if (!HasStored(key, text)) return defaultValue;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < min || value > max) return defaultValue;
    return qint32(value);
}

bool IsPaneFontSize(qint64 size) { return size >= kMinPaneFontSize && size <= kMaxPaneFontSize; }

int ReadIntSetting(const QString& key, int defaultValue, int min, int max) {
    return int(ReadLongSetting(key, defaultValue, min, max));
}

double ReadRateSetting(const QString& key, double defaultValue) {
    QString text;
    if (!HasStored(key, text)) return defaultValue;
    bool ok = false;
    // QString::toDouble reads "." whatever the locale; a comma written by an
    // older store is taken as the decimal sign too.
    const double rate = QString(text).replace(',', '.').toDouble(&ok);
    if (!ok || !(rate > 0.0 && rate < 1.0)) return defaultValue;
    return rate;
}

void WriteSetting(const QString& key, const QString& value) {
    const MainBasState& m = MainBas();
    settings::SaveSetting(m.SettingsApp, m.SettingsSection, key, value);
}

void WriteBoolSetting(const QString& key, int flag) { WriteSetting(key, flag ? "True" : "False"); }

void WriteNumberSetting(const QString& key, qint64 value) { WriteSetting(key, QString::number(value)); }

void WriteRateSetting(const QString& key, double rate) {
    WriteSetting(key, QString::number(rate, 'g', QLocale::FloatingPointShortest));
}

// ---- The two routines ------------------------------------------------------

void LoadSettings() {
    SettingsBasState& s = SettingsBas();
    if (s.SettingsLoaded) return;
    s.SettingsLoaded = -1;
    SetWindowPlacement();
    codepage::SetCharsPerHanzi(int(CurrentEdition().godChar.size()));
    for (int n = 0; n <= 4; ++n) {
        WindowBas().WinRec[n].Inited = 0;
        WindowBas().WinRec[n].WinId = n;
        ReadPaneKeys(n);
    }
    RepairWindowOrder();
    ReadGlobalPaneKeys();
    CompactWindowOrder();
    SetChooserStartValues();
    SetOtherStartValues();
}

void SaveSettings() {
    // Values never read in this run are defaults, not the user's: writing them
    // would overwrite the stored arrangement.
    if (!SettingsBas().SettingsLoaded) return;
    WriteGlobalKeys();
    WriteVersionKeys();
    for (int n = 0; n <= 4; ++n) WritePaneKeys(n);
    WriteNumberSetting("CurMarkColor", ColorBas().CurMarkColor);
    WriteBoolSetting("LoopPlayFlag", SoundBas().LoopPlayFlag);
    if (!settings::FlushSettings()) TellSettingsNotKept();
}

namespace {

// Why the settings file could not be written, where the file system tells.
struct SettingsWriteProblem {
    QString said;  // the reason's lines; "" when the file system tells none
    bool diskFull = false;
    bool advised = false;  // the reason's lines say what to do
};

bool PermissionError(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// Why the settings file could not be written: what refuses the file, where
// its links lead, or its folder (startup/RefusedPlace.h: every box reads a
// refused place so), with every step that mends it; else the error of the
// failed write: a full disk, another program that removed the save's new
// file at every try, or another reason the system gave, with its advice (a
// folder renamed or removed under the running program, or one a link leads
// into: it is not there, named).
SettingsWriteProblem WriteProblemOf(const QString& file) {
    const int error = settings::LastWriteError();
    const settings::WriteRefusal refusal = settings::LastWriteRefusal();
    if (error == 0 || PermissionError(error) || error == ENOTDIR) {
        const QString places = SayRefusedPlaces(FileToReadAndWrite(file, PlaceOf::Settings), UiTexts());
        if (!places.isEmpty()) return {codepage::ToProgramTextWhole(places), false, true};
    }
    if (CommonReasonOf(error) == CommonReason::DiskFull) return {UiString(kDiskFullText), true};
    if (error == platform::kNewFileRemovedAtEveryTry && !UiString(kNewFileRemovedText).isEmpty() &&
        !UiString(kSettingsNotWrittenForAReasonText).isEmpty()) {
        const TextSource text = UiTexts();
        return {UiString(kReasonText) +
                    codepage::ToProgramText(text(kNewFileRemovedText) + QStringLiteral("。") +
                                            text(kNewFileRemovedAdviceText)),
                false, true};
    }
    const SaidReason said = SayReason(error, UiTexts());
    if (!error || !said.known || said.advice.isEmpty() || UiString(kSettingsNotWrittenForAReasonText).isEmpty())
        return {};
    QString text = UiString(kReasonText) + codepage::ToProgramText(said.reason + QStringLiteral("。") + said.advice);
    // A folder not there is named (the file's own, or the one its links lead
    // to), and so is a file that stands where a folder should be.
    if ((error == ENOENT || error == ENOTDIR) && !refusal.place.isEmpty())
        text += "\n" + codepage::ToProgramTextWhole(refusal.place);
    return {text, false, true};
}

}  // namespace

void TellSettingsNotKept() {
    const QString file = settings::SettingsFile();
    QString text;
    if (file.isEmpty()) {
        text = UiString(kNoSettingsFolderText) + codepage::ToProgramTextWhole(settings::ConfigFolderProblem());
    } else {
        // The advice comes first, and fits the cause: room on a full disk.
        const SettingsWriteProblem why = WriteProblemOf(file);
        const int lead = why.diskFull ? kSettingsNotWrittenDiskFullText
                         : why.advised ? kSettingsNotWrittenForAReasonText
                                       : kSettingsNotWrittenText;
        text = UiString(lead) + "\n" + codepage::ToProgramTextWhole(file);
        if (!why.said.isEmpty()) text += "\n" + why.said;
    }
    platform::MsgBox(text, MainBas().WindowTitle);
}
