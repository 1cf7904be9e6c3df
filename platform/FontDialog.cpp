/*
 * Runs a modal font dialog and turns what the user picked into a face, a size and an accepted
 * flag. ShowFontDialog builds the dialog on the stack, runs it and reads the selected rows back
 * before it is destroyed. The constructor fills the lists, lays them out, presets the caller's
 * values and then shows a first sample. That sample uses the program's own drawing layer: a font
 * handle is made from the selected face and size, its QFont is given to the label, and the handle
 * is released before the next one is made or when the dialog goes.
 */
#include "platform/FontDialog.h"

#include "platform/Gdi.h"
#include "platform/QuitFromOutside.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// The faces the program itself names in its fonts and settings (TrueType
// faces only: "MS Sans Serif" is a screen face of its own).
const char* const kProgramFaces[] = {"Arial", "Times New Roman", "Verdana"};

// Chinese characters beside the Latin ones show the CJK fallback face too when the chosen face
// lacks them.
const QString kSampleText = QStringLiteral("AaBbYyZz \u4E2D\u6587");

bool SameFace(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The program's faces and the installed scalable families that write Latin,
// each once, in alphabetical order; `current` as the caller names it.
QStringList OfferedFaces(const QString& current) {
    QStringList faces;
    auto add = [&faces](const QString& face) {
        if (face.isEmpty()) return;
        for (const QString& f : faces)
            if (SameFace(f, face)) return;
        faces << face;
    };
    // First, so that the caller's spelling wins: with "verdana" handed in, "Verdana" is dropped as
    // a duplicate, and Choose can later find the row by exact match.
    add(current);
    for (const char* face : kProgramFaces) add(QString::fromLatin1(face));
    for (const QString& family : QFontDatabase::families(QFontDatabase::Latin))
        if (QFontDatabase::isScalable(family) && !QFontDatabase::isPrivateFamily(family)) add(family);
    std::sort(faces.begin(), faces.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return faces;
}

QListWidget* MakeList(const char* name, const QStringList& entries) {
    auto* list = new QListWidget;
    list->setObjectName(name);
    list->addItems(entries);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

// Without an exact, case-sensitive match the list is left with nothing chosen.
void Choose(QListWidget* list, const QString& entry) {
    const QList<QListWidgetItem*> found = list->findItems(entry, Qt::MatchExactly);
    if (found.isEmpty()) return;
    list->setCurrentItem(found.first());
    list->scrollToItem(found.first(), QAbstractItemView::PositionAtCenter);
}

QString Or(const QString& text, const char* english) { return text.isEmpty() ? QString::fromLatin1(english) : text; }

// The selected row's text, or an empty one. Being current is not enough: a list that takes the
// focus can make a row current without selecting it.
QString Chosen(const QListWidget* list) {
    const QListWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

class FontDialog : public QDialog {
public:
    FontDialog(QWidget* owner, const QString& face, int size, int minSize, int maxSize, const FontDialogTexts& texts)
        : QDialog(owner), presetSize_(size), texts_(texts) {
        setObjectName("FontDialog");
        setWindowTitle(Or(texts_.title, "Font"));
        const QString regular = Or(texts_.regular, "Regular");
        QStringList sizes;
        for (int s = minSize; s <= maxSize; ++s) sizes << QString::number(s);
        faces_ = MakeList("FontFaces", OfferedFaces(face));
        // Face() and Size() are all that is read back, so this list has no effect on the result.
        styles_ = MakeList("FontStyles", {regular});
        sizes_ = MakeList("FontSizes", sizes);
        sample_ = new QLabel(kSampleText);
        sample_->setObjectName("FontSample");
        sample_->setAlignment(Qt::AlignCenter);
        // Room for the largest size: with a maxSize of 40 the label is at least 80 pixels high.
        sample_->setMinimumHeight(2 * maxSize);
        LayOut();
        Choose(faces_, face);
        Choose(styles_, regular);
        Choose(sizes_, QString::number(size));
        for (QListWidget* list : {faces_, sizes_})
            connect(list, &QListWidget::currentItemChanged, this, [this] { ShowSample(); });
        // The presets were made before the signals were connected, so the first sample needs its
        // own call.
        ShowSample();
        faces_->setFocus();
    }

    ~FontDialog() override { ReleaseSampleFont(); }

    QString Face() const { return Chosen(faces_); }
    // The size chosen, or the one handed in while none is.
    int Size() const {
        bool ok = false;
        // An empty text fails to convert, which is how a list with no chosen size leads to the
        // preset.
        const int size = Chosen(sizes_).toInt(&ok);
        return ok ? size : presetSize_;
    }

private:
    void LayOut() {
        auto* grid = new QGridLayout;
        const struct {
            QString caption;
            QListWidget* list;
        } columns[] = {{Or(texts_.faceCaption, "&Font:"), faces_},
                       {Or(texts_.styleCaption, "Font st&yle:"), styles_},
                       {Or(texts_.sizeCaption, "&Size:"), sizes_}};
        int column = 0;
        for (const auto& c : columns) {
            auto* label = new QLabel(c.caption);
            // The buddy makes the caption's "&" letter a shortcut that moves the focus to the
            // list.
            label->setBuddy(c.list);
            grid->addWidget(label, 0, column);
            grid->addWidget(c.list, 1, column);
            ++column;
        }
        grid->setColumnStretch(0, 3);
        grid->setColumnStretch(1, 2);
        grid->setColumnStretch(2, 1);
        auto* sampleBox = new QGroupBox(Or(texts_.sample, "Sample"));
        auto* sampleLayout = new QVBoxLayout(sampleBox);
        sampleLayout->addWidget(sample_);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        // An empty text leaves the button with Qt's own label.
        if (!texts_.ok.isEmpty()) buttons->button(QDialogButtonBox::Ok)->setText(texts_.ok);
        if (!texts_.cancel.isEmpty()) buttons->button(QDialogButtonBox::Cancel)->setText(texts_.cancel);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        auto* layout = new QVBoxLayout(this);
        // The grid's labels and lists get the dialog as their parent here, and are deleted with
        // it.
        layout->addLayout(grid);
        layout->addWidget(sampleBox);
        layout->addWidget(buttons);
    }

    // The sample in the font the program makes for a pane of this face and size.
    void ShowSample() {
        ReleaseSampleFont();
        LOGFONT lf;
        // A positive height is the whole cell, not the em: 18 gives a CJK face an em of int(18 /
        // 1.16) = 15 pixels.
        lf.lfHeight = Size();
        lf.lfWeight = 400;
        lf.lfFaceName = Face();
        sampleFont_ = CreateFontIndirect(lf);
        if (sampleFont_) sample_->setFont(FontFromHandle(sampleFont_));
    }

    // Zeroing the handle makes a repeated call harmless. The label keeps its own QFont, so it does
    // not depend on the handle.
    void ReleaseSampleFont() {
        if (sampleFont_) DeleteObject(sampleFont_);
        sampleFont_ = 0;
    }

    int presetSize_;
    FontDialogTexts texts_;
    QListWidget* faces_ = nullptr;
    QListWidget* styles_ = nullptr;
    QListWidget* sizes_ = nullptr;
    QLabel* sample_ = nullptr;
    HFONT sampleFont_ = 0;
};

}  // namespace

FontChoice ShowFontDialog(QWidget* owner, const QString& face, double size, int minSize, int maxSize,
                          const FontDialogTexts& texts) {
    if (QuitAskedFromOutside()) return {face, size, false};
    // The list holds whole sizes, so 13.5 is preset as 14; a cancelled dialog still returns 13.5.
    FontDialog dialog(owner, face, int(std::lround(size)), minSize, maxSize, texts);
    // A quit from outside cancels the dialog, and waits until it has returned.
    const ModalLoop modal([&dialog] { dialog.reject(); });
    if (dialog.exec() != QDialog::Accepted) return {face, size, false};
    const QString chosen = dialog.Face();
    return {chosen.isEmpty() ? face : chosen, double(dialog.Size()), true};
}

}  // namespace platform
