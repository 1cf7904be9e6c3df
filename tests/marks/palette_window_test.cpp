// The mark palette as a user meets it: swatches, the current colour's
// display, the arrows and the number box (typed numbers and Enter), Esc and
// the close button, driven by input as the window system delivers it, over a
// real pane.
#include "tests/marks/MarksFixture.h"

#include "annotations/ColorBas.h"
#include "annotations/MarkColorFrm.h"
#include "annotations/MarkList.h"
#include "panes/TextSelection.h"
#include "platform/Controls.h"
#include "platform/SkinForm.h"
#include "startup/MainBas.h"
#include "startup/StepLog.h"
#include "tests/common/MainWindowFixture.h"

#include <QCoreApplication>
#include <QImage>

namespace {

using fixture::CharSpan;

// Drives the palette window over a real pane 1. A test makes marks, either with Apply before the
// window opens or with Select and a click once it is open. It then sends mouse and key events to
// the window and reads the result twice: from the window (box text, rectangles, pixels) and from
// the shared state behind it (ColorBas, MarkListBas, CurMark).
class MarkPalette : public fixture::MarksTest {
protected:
    // The colour, the numbers and the list are shared state that outlives a test. The Esc test,
    // for one, ends with colour 4 at number 2, so every number goes back to 1 before the palette
    // can open.
    void SetUp() override {
        MarksTest::SetUp();
        ResetMarkListForTests();
        MarkColorFrm::ForgetPlace();
        ColorBas().CurMarkColor = 4;
        for (int c = 1; c <= 14; ++c) ColorBas().MarkNavPos[size_t(c)] = 1;
        Load(kKjv, 0);
    }
    // The window is unloaded before the base fixture is torn down; a test may have closed it
    // already, hence the check. Deferred deletions are delivered by hand because they otherwise
    // wait for an event loop, and a leftover widget could reach into the next test.
    void TearDown() override {
        if (MarkColorFrm::IsLoaded()) MarkColorFrm::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetMarkListForTests();
        MarksTest::TearDown();
    }
    // Clicks should come only after this returns, since the window is still busy until its first
    // activation. A failed assertion leaves this helper only, and the calling test runs on.
    static void Open() {
        MarkColorFrm::Show();
        ASSERT_TRUE(MarkColorFrm::IsLoaded());
        ASSERT_TRUE(fixture::WaitFor([] { return MainBas().BusyFlag == 0; })) << "the first activation ends the busy span";
    }
    static QWidget* Window() { return MarkColorFrm::Form(); }
    // Integer midpoint: the display, from 8 to 90, is clicked at x = 49.
    static QPoint Centre(const MarkColorFrm::PaletteRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    static void ClickSwatch(int colour) { fixture::UserClick(Window(), Centre(MarkColorFrm::SwatchRect(colour))); }
    static void ClickDisplay() { fixture::UserClick(Window(), Centre(MarkColorFrm::ColorRect())); }
    static void ClickButton(int button) { fixture::UserClick(Window(), Centre(MarkColorFrm::ButtonRect(button))); }
    static QString Box() { return MarkColorFrm::Text1()->Text(); }
    // Types into the number box as the user does: a click into it, the keys, Enter.
    static void TypeAndEnter(const QString& text) {
        platform::TextBox* box = MarkColorFrm::Text1();
        // Emptied first so that the typed keys are the whole content; a "1" left in the box would
        // otherwise join the new digits.
        box->SetText(QString());
        box->SetFocus();
        fixture::UserType(Window(), text);
        fixture::UserKey(Window(), Qt::Key_Return, "\r");
    }
    // Selects a span of pane 1 as a drag over it would.
    void Select(const CharSpan& span) {
        // The span goes through its stored range text to display lines. The assertion keeps a span
        // the pane cannot place from becoming the selection. Win is set by hand because
        // HasSelection knows pane 1's selection by it.
        TextSelection placed = RangeToSelection(1, RangeOf(span));
        ASSERT_GT(placed.AnchorLine, 0);
        placed.Win = 1;
        WindowBas().CurSelection = placed;
    }
    static bool HasSelection() { return WindowBas().CurSelection.Win == 1; }
    // Renders the window afresh for each call, so it shows the state after the last event. The
    // mask drops the alpha byte, as in Rgb, so that the two compare equal.
    static QRgb Pixel(QPoint p) { return Window()->grab().toImage().pixel(p) & 0xFFFFFF; }
    // A COLORREF keeps red in its lowest byte and a QRgb keeps it in the third, so the channels
    // are moved one by one: 0x0000FF becomes 0xFF0000.
    static QRgb Rgb(platform::COLORREF c) {
        return qRgb(platform::GetRValue(c), platform::GetGValue(c), platform::GetBValue(c)) & 0xFFFFFF;
    }
    // Follows the current colour: after a click on another swatch it reads that colour's number.
    static int NavPos() { return ColorBas().MarkNavPos[size_t(ColorBas().CurMarkColor)]; }
    // Button numbers as ButtonRect takes them. The arrows, 2 and 3, are there only while
    // ButtonCount is 3.
    static constexpr int kClose = 1, kPrevious = 2, kNext = 3;
};

TEST_F(MarkPalette, WithFewerThanTwoMarksOnlyTheColourAndTheCloseButtonShow) {
    Open();
    EXPECT_EQ(Window()->width(), 162);
    EXPECT_EQ(MarkColorFrm::ButtonCount(), 1);
    EXPECT_FALSE(MarkColorFrm::Text1()->Visible());
    const auto display = MarkColorFrm::ColorRect();
    EXPECT_EQ(display.left, 8);
    EXPECT_EQ(display.right, 90);
    EXPECT_EQ(Pixel({display.left + 2, display.bottom - 2}), Rgb(ColorBas().MarkColors[4]))
        << "the display shows the current colour";
    ClickButton(kClose);
    EXPECT_FALSE(MarkColorFrm::IsLoaded());
}

// A swatch makes its colour current; with a selection it colours it at once;
// the display applies the current colour; the list follows the colour.
TEST_F(MarkPalette, SwatchesChangeTheColourAndApplyItAndTheDisplayApplies) {
    Open();
    ClickSwatch(6);
    EXPECT_EQ(ColorBas().CurMarkColor, 6);
    EXPECT_EQ(PaneAt(1).ColorMarkCount, 0) << "no selection: only the colour changed";
    const auto shown = MarkColorFrm::ColorRect();
    EXPECT_EQ(Pixel({shown.left + 2, shown.bottom - 2}), Rgb(ColorBas().MarkColors[6]));

    Select({2, 3, 2, 12});
    ClickDisplay();
    ASSERT_EQ(PaneAt(1).ColorMarkCount, 1);
    EXPECT_EQ(PaneAt(1).ColorMarks[1].Color, ColorBas().MarkColors[6]);
    EXPECT_FALSE(HasSelection()) << "the selection is cleared after the apply";
    EXPECT_EQ(MarkListBas().PaletteMarkCount, 1);
    // A single mark leaves nothing to step to, so the navigation stays hidden until the list holds
    // two.
    EXPECT_FALSE(MarkColorFrm::Text1()->Visible());

    // The apply cleared the selection, so each step selects again. Row 5 takes colour 3 while row
    // 2 keeps colour 6: the pane then holds two marks, the list of colour 3 just one.
    Select({5, 0, 5, 9});
    ClickSwatch(3);
    EXPECT_EQ(ColorBas().CurMarkColor, 3);
    ASSERT_EQ(PaneAt(1).ColorMarkCount, 2) << "another swatch with a selection colours it at once";
    EXPECT_EQ(MarkedChars().at({5, 0}), ColorBas().MarkColors[3]);
    EXPECT_EQ(MarkListBas().PaletteMarkCount, 1) << "the list of the new colour";

    Select({8, 0, 8, 9});
    ClickSwatch(3);
    EXPECT_EQ(MarkedChars().at({8, 0}), ColorBas().MarkColors[3]) << "the current colour's own swatch applies it";
    EXPECT_EQ(MarkListBas().PaletteMarkCount, 2);
    EXPECT_EQ(MarkColorFrm::ButtonCount(), 3) << "two marks: the arrows and the box show";
    EXPECT_TRUE(MarkColorFrm::Text1()->Visible());
    const auto display = MarkColorFrm::ColorRect();
    const auto previous = MarkColorFrm::ButtonRect(kPrevious), next = MarkColorFrm::ButtonRect(kNext);
    const QRect box = MarkColorFrm::Text1()->Widget()->geometry();
    EXPECT_LE(display.right, 90) << "the display leaves room for the navigation";
    // The display may reach up to 5 pixels into the left arrow's rectangle, while the box must fit
    // between the two arrows.
    EXPECT_LE(display.right, previous.left + 5);
    EXPECT_LE(previous.right, box.left());
    EXPECT_GE(next.left, box.right());
}

// White, the first swatch, is reachable and erases; it has no list.
TEST_F(MarkPalette, TheWhiteSwatchErasesMarksWithinTheSelection) {
    Apply({3, 0, 3, 20}, 4);
    Apply({6, 0, 6, 20}, 4);
    Open();
    ASSERT_EQ(MarkColorFrm::ButtonCount(), 3);
    // The end offset is exclusive: characters 5 to 9 lose their colour, and 4 and 10 on either
    // side keep it.
    Select({3, 5, 3, 10});
    ClickSwatch(1);
    EXPECT_EQ(ColorBas().CurMarkColor, 1);
    const fixture::CharColours marked = MarkedChars();
    EXPECT_EQ(marked.count({3, 4}), 1u);
    EXPECT_EQ(marked.count({3, 5}), 0u) << "erased";
    EXPECT_EQ(marked.count({3, 9}), 0u);
    EXPECT_EQ(marked.count({3, 10}), 1u);
    EXPECT_EQ(MarkListBas().PaletteMarkCount, 0) << "white has no list";
    EXPECT_EQ(MarkColorFrm::ButtonCount(), 1);
    EXPECT_FALSE(MarkColorFrm::Text1()->Visible());
}

// The arrows wrap round and start from the number in the box, typed or not;
// Enter goes to the typed number, limited to the list.
TEST_F(MarkPalette, ArrowsAndTheNumberBoxStepThroughTheMarksWithThePointer) {
    // Reading order makes rows 2, 6 and 11 the marks 1, 2 and 3. All end at offset 9, which the
    // range check in the loop relies on.
    Apply({2, 0, 2, 9}, 4);
    Apply({6, 3, 6, 9}, 4);
    Apply({11, 3, 11, 9}, 4);
    Open();
    ASSERT_EQ(MarkListBas().PaletteMarkCount, 3);
    EXPECT_EQ(Box(), "1");
    EXPECT_TRUE(fixture::KeyboardTarget(Window()) == MarkColorFrm::Text1()->Widget()) << "the box has the focus";
    // One character is enough, since only the line where the range starts is read.
    auto lineOfRow = [](int row, int offset) {
        return RangeToSelection(1, QString("%1:%2-1").arg(row).arg(offset)).AnchorLine;
    };
    struct Step {
        int button;  // 0: typed into the box and Enter
        const char* typed;
        int number;
        int row, offset;
    };
    // Each step starts from the number the one before left, so their order matters: 1, 2, 3, round
    // to 1, back to 3. 65538 would become 2 if cut to 16 bits, and the twenty nines do not fit in
    // 64 bits; both must end at 3, the last mark.
    const Step steps[] = {
        {kNext, nullptr, 2, 6, 3},      {kNext, nullptr, 3, 11, 3},     {kNext, nullptr, 1, 2, 0},
        {kPrevious, nullptr, 3, 11, 3}, {0, "2", 2, 6, 3},              {0, "65538", 3, 11, 3},
        {0, "0", 1, 2, 0},              {0, "99999999999999999999", 3, 11, 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.typed ? s.typed : (s.button == kNext ? "next" : "previous"));
        if (s.button) ClickButton(s.button);
        else TypeAndEnter(s.typed);
        EXPECT_EQ(NavPos(), s.number);
        EXPECT_EQ(Box(), QString::number(s.number));
        EXPECT_EQ(CurMark().PointerWin, 1);
        EXPECT_EQ(CurMark().PointerShown, -1) << "the visit's drawing painted the pointer";
        EXPECT_EQ(MarkListBas().Visited.MarkArea, RangeOf({s.row, s.offset, s.row, 9}));
        const qint32 line = lineOfRow(s.row, s.offset);
        EXPECT_TRUE(line >= PaneAt(1).FirstDrawnLine && line <= PaneAt(1).LastDrawnLine) << "its line is in view";
    }
    // A number typed but not confirmed is where the arrows start from.
    MarkColorFrm::Text1()->SetText("1");
    // The steps ended at 3, from where the arrow would wrap to 1. Reaching 2 shows that it started
    // from the 1 in the box.
    ClickButton(kNext);
    EXPECT_EQ(NavPos(), 2);
    // Any number at all: the arrows never step past the list.
    MarkColorFrm::Text1()->SetText("99999999999999999999");
    // A step forward from beyond the end wraps to the first mark.
    ClickButton(kNext);
    EXPECT_EQ(NavPos(), 1);
    MarkColorFrm::Text1()->SetText("99999999999999999999");
    // A step back from beyond the end lands on the last mark, 3, not on the one before it.
    ClickButton(kPrevious);
    EXPECT_EQ(NavPos(), 3);
}

// The hand shows over the swatches, the display and the buttons only; a
// swatch under the mouse is raised, the current colour's keeps its sunken
// white plate.
TEST_F(MarkPalette, TheHandAndTheRaisedFrameFollowTheMouseButTheCurrentSwatchStaysSunken) {
    Open();
    auto move = [](QPoint p) { fixture::UserMouse(Window(), QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); };
    auto cursor = [] { return MarkColorFrm::Form()->FormCursor(); };
    const auto swatch2 = MarkColorFrm::SwatchRect(2);
    const auto swatch3 = MarkColorFrm::SwatchRect(3);
    const auto current = MarkColorFrm::SwatchRect(4);
    // The right edge belongs to the rectangle, so a difference of 2 leaves one free column,
    // swatch2.right + 1, which the move into the gap uses below.
    ASSERT_EQ(swatch3.left - swatch2.right, 2) << "one pixel between two hit rectangles";
    // Sampled before any mouse move, so that the later comparison shows whether hovering changed
    // the plate.
    const QRgb plate = Pixel({current.left + 1, current.top + 1});
    EXPECT_EQ(plate, 0xFFFFFFu) << "the current colour's plate";
    EXPECT_EQ(Pixel({current.left, current.top + 5}), 0x000000u) << "its sunken edge";

    move(Centre(swatch2));
    EXPECT_EQ(cursor(), 203);
    EXPECT_EQ(Pixel({swatch2.left, swatch2.top + 5}), Rgb(platform::RGB(180, 180, 180))) << "raised";
    move({swatch2.right + 1, Centre(swatch2).y()});
    EXPECT_EQ(cursor(), platform::kFormCursorNormal) << "not over the gap";
    EXPECT_NE(Pixel({swatch2.left, swatch2.top + 5}), Rgb(platform::RGB(180, 180, 180))) << "plain again";
    move(Centre(current));
    EXPECT_EQ(cursor(), 203);
    EXPECT_EQ(Pixel({current.left, current.top + 5}), 0x000000u) << "the current swatch is never raised";
    EXPECT_EQ(Pixel({current.left + 1, current.top + 1}), plate);
    move(Centre(MarkColorFrm::ColorRect()));
    EXPECT_EQ(cursor(), 203);
    move(Centre(MarkColorFrm::ButtonRect(kClose)));
    EXPECT_EQ(cursor(), 203);
    move({3, 40});
    EXPECT_EQ(cursor(), platform::kFormCursorNormal);
}

TEST_F(MarkPalette, EscClosesRemovesThePointerAndTheNumberLivesOn) {
    Apply({2, 0, 2, 9}, 4);
    Apply({6, 3, 6, 9}, 4);
    Open();
    ClickButton(kNext);
    // Without a pointer showing here, the 0 expected after Esc would prove nothing.
    ASSERT_EQ(CurMark().PointerShown, -1);
    fixture::UserKey(Window(), Qt::Key_Escape);
    EXPECT_FALSE(MarkColorFrm::IsLoaded());
    EXPECT_EQ(CurMark().PointerShown, 0) << "its pane was drawn again without it";
    // Closing empties the list, but the colour and its number stay in ColorBas. The second Open
    // reads the two marks again, so the number 2 is still within the list.
    EXPECT_EQ(MarkListBas().PaletteMarkCount, 0);
    EXPECT_EQ(ColorBas().MarkNavPos[4], 2);
    EXPECT_EQ(ColorBas().CurMarkColor, 4);
    Open();
    EXPECT_EQ(Box(), "2") << "the number of the colour is kept for the run";
}

}  // namespace
