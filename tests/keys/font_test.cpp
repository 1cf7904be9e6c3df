// The font button: the dialog's preset, its answer, and what a change does.
#include "tests/keys/WindowFixture.h"

#include "mainwindow/MainFrm.h"
#include "mainwindow/UndoBas.h"
#include "panes/WindowBas.h"
#include "platform/FontDialog.h"
#include "platform/FontMap.h"
#include "startup/MainBas.h"

namespace keystest {
namespace {

class Font : public WindowTest {
protected:
    void TearDown() override {
        platform::SetFontDialogRunnerForTests(nullptr);
        WindowTest::TearDown();
    }
    // The dialog answers `answer`; records what it was shown.
    void Answer(const platform::FontDialogAnswer& answer) {
        platform::SetFontDialogRunnerForTests([this, answer](const QString& family, double size, int lo, int hi) {
            shownFamily = family;
            shownSize = size;
            limits = {lo, hi};
            return answer;
        });
    }
    QString shownFamily;
    double shownSize = 0;
    QPair<int, int> limits;
};

TEST_F(Font, KeepingTheFaceAndSizeIsNoChange) {
    ShowAndActivate();
    WindowRec& r = PaneAt(1);
    ASSERT_EQ(r.FontName, "verdana");
    const int size = r.FontSize;
    const int undo = UndoBas().UndoTop;
    Answer({platform::MapFontFace("verdana"), double(size), true});
    TakeSteps();
    MainFrm::ImgButnClick(14);
    EXPECT_EQ(shownFamily, platform::MapFontFace("verdana"));
    EXPECT_EQ(shownSize, size);
    EXPECT_EQ(limits, qMakePair(16, 36));
    EXPECT_EQ(r.FontName, "verdana") << "the pane's own name, not the installed family";
    EXPECT_EQ(UndoBas().UndoTop, undo) << "no undo point";
    EXPECT_FALSE(TakeSteps().contains("LoadWindowNotes 1")) << "no reload";
    EXPECT_EQ(MainBas().BusyFlag, 0);
    EXPECT_EQ(MainBas().SelectingFont, 0);
}

TEST_F(Font, CancellingChangesNothing) {
    ShowAndActivate();
    WindowRec& r = PaneAt(1);
    const int size = r.FontSize;
    Answer({"Liberation Serif", 30, false});
    MainFrm::ImgButnClick(14);
    EXPECT_EQ(r.FontName, "verdana");
    EXPECT_EQ(r.FontSize, size);
}

TEST_F(Font, ANewSizeIsKeptWithinTheLimitsAndReloadsThePane) {
    ShowAndActivate();
    WindowRec& r = PaneAt(1);
    const int undo = UndoBas().UndoTop;
    Answer({platform::MapFontFace("verdana"), 12, true});
    TakeSteps();
    MainFrm::ImgButnClick(14);
    EXPECT_EQ(r.FontSize, 16) << "the dialog offers nothing under 16";
    EXPECT_EQ(r.FontName, "verdana");
    EXPECT_EQ(UndoBas().UndoTop, undo + 1) << "one undo point";
    EXPECT_TRUE(TakeSteps().contains("LoadWindowNotes 1")) << "the pane is loaded in the new font";
    Answer({"Liberation Serif", 24.5, true});
    MainFrm::ImgButnClick(14);
    EXPECT_EQ(r.FontName, "Liberation Serif");
    EXPECT_EQ(r.FontSize, 24) << "halves round to even";
}

}  // namespace
}  // namespace keystest
