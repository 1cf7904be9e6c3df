// skin_sample <out.png>: draws a sample tool window with the shared skin
// drawing (frame, text buttons in their three states, radios, ticks, arrows,
// an owner-drawn list with its scroll bar, a slider) and saves it, so the
// skin can be looked at without running the program:
//   QT_QPA_PLATFORM=offscreen build/tests/skin_sample build/skin-sample.png
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

#include "mainwindow/SkinBas.h"
#include "platform/CodePage.h"
#include "platform/Gdi.h"

using namespace platform;
using namespace skin;

namespace {

void Text(HDC dc, int x, int y, const QString& text, COLORREF color) {
  SetTextColor(dc, color);
  TextOut(dc, x, y, text);
}

// The list rectangle is the white inside: the dark lines are drawn one pixel above it and one
// pixel to its left, so the caller must leave that pixel free. The right and bottom sides get no
// line.
void DrawList(HDC dc, TmpPict& pict, const RECT& list) {
  const HBRUSH white = CreateSolidBrush(kWhiteColor);
  FillRect(dc, list, white);
  DeleteObject(white);
  const HPEN dark = CreatePen(PS_SOLID, 1, kTextColor);
  const HGDIOBJ old = SelectObject(dc, dark);
  MoveToEx(dc, list.right, list.top - 1);
  LineTo(dc, list.left - 1, list.top - 1);
  LineTo(dc, list.left - 1, list.bottom + 1);
  // The old pen goes back first, because a GDI object must not be deleted while a DC still has it
  // selected.
  SelectObject(dc, old);
  DeleteObject(dark);

  const QString items[] = {QStringLiteral("和合本"), QStringLiteral("新译本"),
                           QStringLiteral("KJV"), QStringLiteral("现代中文译本"),
                           QStringLiteral("NRSV")};
  const int selected = 1, hovered = 3, rowHeight = 20;
  for (int i = 0; i < 5; ++i) {
    // With list.top 64, row 1 has y = 64 + 4 + 20 = 88, and its band runs from 85 to 106. Five
    // rows need 4 + 5 * 20 = 104 pixels, which fit the 108 of the list that main passes.
    const int y = list.top + 4 + i * rowHeight;
    if (i == selected) {
      const HBRUSH band = CreateSolidBrush(kSelectedItemColor);
      FillRect(dc, RECT{list.left + 1, y - 3, list.right - 11, y + 18}, band);
      DeleteObject(band);
      CopyPicture(dc, list.left + 4, y + 5, pict, 527);
    } else {
      CopyPicture(dc, list.left + 4, y + 5, pict, kScrollDot);
    }
    // Selection and hover are independent here: row 1 has the band and row 3 the hover colour, so
    // both looks show in one picture.
    Text(dc, list.left + 16, y, items[i], ListItemTextColor(i == hovered));
  }
  // Two 6 by 6 boxes at the ends and the strip between them. For a list from 64 to 172 the strip
  // runs from 72 to 164. It starts at list.right - 10, just clear of the selection band, which
  // ends at list.right - 11.
  const ScrollBarGeometry bar{RECT{list.right - 9, list.top + 2, list.right - 3, list.top + 8},
                              RECT{list.right - 9, list.bottom - 8, list.right - 3, list.bottom - 2},
                              RECT{list.right - 10, list.top + 8, list.right - 1, list.bottom - 8}};
  DrawScrollBar(dc, pict, bar, 3, 1, 8, kWhiteColor);
}

}  // namespace

// Returns 2 for a wrong argument count, 1 when the picture cannot be written and 0 on success. The
// application object comes first, as Qt needs it before it can draw text with fonts.
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: skin_sample <out.png>\n");
    return 2;
  }
  codepage::SetCharsPerHanzi(1);
  const int w = 372, h = 300;
  QImage face(w, h, QImage::Format_RGB32);
  // The DC draws straight into face, so face has to outlive it and holds the finished picture once
  // all drawing is done.
  const HDC dc = DcFromImage(&face);
  TmpPict pict;
  // The frame covers the full 372 by 300 and must be drawn first, or it would paint over the
  // controls.
  DrawToolFrame(dc, pict, ToolFrameOf(ToolWindow::ExportFrm, w, h));

  LOGFONT lf;
  lf.lfHeight = 16;
  lf.lfFaceName = QStringLiteral("Verdana");
  const HFONT font = CreateFontIndirect(lf);
  const HGDIOBJ oldFont = SelectObject(dc, font);
  // Without this, each text would fill a box behind its characters and hide the skin under it.
  SetBkMode(dc, TRANSPARENT);

  // Labels and options on the body.
  CopyPicture(dc, 18, 38, pict, 568);
  CopyPicture(dc, 200, 40, pict, 580);
  Text(dc, 217, 37, QStringLiteral("逐节"), kTextColor);
  CopyPicture(dc, 270, 40, pict, 579);
  Text(dc, 287, 37, QStringLiteral("分段"), kHoverTextColor);
  CopyPicture(dc, 200, 66, pict, 590);
  Text(dc, 217, 63, QStringLiteral("标题"), kTextColor);
  CopyPicture(dc, 270, 66, pict, 589);
  Text(dc, 287, 63, QStringLiteral("节号"), kTextColor);
  CopyPicture(dc, 200, 94, pict, 557);
  CopyPicture(dc, 212, 94, pict, 560);
  Text(dc, 226, 91, QStringLiteral("3 / 12"), kTextColor);

  DrawList(dc, pict, RECT{18, 64, 180, 172});

  // A slider over the panel.
  DrawSlider(dc, pict, RECT{200, 130, 329, 145}, 137, 180, 0, 255);
  Text(dc, 334, 129, QStringLiteral("180"), kTextColor);

  // The text buttons: normal, hovered, pressed.
  const struct {
    int base, x, y, w, state;
    const char16_t* label;
    bool lower;
  } buttons[] = {
      {kTextButton52, 18, 190, 52, kButtonNormal, u"加入", true},
      {kTextButton52, 80, 190, 52, kButtonHover, u"删除", true},
      {kTextButton52, 142, 190, 52, kButtonPressed, u"转到", true},
      {kTextButton74, 18, 222, 74, kButtonNormal, u"查找", true},
      {kTextButton56, 102, 222, 56, kButtonHover, u"下一则", true},
      {kTextButton35, 168, 222, 35, kButtonNormal, u"AND", false},
      {kTextButton35, 205, 222, 35, kButtonHover, u"OR", false},
      {kTextButton35, 242, 222, 35, kButtonPressed, u"NOT", false},
  };
  // Each button is 20 high and its w repeats the width in the name of its base, so the two change
  // together. The font is handed over here, while Text relies on the one selected in the DC.
  for (const auto& b : buttons)
    ShowTextButton(dc, pict, RECT{b.x, b.y, b.x + b.w, b.y + 20}, b.base, b.state,
                   QString::fromUtf16(b.label), font, b.lower);

  // Pane pictures on a white ground and, masked, on a coloured one.
  const HBRUSH pane = CreateSolidBrush(RGB(250, 240, 200));
  // The same colour is passed to each DrawMaskedPicture call below, so a change here has to be
  // made there too.
  FillRect(dc, RECT{18, 256, 354, 290}, pane);
  DeleteObject(pane);
  DrawMaskedPicture(dc, 24, 262, pict, 328, 620, RGB(250, 240, 200));
  DrawMaskedPicture(dc, 40, 262, pict, 329, 621, RGB(250, 240, 200));
  DrawMaskedPicture(dc, 58, 264, pict, 539, 625, RGB(250, 240, 200));
  DrawMaskedPicture(dc, 76, 264, pict, 626, 627, RGB(250, 240, 200));
  DrawMaskedPicture(dc, 90, 262, pict, kThumb, kThumbMask, RGB(250, 240, 200));
  CopyPicture(dc, 110, 263, pict, 591);
  CopyPicture(dc, 126, 263, pict, 592);
  CopyPicture(dc, 144, 260, pict, 563);
  CopyPicture(dc, 164, 258, pict, 564);
  TmpPict pointer;
  // SRCAND needs no mask: white in the picture leaves the ground as it is (255 AND 200 is 200) and
  // black turns it black. If the picture does not load, its place just stays empty.
  if (pointer.Load(634)) BitBlt(dc, 190, 266, pointer.Width(), pointer.Height(), pointer.Dc(), 0, 0, SRCAND);
  if (pointer.Load(561)) BitBlt(dc, 214, 264, pointer.Width(), pointer.Height(), pointer.Dc(), 0, 0, SRCAND);
  Text(dc, 236, 263, QStringLiteral("经文 Genesis 1:1"), kTextColor);

  SelectObject(dc, oldFont);
  DeleteObject(font);
  DeleteDC(dc);
  // Qt picks the file format from the extension of the name, so a name without a known one fails
  // here.
  if (!face.save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "skin_sample: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
