// The export window's range lists: the version, book, chapter and verse lists
// filled and kept consistent with each other and with ExportVolume, a typed
// chapter or verse number snapped to its entry after five timer ticks, and the
// arrows that step a list around. Selecting an entry from code runs the list's
// click handler, as a pick by the user does; BusyFlag decides whether it acts.
#include "export/ExportFrmState.h"

#include "annotations/NotePadBas.h"
#include "platform/System.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"
#include "startup/VersionBas.h"

#include <QComboBox>

#include <algorithm>
#include <cmath>

using namespace platform;

namespace ExportFrm {
namespace {

constexpr int kTypingInterval = 200;
// Each change of the text sets the count back to 0, so the wait is five full intervals of 200
// after the last key, not after the first.
constexpr int kTypingTicks = 5;

ExportVolumeRec& Volume() { return ExportBas().ExportVolume; }

// The chapter's verse count; 1 (as for a chapter the table lacks) when the
// count cannot be read, so that a list is never left empty.
int VerseCount(int version, int book, int chapter) {
    if (!MainBas().MainDb) return 1;
    // An exception let through here would leave BookChosen or ChapterChosen with BusyFlag still
    // set, and the lists would then ignore clicks.
    try {
        return GetVerseSum(version, book, chapter);
    } catch (const std::exception&) {
        return 1;
    }
}

// A book outside 1..66, such as 0 when nothing is selected, has no chapters and gives an empty
// list.
int ChapterCount(int book) { return book >= 1 && book <= 66 ? BibleBas().VolChapterSum[size_t(book)] : 0; }

// Selects entry `index` (0-based): the list's click runs even when the entry
// was already selected, as it does for every selection made from code.
void SelectEntry(ComboBox* list, int index) {
    if (!list || index < 0 || index >= list->ListCount()) return;
    if (list->ListIndex() == index) {
        list->SetListIndex(index);  // puts the entry's text back into an edited list
        if (list->onClick) list->onClick();
        return;
    }
    list->SetListIndex(index);
}

// Number n always stands at index n - 1. The callers select by that rule, without searching.
void FillNumbers(ComboBox* list, int count) {
    if (!list) return;
    list->Clear();
    for (int n = 1; n <= count; ++n) list->AddItem(QString::number(n));
}

// The entry number kept when the list is refilled with `count` entries.
int Kept(int number, int count) { return number > count || number < 1 ? 1 : number; }

int Number(ComboBox* list) { return list ? ListNumber(list->Text()) : 0; }

void FocusLog() {
    ExportFrmState& s = State();
    if (s.Text1) s.Text1->SetFocus();
}

// ---- The cascade ----------------------------------------------------------------------

void BookChosen() {
    ExportFrmState& s = State();
    ExportVolumeRec& v = Volume();
    MainBas().BusyFlag = -1;
    v.FromBook = s.FromList[1]->ListIndex() + 1;
    // Both numbers are read before the refill, which clears the lists they come from. They are
    // kept where the new book has them and fall to 1 otherwise: chapter 40 stays in a book of 50
    // chapters but becomes 1 in a book of 28.
    int c = Number(s.FromList[2].get());
    int verse = Number(s.FromList[3].get());
    FillNumbers(s.FromList[2].get(), ChapterCount(v.FromBook));
    c = Kept(c, ChapterCount(v.FromBook));
    SelectEntry(s.FromList[2].get(), c - 1);
    const int n = VerseCount(v.Version, v.FromBook, c);
    FillNumbers(s.FromList[3].get(), n);
    verse = Kept(verse, s.FromList[3]->ListCount());
    SelectEntry(s.FromList[3].get(), verse - 1);
    FillNumbers(s.ToList.get(), n);
    SelectEntry(s.ToList.get(), s.FromList[3]->ListIndex());
    // The selections above ran their click handlers while BusyFlag was set, so those did nothing
    // and the range must be stored by hand.
    v.FromChapter = c;
    v.FromVerse = verse;
    v.ToBook = v.FromBook;
    v.ToChapter = c;
    v.ToVerse = verse;
    MainBas().BusyFlag = 0;
}

// The same cascade one level down: the book stays, the first verse is kept if the new chapter has
// it, and the last verse is set equal to it.
void ChapterChosen() {
    ExportFrmState& s = State();
    ExportVolumeRec& v = Volume();
    MainBas().BusyFlag = -1;
    v.FromChapter = Number(s.FromList[2].get());
    int verse = Number(s.FromList[3].get());
    FillNumbers(s.FromList[3].get(), VerseCount(v.Version, v.FromBook, v.FromChapter));
    verse = Kept(verse, s.FromList[3]->ListCount());
    v.FromVerse = verse;
    SelectEntry(s.FromList[3].get(), verse - 1);
    FillNumbers(s.ToList.get(), s.FromList[3]->ListCount());
    SelectEntry(s.ToList.get(), s.FromList[3]->ListIndex());
    v.ToChapter = v.FromChapter;
    v.ToVerse = v.FromVerse;
    // Waiting events are handled while BusyFlag is still set, so a list click among them is
    // dropped instead of starting a second cascade inside this one.
    DoEvents();
    MainBas().BusyFlag = 0;
}

void FirstVerseChosen() {
    ExportFrmState& s = State();
    ExportVolumeRec& v = Volume();
    v.FromVerse = Number(s.FromList[3].get());
    v.ToVerse = Number(s.ToList.get());
    // The last verse moves only when the range would run backwards: from 5-9, picking 12 gives
    // 12-12, while picking 7 gives 7-9. BusyFlag is not set here, so the selection also runs
    // ToListClick.
    if (v.ToVerse < v.FromVerse) {
        SelectEntry(s.ToList.get(), v.FromVerse - 1);
        v.ToVerse = v.FromVerse;
    }
}

void FromListClick(int index) {
    // This test stops the cascade from calling itself, since each SelectEntry inside BookChosen
    // and ChapterChosen comes back through here.
    if (Busy() || !Frm()) return;
    switch (index) {
        case 1: BookChosen(); break;
        case 2: ChapterChosen(); break;
        case 3: FirstVerseChosen(); break;
        default: break;
    }
    FocusLog();
}

void ToListClick() {
    if (Busy() || !State().ToList) return;
    Volume().ToVerse = State().ToList->ListIndex() + 1;
    FocusLog();
}

// ---- Typing ------------------------------------------------------------------------------

// Selects the entry holding the number typed into FromList(index); true when
// the selected entry already held it.
bool Snap(int index) {
    ComboBox* list = State().FromList[index].get();
    if (!list) return true;
    const int t = Number(list);
    const int selected = list->ListIndex();
    // Numbers are compared, not texts, so a typed 07 counts as entry 7. When the entry is already
    // selected its click does not run, and TimerTick leaves the focus in the list.
    if (selected >= 0 && ListNumber(list->List(selected)) == t) return true;
    for (int i = 0; i < list->ListCount(); ++i) {
        if (ListNumber(list->List(i)) != t) continue;
        SelectEntry(list, i);
        break;
    }
    return false;
}

void FromListChange(int index) {
    ExportFrmState& s = State();
    if (Busy() || !s.Timer1 || index < 2 || index > 3) return;
    // Typing in the other list ends the wait of the first at once. A chapter settled this way
    // refills the verse list, so the verse number must be read only afterwards, below.
    if (s.Timer1->Enabled() && s.TypingList != index) {
        s.Timer1->SetEnabled(false);
        Snap(s.TypingList);
    }
    s.TypingTicks = 0;
    ComboBox* list = s.FromList[index].get();
    const int t = Number(list);
    // Only a number the list holds waits for the timer, as it may be the start of a longer one.
    // With 28 chapters, 2 waits because 28 may follow, 29 goes to 28 at once, and an empty or
    // non-numeric text goes to 1 at once.
    if (t <= 0) {
        SelectEntry(list, 0);
        s.Timer1->SetEnabled(false);
    } else if (t <= list->ListCount()) {
        s.TypingList = index;
        s.Timer1->SetInterval(kTypingInterval);
        s.Timer1->SetEnabled(true);
    } else {
        SelectEntry(list, list->ListCount() - 1);
        s.Timer1->SetEnabled(false);
    }
}

void ToListChange() {
    ComboBox* list = State().ToList.get();
    if (!list) return;
    // A number within the list is left as typed, with no timer and no selection. It still counts,
    // because SetExportVolume reads the text.
    const int t = Number(list);
    if (t <= 0) SelectEntry(list, 0);
    else if (t > list->ListCount()) SelectEntry(list, list->ListCount() - 1);
}

void TimerTick() {
    ExportFrmState& s = State();
    if (!s.Timer1) return;
    s.TypingTicks += 1;
    if (s.TypingTicks < kTypingTicks) return;
    // The timer stops before Snap, because a chapter selected there runs DoEvents, during which
    // another tick could arrive.
    s.Timer1->SetEnabled(false);
    if (s.TypingList < 2 || s.TypingList > 3 || Snap(s.TypingList)) return;
    FocusLog();
}

// Wraps n into 1..count.
int Wrapped(int n, int count) { return n < 1 ? count : (n > count ? 1 : n); }

ComboBox* ArrowList(int arrow) {
    ExportFrmState& s = State();
    // Halving pairs the arrows with the lists: 1 and 2 give list 1, 3 and 4 list 2, 5 and 6 list
    // 3.
    if (arrow >= 1 && arrow <= 6) return s.FromList[(arrow + 1) / 2].get();
    if (arrow == 7 || arrow == 8) return s.ToList.get();
    return nullptr;
}

void NumberEditor(ComboBox* list) {
    // A typed number is taken as typed: no completion from the entries.
    if (auto* combo = qobject_cast<QComboBox*>(list->Widget())) combo->setCompleter(nullptr);
}

}  // namespace

int ListNumber(const QString& text) {
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    // The sign is stepped over even when no digits follow; a lone sign then gives 0 below.
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    double value = 0;
    bool digits = false;
    // isDigit also accepts digits of other scripts, so the test against 128 limits the number to
    // 0..9. Reading stops at the first other character: 12abc gives 12, 2.5 gives 2 and 3.5 gives
    // 4.
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i, digits = true) value = value * 10 + t[i].digitValue();
    if (i < t.size() && t[i] == '.') {
        double scale = 0.1;
        for (++i; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i, scale /= 10, digits = true)
            value += t[i].digitValue() * scale;
    }
    if (!digits) return 0;
    if (negative) value = -value;
    // A 16-bit number saturates rather than failing on a long run of digits.
    value = std::clamp(value, -32768.0, 32767.0);
    return skin::RoundHalfEven(value);
}

// Settles what a version offers, then copies the row to the face for drawing and hit tests. The
// copy comes after all the corrections, and a version outside the table leaves the face as it was.
void LoadVersionOptions(int version) {
    ExportBasState& e = ExportBas();
    if (version < 1 || size_t(version) >= e.ExportOptions.size()) return;
    ExportOptionRow& options = e.ExportOptions[size_t(version)];
    // The notes flag is worked out afresh in both directions, whereas the kinds below can only
    // lose theirs.
    options[ContentNotes].Offered = VersionHasNotes(version) ? -1 : 0;
    // A kind whose data the version lacks is never offered.
    for (int kind : {ContentByParagraph, ContentIntro, ContentFootnote}) {
        if (options[size_t(kind)].Offered != 0 && !ExportVersionHasData(version, kind)) {
            options[size_t(kind)].Offered = 0;
            if (kind == ContentByParagraph) options[OptionTitles].Offered = options[OptionVerseNumbers].Offered = 0;
        }
    }
    if (!options[ContentByVerse].Offered && !options[ContentByParagraph].Offered)
        options[ContentScripture].Offered = -1;
    State().face.OptionItems = options;
    int& kind = e.ExportTypes[size_t(version)];
    // A stored kind survives only while it is in range and still offered, so the choice made for a
    // version is kept when the user comes back to it.
    if (kind < ContentScripture || kind > ContentFootnote || options[size_t(kind)].Offered == 0)
        kind = options[ContentByVerse].Offered != 0 ? ContentByVerse : ContentScripture;
}

// Call this with BusyFlag set. Otherwise selecting the book would run BookChosen on lists still
// empty and overwrite the stored chapter and verse with 1. The lists are filled from book to
// verse, as each count depends on the choice before it.
void InitList() {
    ExportFrmState& s = State();
    InitExportVolume();
    ExportVolumeRec& v = Volume();
    const VersionBasState& versions = VersionBas();
    if (v.Version < 1 || v.Version > versions.VersionCount) v.Version = 1;
    LoadVersionOptions(v.Version);
    s.VersionList->Clear();
    for (int i = 1; i <= versions.VersionCount; ++i) s.VersionList->AddItem(versions.VersionTable[size_t(i)].LongName);
    SelectEntry(s.VersionList.get(), v.Version - 1);
    s.FromList[1]->Clear();
    for (int b = 1; b <= 66; ++b) s.FromList[1]->AddItem(BibleBas().VolGbName[size_t(b)]);
    SelectEntry(s.FromList[1].get(), v.FromBook - 1);
    FillNumbers(s.FromList[2].get(), ChapterCount(v.FromBook));
    SelectEntry(s.FromList[2].get(), v.FromChapter - 1);
    FillNumbers(s.FromList[3].get(), VerseCount(v.Version, v.FromBook, v.FromChapter));
    SelectEntry(s.FromList[3].get(), v.FromVerse - 1);
    FillNumbers(s.ToList.get(), VerseCount(v.Version, v.FromBook, v.FromChapter));
    // The last verse starts at the first one, so the window opens on a single verse.
    SelectEntry(s.ToList.get(), v.FromVerse - 1);
}

void ArrowButnClick(int arrow) {
    ExportFrmState& s = State();
    ComboBox* list = ArrowList(arrow);
    if (!list) return;
    const int step = arrow % 2 == 1 ? -1 : 1;
    int n = 0;
    // Books are stepped by index because their entries are names, the other lists by the number in
    // their text. Stepping wraps: back from chapter 1 of 50 gives 50, forward from book 66 gives
    // 1.
    if (arrow <= 2) n = Wrapped(s.FromList[1]->ListIndex() + 1 + step, 66);
    else if (arrow <= 4) n = Wrapped(Number(list) + step, ChapterCount(Volume().FromBook));
    else n = Wrapped(Number(list) + step, list->ListCount());
    // With BusyFlag still set the selection would move the list but its click would do nothing,
    // leaving the dependent lists and ExportVolume behind.
    MainBas().BusyFlag = 0;
    SelectEntry(list, n - 1);
    DoEvents();
}

// All the lists and the timer must exist by now. The book list gets no change handler, since only
// numbers are typed and snapped.
void ConnectLists() {
    ExportFrmState& s = State();
    for (int i = 1; i <= 3; ++i) s.FromList[i]->onClick = [i] { FromListClick(i); };
    for (int i = 2; i <= 3; ++i) {
        s.FromList[i]->onChange = [i] { FromListChange(i); };
        NumberEditor(s.FromList[i].get());
    }
    s.ToList->onClick = ToListClick;
    s.ToList->onChange = ToListChange;
    NumberEditor(s.ToList.get());
    s.Timer1->onTick = TimerTick;
}

void SetExportVolume() {
    ExportFrmState& s = State();
    if (!Frm()) return;
    ExportVolumeRec& v = Volume();
    v.Version = s.VersionList->ListIndex() + 1;
    v.FromBook = s.FromList[1]->ListIndex() + 1;
    // Reading the texts takes in a number whose timer has not yet run out.
    v.FromChapter = Number(s.FromList[2].get());
    v.FromVerse = Number(s.FromList[3].get());
    v.ToVerse = Number(s.ToList.get());
    v.ToBook = v.FromBook;
    v.ToChapter = v.FromChapter;
}

// ExportVolume must be up to date first, so SetExportVolume belongs before this. The ticks come
// from the face's row, where only -1 counts as ticked.
void CreateExportLogBuffer() {
    const ExportOptionRow& o = State().face.OptionItems;
    const QString log = AddExportItem(o[OptionTitles].Ticked == -1, o[OptionVerseNumbers].Ticked == -1);
    ShowLog(log);
}

}  // namespace ExportFrm
