/*
 * Connects the phonetics to the general pane code through tables of functions. PhoneticPaneKind
 * starts from the verse-text kind and replaces the steps that prepare, lay out and page the text;
 * fields it does not set keep their verse-text behaviour. The pane-set hooks are separate from the
 * two kinds, so IsReadingIn and FollowReadingAfterDrag compare the position with SoundPane
 * themselves.
 */
#include "phonetics/PhoneticPanes.h"

#include "panes/PaneKinds.h"
#include "panes/WindowBas.h"
#include "phonetics/PinyinBas.h"
#include "phonetics/RubyCells.h"
#include "phonetics/RubyLines.h"
#include "phonetics/SoundBas.h"
#include "phonetics/SoundFind.h"
#include "phonetics/Zhuyin.h"
#include "startup/MainBas.h"

namespace {

bool IsPhoneticPane(const WindowRec& r) {
    return MainBas().ReleaseVersion != "1.0" && (r.Nature == "PINYIN" || r.Nature == "ZHUYIN");
}

// Release "2.0": the phonetic database, opened once for the run.
void OpenPhoneticDatabase(const WindowRec& r) {
    if (!IsRelease2() || (r.Nature != "PINYIN" && r.Nature != "ZHUYIN")) return;
    OpenPhoneticDatabaseOnce();
}

bool IsZhuyinLayout(const WindowRec& r) { return MainBas().ReleaseVersion != "1.0" && r.Nature == "ZHUYIN"; }

void BeginPhoneticLayout(int position) {
    const WindowRec& r = PaneAt(position);
    // EndPhoneticLayout closes this table under the same condition, so the two calls must stay
    // paired around a layout.
    if (IsZhuyinLayout(r)) OpenZhuyinTable();
    if (IsPhoneticPane(r)) MeasurePinyinCell(position);
}

void EndPhoneticLayout(int position) {
    if (IsZhuyinLayout(PaneAt(position))) CloseZhuyinTable();
}

bool LayoutPhoneticRow(qint32 row) {
    // Only the row number is passed in, so CurDrawWin must already name the pane being laid out.
    // False means the row was not laid out here.
    if (!IsPhoneticPane(PaneAt(WindowBas().CurDrawWin))) return false;
    BreakPinyinLine(row);
    return true;
}

void CreatePhoneticFonts(WindowRec& r, platform::LOGFONT& lf) {
    if (MainBas().ReleaseVersion == "1.0") {
        r.FontPinyin = 0;
        r.FontZhuyin = 0;
        return;
    }
    r.FontZhuyin = MakePaneFont(lf, r.FontName, r.FontSize, 400, false);
    // Without the phonetic font the pinyin (then Unicode tone marks) takes the pane's face.
    const bool phoneticFont = !PinyinBas().PinyinFontPath.isEmpty();
    // PinyinFontPath is filled only after AddPinyinFont has found the face "President" in the font
    // file, so that step must come before the pane fonts are made.
    r.FontPinyin = MakePaneFont(lf, phoneticFont ? "President" : r.FontName, r.FontSize, 400, false);
}

// A page never begins with the character line of a pair: the phonetic line
// above it comes first.
qint32 PhoneticPageTopLine(const WindowRec& r, qint32 line) {
    if (!IsPhoneticPane(r)) return line;
    for (qint32 k = 1; k <= r.CellCount && k < qint32(r.Cells.size()); ++k)
        if (r.Cells[k].CharLine == line) return r.Cells[k].PhoneticLine;
    return line;
}

bool IsReadingIn(int position) {
    const SoundBasState& sound = SoundBas();
    return sound.SoundPane == position && sound.Playing;
}

void FollowReadingAfterDrag(int position, bool reading) {
    SoundBasState& sound = SoundBas();
    if (reading) FollowReadingAfterScroll(position);
    // The resume point is dropped for the sound pane even when nothing is playing.
    if (sound.SoundPane == position) sound.ResumeUnit = 0;
}

PaneKind PhoneticPaneKind() {
    PaneKind kind = VerseTextPaneKind();
    kind.PrepareRows = OpenPhoneticDatabase;
    kind.BeginLayout = BeginPhoneticLayout;
    kind.EndLayout = EndPhoneticLayout;
    kind.LayoutRow = LayoutPhoneticRow;
    kind.PageTopLine = PhoneticPageTopLine;
    // Release "1.0" draws no verse pointer in these panes.
    kind.VersePointer = [] { return MainBas().ReleaseVersion != "1.0"; };
    return kind;
}

}  // namespace

void RegisterPhoneticPaneKinds() {
    RegisterPaneKind("PINYIN", PhoneticPaneKind());
    RegisterPaneKind("ZHUYIN", PhoneticPaneKind());
    PaneSetHooks hooks;
    hooks.CreateMoreFonts = CreatePhoneticFonts;
    hooks.ContentFreed = [](int position) {
        SoundBas().ResumeUnit = 0;
        ForgetLitUnitOf(position);
    };
    hooks.IsReading = IsReadingIn;
    hooks.ScrolledByDrag = FollowReadingAfterDrag;
    hooks.Drawn = LightAgainAfterPaneDrawn;
    RegisterPaneSetHooks(hooks);
}
