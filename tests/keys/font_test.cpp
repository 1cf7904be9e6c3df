// The font button on the real window: the real font dialog it opens, driven by
// synthetic clicks and keys, what it offers and presets, and what a choice does.
#include "tests/keys/WindowFixture.h"

#include "mainwindow/MainFrm.h"
#include "mainwindow/UndoBas.h"
#include "panes/WindowBas.h"
#include "startup/MainBas.h"
#include "startup/TextTables.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>

#include <functional>

namespace keystest {
namespace {

QStringList Entries(const QListWidget* list) {
    QStringList entries;
    for (int i = 0; i < list->count(); ++i) entries << list->item(i)->text();
    return entries;
}

// A list can have a current item that is not selected, so both are asked for. Without a choice the
// result is empty, which matches none of the texts the tests expect.
QString Chosen(const QListWidget* list) {
    const QListWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

// Sends the press alone. A key the widget ignores is passed on to its parents, which is how Esc or
// Return sent to a list can reach the dialog.
void SendKey(QWidget* to, int qtKey) {
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
    QApplication::sendEvent(to, &press);
}

// A click on a list's entry, as the user gives it.
void ClickEntry(QListWidget* list, const QString& entry) {
    const QList<QListWidgetItem*> found = list->findItems(entry, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << entry.toStdString();
    // Scrolled into view first, because visualItemRect is relative to the viewport and an entry
    // out of view would put the click outside it.
    list->scrollToItem(found.first());
    const QPoint at = list->visualItemRect(found.first()).center();
    // An item view takes its mouse events on the viewport, not on the list widget itself.
    QWidget* viewport = list->viewport();
    for (auto [type, button, held] : {std::tuple{QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton},
                                      std::tuple{QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton}}) {
        QMouseEvent event(type, QPointF(at), QPointF(viewport->mapToGlobal(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
}

// Opens the font dialog by a click on the real button and hands it to the test's own code while
// the dialog is still up. The checks inside the callback see the dialog, and those after
// ClickFontButton see what the choice did to the pane.
class Font : public WindowTest {
protected:
    // The font button clicked on the window; `inDialog` runs in the dialog
    // once it is up (the button waits for it, as a modal dialog does), and
    // whatever it leaves open is cancelled.
    void ClickFontButton(const std::function<void(QDialog&)>& inDialog) {
        bool ran = false;
        // Queued before the click, since the click does not return while the dialog is up; the
        // dialog's own event loop runs this. The captured locals are still alive then, because
        // this function is waiting in sendEvent.
        QTimer::singleShot(0, [&] {
            QDialog* dialog = nullptr;
            if (Window())
                for (QDialog* d : Window()->findChildren<QDialog*>())
                    if (d->isVisible()) dialog = d;
            // With no visible dialog `ran` stays false, and the check after the click reports it.
            if (!dialog) return;
            if (dialog->objectName() == "FontDialog") {
                ran = true;
                inDialog(*dialog);
            }
            // Also closes a dialog of another name, or one whose callback stopped early on a
            // failed assertion. Left open, it would keep the click from returning.
            if (dialog->isVisible()) dialog->reject();
        });
        // The button's rectangle is in window coordinates: childAt finds the widget there, and the
        // point is then mapped into that widget for the events.
        const QPoint at = MainFrm::ImgButnRect(14).center();
        QWidget* button = Window()->childAt(at);
        ASSERT_NE(button, nullptr) << "the font button";
        const QPoint local = button->mapFrom(Window(), at);
        for (auto [type, pressed, held] : {std::tuple{QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton},
                                           std::tuple{QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton}}) {
            QMouseEvent event(type, QPointF(local), QPointF(button->mapToGlobal(local)), pressed, held, Qt::NoModifier);
            QApplication::sendEvent(button, &event);
        }
        EXPECT_TRUE(ran) << "the font dialog showed";
        // The busy state must have ended together with the dialog, whether it was accepted or
        // cancelled.
        EXPECT_EQ(MainBas().BusyFlag, 0);
    }
    static QListWidget* List(QDialog& dialog, const char* name) { return dialog.findChild<QListWidget*>(name); }
};

TEST_F(Font, TheDialogOffersThePanesFaceRegularStyleAndSizes16To36InThePanesUnits) {
    ShowAndActivate();
    WindowRec& r = PaneAt(1);
    ASSERT_EQ(r.FontName, "verdana");
    const int size = r.FontSize;
    // The size must lie in the offered range, or the list would have no entry to preset and the
    // check on the chosen size would mean nothing.
    ASSERT_TRUE(size >= 16 && size <= 36);
    ClickFontButton([&](QDialog& dialog) {
        QListWidget* faces = List(dialog, "FontFaces");
        QListWidget* styles = List(dialog, "FontStyles");
        QListWidget* sizes = List(dialog, "FontSizes");
        ASSERT_TRUE(faces && styles && sizes);
        EXPECT_EQ(Chosen(faces), "verdana") << "the face as the pane knows it";
        // The filter ignores case, so a second entry such as "Verdana" beside the pane's own
        // "verdana" would fail here.
        EXPECT_EQ(Entries(faces).filter("verdana", Qt::CaseInsensitive), QStringList{"verdana"});
        EXPECT_TRUE(Entries(faces).contains("Times New Roman"));
        EXPECT_EQ(Entries(styles), QStringList{"Regular"});
        EXPECT_EQ(Chosen(styles), "Regular");
        QStringList wanted;
        // Both ends are included, which makes 21 entries.
        for (int s = 16; s <= 36; ++s) wanted << QString::number(s);
        EXPECT_EQ(Entries(sizes), wanted);
        EXPECT_EQ(Chosen(sizes), QString::number(size)) << "the pane's own size, in pixels";
        SendKey(sizes, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible()) << "Esc cancels";
    });
    EXPECT_EQ(r.FontName, "verdana");
    EXPECT_EQ(r.FontSize, size);
}

// The dialog speaks the interface's language: its title, captions, style and
// buttons are the interface texts, in either script.
TEST_F(Font, TheDialogsWordsAreTheInterfaceTexts) {
    ShowAndActivate();
    // The order is that of interface texts 300 to 307: OK, Cancel, title, the three captions, the
    // sample's title and the style's name.
    const QStringList traditional = {"確定", "取消", "字型", "字型(&F)：", "字型樣式(&Y)：", "大小(&S)：", "範例", "標準"};
    const QStringList simplified = {"确定", "取消", "字体", "字体(&F)：", "字形(&Y)：", "大小(&S)：", "示例", "常规"};
    for (const QStringList& words : {traditional, simplified}) {
        // A reference to the live table. The second round overwrites the first round's words, so
        // the dialog must read them again when it opens.
        QStringList& texts = TextTables().UiStrings;
        while (texts.size() <= 307) texts << QString();
        // The table was first padded to at least 308 entries, so index 307, the last one written,
        // exists.
        for (int i = 0; i < words.size(); ++i) texts[300 + i] = words[i];
        ClickFontButton([&](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), words[2]);
            QStringList captions;
            for (const QLabel* label : dialog.findChildren<QLabel*>())
                if (label->buddy()) captions << label->text();
            EXPECT_EQ(captions, (QStringList{words[3], words[4], words[5]}));
            const QGroupBox* sample = dialog.findChild<QGroupBox*>();
            ASSERT_NE(sample, nullptr);
            EXPECT_EQ(sample->title(), words[6]);
            EXPECT_EQ(Entries(List(dialog, "FontStyles")), QStringList{words[7]});
            EXPECT_EQ(Chosen(List(dialog, "FontStyles")), words[7]);
            const QDialogButtonBox* buttons = dialog.findChild<QDialogButtonBox*>();
            ASSERT_NE(buttons, nullptr);
            EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), words[0]);
            EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), words[1]);
        });
    }
}

TEST_F(Font, KeepingTheFaceAndSizeIsNoChange) {
    ShowAndActivate();
    WindowRec& r = PaneAt(1);
    const int size = r.FontSize;
    const int undo = UndoBas().UndoTop;
    // Drops the steps recorded while the window was loaded, so that the later check sees those of
    // the dialog alone.
    TakeSteps();
    ClickFontButton([](QDialog& dialog) {
        // Return goes where the user's key would go, to the widget with the focus, or to the
        // dialog itself if none has it.
        SendKey(dialog.focusWidget() ? dialog.focusWidget() : &dialog, Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible()) << "Enter takes the choice";
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    EXPECT_EQ(r.FontName, "verdana") << "the pane's own name, not the installed family";
    EXPECT_EQ(r.FontSize, size);
    EXPECT_EQ(UndoBas().UndoTop, undo) << "no undo point";
    EXPECT_FALSE(TakeSteps().contains("LoadWindowNotes 1")) << "no reload";
    EXPECT_EQ(MainBas().SelectingFont, 0);
}

TEST_F(Font, CancellingChangesNothing) {
    ShowAndActivate();
    WindowRec& r = PaneAt(1);
    const int size = r.FontSize;
    const int undo = UndoBas().UndoTop;
    ClickFontButton([&](QDialog& dialog) {
        // Both lists are really changed before Esc, so a choice applied at the click instead of at
        // Enter would show up in the checks below.
        ClickEntry(List(dialog, "FontSizes"), "30");
        ClickEntry(List(dialog, "FontFaces"), "Times New Roman");
        SendKey(List(dialog, "FontFaces"), Qt::Key_Escape);
    });
    EXPECT_EQ(r.FontName, "verdana");
    EXPECT_EQ(r.FontSize, size);
    EXPECT_EQ(UndoBas().UndoTop, undo);
}

// Whatever size is chosen is the pane's new size, the ends of the range
// included: nothing is turned into another size on the way.
TEST_F(Font, AChosenSizeBecomesThePanesSizeAndReloadsIt) {
    ShowAndActivate();
    WindowRec& r = PaneAt(1);
    // Both ends of the range, a neighbour of the lower end and a middle size. Each differs from
    // the one before it, since keeping the size would add no undo point and no reload.
    for (int size : {30, 16, 36, 17}) {
        SCOPED_TRACE(size);
        const int undo = UndoBas().UndoTop;
        TakeSteps();
        ClickFontButton([&](QDialog& dialog) {
            QListWidget* sizes = List(dialog, "FontSizes");
            ASSERT_NE(sizes, nullptr);
            ClickEntry(sizes, QString::number(size));
            SendKey(sizes, Qt::Key_Return);
        });
        EXPECT_EQ(r.FontSize, size);
        EXPECT_EQ(r.FontName, "verdana");
        EXPECT_EQ(UndoBas().UndoTop, undo + 1) << "one undo point";
        EXPECT_TRUE(TakeSteps().contains("LoadWindowNotes 1")) << "the pane is loaded in the new font";
    }
}

TEST_F(Font, AChosenFaceIsKeptByItsListedNameAndUndoGivesTheOldFontBack) {
    ShowAndActivate();
    WindowRec& r = PaneAt(1);
    const int size = r.FontSize;
    ClickFontButton([&](QDialog& dialog) {
        QListWidget* faces = List(dialog, "FontFaces");
        ASSERT_NE(faces, nullptr);
        ClickEntry(faces, "Times New Roman");
        // Face and size are changed in one visit to the dialog, so a single undo must bring back
        // both.
        ClickEntry(List(dialog, "FontSizes"), "24");
        SendKey(faces, Qt::Key_Return);
    });
    EXPECT_EQ(r.FontName, "Times New Roman");
    EXPECT_EQ(r.FontSize, 24);
    MainFrm::ImgButnClick(5);  // undo
    // The pane is fetched again after the undo, so the checks do not depend on `r` still referring
    // to it.
    EXPECT_EQ(PaneAt(1).FontName, "verdana");
    EXPECT_EQ(PaneAt(1).FontSize, size);
}

}  // namespace
}  // namespace keystest
