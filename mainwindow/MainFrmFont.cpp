// The font button: the active pane's face and size chosen in the font dialog.
#include "mainwindow/MainFrmState.h"

#include "mainwindow/UndoBas.h"
#include "panes/WindowBas.h"
#include "phonetics/SoundBas.h"
#include "platform/CodePage.h"
#include "platform/Dao.h"
#include "platform/FontDialog.h"
#include "platform/System.h"
#include "startup/MainBas.h"
#include "startup/SettingsBas.h"
#include "startup/TextTables.h"

#include <cmath>

namespace MainFrm {
namespace {

QString Ui(int code) { return codepage::ToUnicode(UiString(code)); }

// The dialog's words from the interface texts (OK 300, Cancel 301, title 302,
// the three list captions 303 to 305, the sample 306, the style 307).
platform::FontDialogTexts FontDialogWords() {
    return {Ui(302), Ui(303), Ui(304), Ui(305), Ui(306), Ui(307), Ui(300), Ui(301)};
}

}  // namespace

void SelectFont() {
    MainBasState& m = MainBas();
    const WindowBasState& w = WindowBas();
    if (w.ActiveWin < 0 || w.ActiveWin > 4) return;
    WindowRec& r = PaneAt(w.ActiveWin);
    m.BusyFlag = -1;
    const platform::FontChoice choice =
        platform::ShowFontDialog(Widget(), r.FontName, double(r.FontSize), kMinPaneFontSize, kMaxPaneFontSize,
                                 FontDialogWords());
    const qint32 size = qint32(std::nearbyint(choice.size));  // halves to even
    if (choice.accepted && (choice.face != r.FontName || size != r.FontSize)) {
        PushUndo();
        r.FontName = choice.face;
        r.FontSize = size;
        try {
            ReloadActiveWindow();
        } catch (const dao::DaoError&) {
            // The pane shows what could be loaded; the program stays usable.
        }
        // Release "2.0": the reading's spoken units follow the new layout.
        if (SoundBas().SoundPane == WindowBas().ActiveWin) PrepareSoundUnits();
    }
    m.BusyFlag = 0;
    platform::SetHourglass(false);
}

}  // namespace MainFrm
