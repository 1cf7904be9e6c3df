#include "startup/ExitBas.h"

#include "annotations/BookMarkBas.h"
#include "annotations/BookMarkFrm.h"
#include "annotations/MarkColorFrm.h"
#include "annotations/NotePadBas.h"
#include "annotations/NotePadFrm.h"
#include "annotations/SelNotePadFrm.h"
#include "export/ExportBas.h"
#include "export/ExportFrm.h"
#include "mainwindow/AboutFrm.h"
#include "mainwindow/DIYFrm.h"
#include "mainwindow/MainFrm.h"
#include "mainwindow/TipsBas.h"
#include "mainwindow/TipsFrm.h"
#include "mainwindow/UndoBas.h"
#include "navigation/CommentBas.h"
#include "navigation/CommentFrm.h"
#include "navigation/OutLineBas.h"
#include "navigation/SelBibleFrm.h"
#include "panes/WindowBas.h"
#include "phonetics/PinyinBas.h"
#include "phonetics/SoundBas.h"
#include "platform/CodePage.h"
#include "platform/Dao.h"
#include "platform/DisplayLoss.h"
#include "platform/MsgBox.h"
#include "platform/QuitFromOutside.h"
#include "platform/SkinForm.h"
#include "platform/System.h"
#include "search/FindBas.h"
#include "search/FindFrm.h"
#include "startup/MainBas.h"
#include "startup/SettingsBas.h"
#include "startup/StepLog.h"
#include "startup/SystemReasons.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <QDir>
#include <QFile>

namespace {

// Says that the connection to display %1 was lost and that the program has ended.
constexpr int kDisplayLostText = 450;
// Says that the data folder's lock file could not be removed at the end and
// what the next start does with it (its path and the reason follow).
constexpr int kLockFileLeftText = 472;
// Says that the lock file is no longer where it was made, its folder moved
// away (its path follows), and that it is left where it went; then, where
// the system tells, the text before where it lies now.
constexpr int kLockFileMovedText = 510;
constexpr int kLockFileLiesNowText = 511;

struct ExitBasState {
    bool exitProgramRan = false;
    bool settingsSaved = false;  // SaveSettings has run, or runs now
};

ExitBasState& ExitBasModule() {
    static ExitBasState state;
    return state;
}

struct PopUp {
    const char* name;
    bool (*isLoaded)();
    bool (*isShown)();
    void (*hide)();
    void (*refresh)();
    void (*unload)();
};

void NoRefresh() {}

// The pop-ups numbered 1..10 (index = number).
const PopUp kNumbered[11] = {
    {"", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"SelBibleFrm", SelBibleFrm::IsLoaded, SelBibleFrm::IsShown, SelBibleFrm::Hide, SelBibleFrm::Refresh, SelBibleFrm::Unload},
    {"FindFrm", FindFrm::IsLoaded, FindFrm::IsShown, FindFrm::Hide, FindFrm::Refresh, FindFrm::Unload},
    {"BookMarkFrm", BookMarkFrm::IsLoaded, BookMarkFrm::IsShown, BookMarkFrm::Hide, BookMarkFrm::Refresh, BookMarkFrm::Unload},
    {"ExportFrm", ExportFrm::IsLoaded, ExportFrm::IsShown, ExportFrm::Hide, ExportFrm::Refresh, ExportFrm::Unload},
    {"SelNotePadFrm", SelNotePadFrm::IsLoaded, SelNotePadFrm::IsShown, SelNotePadFrm::Hide, SelNotePadFrm::Refresh,
     SelNotePadFrm::Unload},
    {"MarkColorFrm", MarkColorFrm::IsLoaded, MarkColorFrm::IsShown, MarkColorFrm::Hide, MarkColorFrm::Refresh,
     MarkColorFrm::Unload},
    {"TipsFrm", TipsFrm::IsLoaded, TipsFrm::IsShown, TipsFrm::Hide, TipsFrm::Refresh, TipsFrm::Unload},
    {"DIYFrm", DIYFrm::IsLoaded, DIYFrm::IsShown, DIYFrm::Hide, DIYFrm::Refresh, DIYFrm::Unload},
    {"NotePadFrm", NotePadFrm::IsLoaded, NotePadFrm::IsShown, NotePadFrm::Hide, NotePadFrm::Refresh, NotePadFrm::Unload},
    {"CommentFrm", CommentFrm::IsLoaded, CommentFrm::IsShown, CommentFrm::Hide, CommentFrm::Refresh, CommentFrm::Unload},
};

const PopUp kAbout = {"AboutFrm", AboutFrm::IsLoaded, AboutFrm::IsShown, AboutFrm::Hide, NoRefresh, AboutFrm::Unload};

// The shown pop-up that stands highest on the screen; one the window list
// does not know (none should be) after those in the list, in number order.
const PopUp* TopShownPopUp() {
    const auto named = [](const QString& name) -> const PopUp* {
        if (name == kAbout.name) return &kAbout;
        for (int number = 1; number <= 10; ++number)
            if (name == kNumbered[number].name) return &kNumbered[number];
        return nullptr;
    };
    for (const platform::SkinForm* form : platform::SkinForm::ShownToolWindowsTopFirst()) {
        const PopUp* p = named(form->objectName());
        if (p && p->isShown()) return p;
    }
    if (kAbout.isShown()) return &kAbout;
    for (int number = 1; number <= 10; ++number)
        if (kNumbered[number].isShown()) return &kNumbered[number];
    return nullptr;
}

void HideRefreshUnload(const PopUp& p) {
    p.hide();
    p.refresh();
    p.unload();
}

void CloseVersionDatabasesOfReadings() {
    if (SoundBas().PosDbOpen == -1 && SoundBas().PosDb) SoundBas().PosDb->Close();
    if (PinyinBas().PyDbOpen == -1 && PinyinBas().PyDb) PinyinBas().PyDb->Close();
}

// With search results on show, the settings must record the reading layout.
void LeaveSearchResults() {
    if (FindBas().FindResultShown != -1) return;
    PaneAt(3).Nature = FindBas().FindSavedKind;
    const int newest = PopUndo();
    if (newest == -1) return;
    const auto& stack = UndoBas().UndoStack;
    UndoBas().CurSnapshot = newest < int(stack.size()) ? stack[size_t(newest)] : UndoSnapshot();
    RestoreWindowsAfterFind();
}

void CloseShownPanes() {
    const WindowBasState& w = WindowBas();
    for (int k = w.FirstWin; k <= w.WinCount; ++k) CloseWindow(k);
}

void FreeSharedTables() {
    LogStep("FreeSharedTables");
    UndoBas().UndoStack.clear();
    UndoBas().RedoStack.clear();
    VersionBas() = VersionBasState();
    TextTablesState& t = TextTables();
    t.HanziSigns.clear();
    t.PinyinSigns.clear();
    t.RHanziSigns.clear();
}

// What the end says of a lock file it left behind (ReleaseSingleInstance).
QString LockFileLeftText(const platform::LockFileLeft& left) {
    if (left.movedAway) {
        QString text = UiString(kLockFileMovedText);
        if (text.isEmpty())
            text = "As the program ended, the lock file it made in its data folder was no longer there: the folder was "
                   "moved or renamed while the program ran (a home folder renamed, say). The lock file is left where "
                   "the folder went; it does no harm: a program started on that folder takes it over. It was made at:";
        text += "\n" + codepage::ToProgramTextWhole(left.file);
        if (left.liesNow.isEmpty()) return text;
        QString now = UiString(kLockFileLiesNowText);
        if (now.isEmpty()) now = "It lies now at:";
        return text + "\n" + now + "\n" + codepage::ToProgramTextWhole(left.liesNow);
    }
    QString text = UiString(kLockFileLeftText);
    if (text.isEmpty())
        text = "The data folder's lock file could not be removed as the program ended. It does no harm: the next start "
               "takes it over; while the folder cannot be written, that start only reads your notes, marks, bookmarks "
               "and search history. Lock file:";
    return text + "\n" + codepage::ToProgramTextWhole(left.file) +
           SaidReasonInBrackets(platform::SystemReason(left.error));
}

void CloseMainDatabase() {
    LogStep("CloseMainDb");
    MainBasState& m = MainBas();
    if (!m.MainDb) return;
    m.MainDb->Close();
    m.MainDb.reset();
}

}  // namespace

bool ExitProgramRan() { return ExitBasModule().exitProgramRan; }

void ResetExitBasForTests() { ExitBasModule() = ExitBasState(); }

void ExitProgram() {
    if (ExitBasModule().exitProgramRan) return;
    ExitBasModule().exitProgramRan = true;
    MainBas().BusyFlag = -1;
    platform::SetHourglass(true);
    CloseVersionDatabasesOfReadings();
    LeaveSearchResults();
    MainBas().Exiting = -1;
    LogStep("Exiting");
    UnloadSubForms();
    RemovePinyinFont();
    LogStep("SaveSettings");
    ExitBasModule().settingsSaved = true;
    SaveSettings();
    CloseShownPanes();
    ReleaseAllWindows();
    FreeBookMark();
    FreeSharedTables();
    ReleaseFindResult();
    FindBas().FindHistory.clear();
    FindBas().FindHistoryOrder.clear();
    DeleteExportFiles();
    EraseOutLine();
    TipsBas().TipNames.clear();
    ReleaseCommentRes();
    CloseMainDatabase();
    ReleaseDataFolderLock();
    TextTables().UiStrings.clear();  // the last message's words read
}

bool QuitCannotWait() {
    return MainBas().Exiting == -1 || platform::QuitAskedFromOutside() || platform::ApplicationQuitAsked() ||
           platform::DisplayLost();
}

bool QuitMayGoOn() { return QuitCannotWait() || !NotePadFrm::IsLoaded() || NotePadFrm::LetsQuit(); }

void EndAfterLostDisplay() {
    LogStep("DisplayLost");
    // Once the orderly shutdown has written the settings everything is kept
    // already, and the tables the settings are written from go after; a
    // shutdown held before (a box of a pop-up's unload up) has kept nothing.
    if (!ExitBasModule().settingsSaved) {
        ExitBasModule().exitProgramRan = true;
        MainBas().Exiting = -1;
        // The editor keeps its text as it is typed: stored as its close at
        // the end stores it, else kept elsewhere.
        if (NotePadFrm::IsLoaded()) StoreEditorTextAtEnd();
        LeaveSearchResults();
        ExitBasModule().settingsSaved = true;
        SaveSettings();
        CloseMainDatabase();
    }
    // Said as the orderly end says it in a box, before the end's own line.
    const platform::LockFileLeft left = platform::ReleaseSingleInstance();
    if (!left.file.isEmpty()) platform::TellOnStandardError(LockFileLeftText(left), MainBas().WindowTitle);
    QString text = UiString(kDisplayLostText);
    if (text.isEmpty()) text = "The connection to the display %1 was lost; the program has ended.";
    platform::TellOnStandardError(text.arg(codepage::ToProgramText(platform::XDisplayOpened())),
                                  MainBas().WindowTitle);
}

void ReleaseDataFolderLock() {
    const platform::LockFileLeft left = platform::ReleaseSingleInstance();
    if (!left.file.isEmpty()) platform::MsgBox(LockFileLeftText(left), MainBas().WindowTitle);
}

void UnloadSubForms() {
    // Order: NotePadFrm, ExportFrm, SelBibleFrm, AboutFrm, BookMarkFrm,
    // MarkColorFrm, SelNotePadFrm, FindFrm, TipsFrm, DIYFrm, CommentFrm.
    const PopUp* order[] = {&kNumbered[9], &kNumbered[4], &kNumbered[1], &kAbout,
                            &kNumbered[3], &kNumbered[6], &kNumbered[5], &kNumbered[2],
                            &kNumbered[7], &kNumbered[8], &kNumbered[10]};
    for (const PopUp* p : order) {
        if (p->isLoaded()) p->unload();
    }
}

void CloseOtherSubForms(int keep) {
    if (MainFrm::IsLoaded()) MainFrm::Show();
    if (keep != 0 && kAbout.isLoaded()) HideRefreshUnload(kAbout);
    for (int number = 1; number <= 10; ++number) {
        if (keep != number && kNumbered[number].isLoaded()) HideRefreshUnload(kNumbered[number]);
    }
}

int CloseTopSubForm() {
    // Only a pop-up on the screen takes the key: one that an earlier Esc hid
    // stays loaded, and taking it again would swallow every later Esc.
    const PopUp* top = TopShownPopUp();
    if (!top) return 0;
    if (MainFrm::IsLoaded()) MainFrm::Show();
    top->hide();
    top->refresh();
    // The tips window ignores Esc itself, and the colour tool may not have
    // the keyboard: left loaded behind Esc, each would be "closed" again by
    // every later Esc, which then could never quit the program.
    const bool unloads = top == &kAbout || top == &kNumbered[7] || top == &kNumbered[8] || top == &kNumbered[9] ||
                         top == &kNumbered[10];
    if (unloads) top->unload();
    return -1;
}

void DeleteExportFiles() {
    LogStep("DeleteExportFiles");
    RemoveExportFiles();
}
