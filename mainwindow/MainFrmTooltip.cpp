// The main window's tooltip: the picture box PictHelp with the label LblHelp
// at (2, 2), shown by the hover delay beside a title element of a pane and
// hidden by the next mouse move that leaves the element. It is a child of the
// main window, so it never leaves the window: it is kept inside the right
// edge and, when it would pass the bottom, placed above the pane.
#include "mainwindow/MainFrmHover.h"
#include "mainwindow/MainFrmState.h"

#include "panes/WindowBas.h"
#include "platform/CodePage.h"
#include "platform/FontMap.h"
#include "startup/TextTables.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace MainFrm {

namespace {

constexpr QRgb kHelpBackColor = qRgb(255, 255, 223);
constexpr QRgb kHelpTextColor = qRgb(0, 0, 0);
constexpr int kLabelInset = 2;  // the label's place inside the box, and the border
constexpr int kLabelPixelHeight = 13;  // "MS Sans Serif" 9.75 pt

// Moves over the box or its label are moves over another control: the main
// window hears them with no position, which hides the tooltip.
class PassMovesOn : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseMove) PassedMouseMove();
        return false;
    }
};

struct HelpBoxState {
    QPointer<QFrame> PictHelp;
    QPointer<QLabel> LblHelp;
    QString caption;  // program text
    PassMovesOn passMoves;
};

HelpBoxState& HelpBox() {
    static HelpBoxState state;
    return state;
}

QString ColorSheet(QRgb fore, QRgb back) {
    return QString("color: %1; background-color: %2;").arg(QColor(fore).name(), QColor(back).name());
}

int CentredAt(double centre, int labelWidth) { return int(std::nearbyint(centre - (labelWidth + 4) / 2.0)); }

// Below the pane's title strip, or above the pane when that passes the bottom.
int BelowTitleStrip(const WindowRec& r, int labelHeight, int innerHeight) {
    const int y = r.Top + r.TitleHeight;
    if (labelHeight + y + 4 > innerHeight) return r.Top - labelHeight - 4;
    return y;
}

}  // namespace

TipOwner TooltipOwner(const WindowRec& r) {
    if (r.HoverTitleItem > 0) return TipOwner::TitleItem;
    if (r.HoverTitleArrow > 0) return TipOwner::TitleArrow;
    if (r.HoverDropDown > 0) return TipOwner::DropDown;
    if (r.HoverLock == 1) return TipOwner::Lock;
    return TipOwner::None;
}

QString TooltipCaption(int position, TipOwner owner) {
    const WindowRec& r = PaneAt(position);
    switch (owner) {
        case TipOwner::Lock: return UiString(r.LockFlag == -1 ? 96 : 95);
        case TipOwner::DropDown: return UiString(r.DropDownFlag == -1 ? 98 : 97);
        case TipOwner::TitleArrow:
        case TipOwner::TitleItem: return GetTitleTipText(position);
        case TipOwner::None: break;
    }
    return QString();
}

QPoint TooltipPlace(const WindowRec& r, TipOwner owner, QSize label, QSize inner) {
    const int w = label.width();
    const int h = label.height();
    int x = 0;
    int y = 0;
    switch (owner) {
        case TipOwner::Lock:
            x = CentredAt(r.LockRect.left, w);
            y = r.LockRect.bottom - 3;
            break;
        case TipOwner::DropDown:
            x = r.DropDownRect.X + r.DropDownRect.W - 3;
            y = r.DropDownRect.Y;
            break;
        case TipOwner::TitleArrow: {
            const int arrow = std::clamp(r.HoverTitleArrow, 0, int(r.TitleArrows.size()) - 1);
            const ShortRect& a = r.TitleArrows[size_t(arrow)];
            x = CentredAt(a.X + a.W / 2.0, w);
            y = BelowTitleStrip(r, h, inner.height());
            break;
        }
        case TipOwner::TitleItem: {
            const int item = std::clamp(r.HoverTitleItem, 0, int(r.TitleItems.size()) - 1);
            const TitleItem& t = r.TitleItems[size_t(item)];
            x = CentredAt(t.X + t.Width / 2.0, w);
            y = BelowTitleStrip(r, h, inner.height());
            break;
        }
        case TipOwner::None: break;
    }
    if (w + x + 4 > inner.width()) x = inner.width() - w - 4;
    if (x < 0) x = 0;
    return QPoint(x, y);
}

void InitHelpBox() {
    HelpBoxState& b = HelpBox();
    QWidget* form = State().form.get();
    if (!form) return;
    if (!b.PictHelp || b.PictHelp->parentWidget() != form) {
        b.PictHelp = new QFrame(form);
        b.PictHelp->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);  // a picture box's standard border
        b.PictHelp->setLineWidth(kLabelInset);
        b.LblHelp = new QLabel(b.PictHelp);
        QFont font;
        font.setFamilies(platform::FontFamiliesFor("MS Sans Serif"));
        font.setPixelSize(kLabelPixelHeight);
        b.LblHelp->setFont(font);
        b.LblHelp->setMargin(0);
        for (QWidget* w : {static_cast<QWidget*>(b.PictHelp.data()), static_cast<QWidget*>(b.LblHelp.data())}) {
            w->setMouseTracking(true);
            w->installEventFilter(&b.passMoves);
        }
    }
    b.PictHelp->setAutoFillBackground(true);
    QPalette back = b.PictHelp->palette();
    back.setColor(QPalette::Window, QColor(kHelpBackColor));
    b.PictHelp->setPalette(back);
    b.LblHelp->setAutoFillBackground(true);
    b.LblHelp->setStyleSheet(ColorSheet(kHelpTextColor, kHelpBackColor));
    b.LblHelp->move(kLabelInset, kLabelInset);
    b.caption.clear();
    b.PictHelp->hide();
}

QSize SetHelpCaption(const QString& programText) {
    HelpBoxState& b = HelpBox();
    b.caption = programText;
    if (!b.LblHelp) return QSize();
    b.LblHelp->setText(codepage::ToUnicode(programText));
    b.LblHelp->adjustSize();  // the label sizes itself to its caption
    return b.LblHelp->size();
}

void ShowHelpBox(QPoint place) {
    HelpBoxState& b = HelpBox();
    if (!b.PictHelp || !b.LblHelp) return;
    const QSize label = b.LblHelp->size();
    b.PictHelp->setGeometry(place.x(), place.y(), label.width() + 2 * kLabelInset, label.height() + 2 * kLabelInset);
    b.PictHelp->raise();
    b.PictHelp->show();
    b.PictHelp->update();
}

QString HelpCaption() { return HelpBox().caption; }

QPoint HelpBoxPlace() {
    const HelpBoxState& b = HelpBox();
    return b.PictHelp ? b.PictHelp->pos() : QPoint();
}

bool PictHelpVisible() {
    const HelpBoxState& b = HelpBox();
    return b.PictHelp && !b.PictHelp->isHidden();
}

void HidePictHelp() {
    // Hiding repaints what lay under the box; a hidden box costs nothing, as
    // every move off an element asks for this.
    if (PictHelpVisible()) HelpBox().PictHelp->hide();
}

}  // namespace MainFrm
