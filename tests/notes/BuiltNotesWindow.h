#pragma once
// The real main window on a private copy of the built data in a fresh run of
// the Ketrin edition (no note current yet); the notes windows and the main
// window unloaded after each test.
#include "annotations/NoteList.h"
#include "annotations/NotePadFrm.h"
#include "annotations/SelNotePadFrm.h"
#include "startup/Edition.h"
#include "tests/common/MainWindowFixture.h"

#include <gtest/gtest.h>

namespace fixture {

class BuiltNotesWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!BuiltDataWindow::Built("kjv.idx")) GTEST_SKIP() << "the data set was not built";
        SetCurrentEdition(KetrinEdition());
        ResetNoteListForTests();
        ASSERT_TRUE(data.Install());
        Messages().clear();
    }
    void TearDown() override {
        if (NotePadFrm::IsLoaded()) NotePadFrm::Unload();
        if (SelNotePadFrm::IsLoaded()) SelNotePadFrm::Unload();
        UnloadMainWindow();
    }

    BuiltDataWindow data;
};

}  // namespace fixture
