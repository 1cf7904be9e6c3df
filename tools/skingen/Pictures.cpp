/*
 * Maps picture numbers to drawing functions and draws one on request. BuildTable fills a hash
 * whose entries take just a width and a height; anything else a drawing needs, such as its number,
 * a state or a caption, is bound into the entry when it is added. DrawPicture builds the table on
 * its first call, looks the number up and returns the result as RGB32, or a null image on failure.
 * A new picture needs an entry here and a manifest row, which supplies its size.
 */
#include "tools/skingen/Pictures.h"

#include <QHash>
#include <functional>

#include "tools/skingen/Palette.h"
#include "tools/skingen/Drawings.h"

namespace skingen {

namespace {

using Painter = std::function<QImage(int w, int h)>;

// Registers three consecutive numbers, `base` + 0 to 2, so base 594 fills 594, 595 and 596.
// `state` is captured by value because the entry is called after the loop has ended.
void AddTextButtons(QHash<int, Painter>& t, int base) {
  for (int state = 0; state < 3; ++state)
    t.insert(base + state, [state](int w, int h) { return DrawTextButton(state, w, h); });
}

void AddLabel(QHash<int, Painter>& t, int number, const QString& text) {
  t.insert(number, [text](int w, int h) { return DrawLabel(w, h, text); });
}

// [=] copies the row, icon and caption, since the stored entry is called after this function has
// returned.
void AddTitle(QHash<int, Painter>& t, int number, int firstRow, Icon icon, const QString& caption) {
  t.insert(number, [=](int w, int h) { return DrawTitlePicture(w, h, firstRow, icon, caption); });
}

// insert replaces an existing entry without notice, so a number listed twice is drawn by its later
// line. Otherwise the order of the lines has no effect.
QHash<int, Painter> BuildTable() {
  QHash<int, Painter> t;
  // Adapts a function of (number, width, height) to the table's form by fixing the number:
  // by(DrawBorderTile, 324) called with (w, h) runs DrawBorderTile(324, w, h).
  auto by = [](QImage (*f)(int, int, int), int n) { return [f, n](int w, int h) { return f(n, w, h); }; };

  // Main window frame and image buttons.
  for (int n : {324, 330, 331, 332, 333, 334, 338, 346}) t.insert(n, by(DrawBorderTile, n));
  t.insert(323, DrawToolbarBackground);
  t.insert(345, DrawToolBlock);
  for (int n : {307, 308, 309, 310, 311}) t.insert(n, by(DrawToolHover, n));
  for (int n : {305, 306, 533, 534, 535, 536}) t.insert(n, by(DrawUndoRedo, n));
  t.insert(335, [](int w, int h) { return DrawWindowButtons(true, w, h); });
  t.insert(336, [](int w, int h) { return DrawWindowButtons(false, w, h); });
  for (int n : {302, 303, 304, 317, 318}) t.insert(n, by(DrawWindowButtonHover, n));
  t.insert(628, [](int w, int h) { return DrawAboutBlock(false, w, h); });
  t.insert(629, [](int w, int h) { return DrawAboutBlock(true, w, h); });
  t.insert(601, DrawBarLeft);
  t.insert(602, DrawBarFiller);
  t.insert(603, by(DrawBarBlock, 603));
  t.insert(605, by(DrawBarBlock, 605));
  for (int n : {312, 313, 314, 315, 607, 608, 613, 614}) t.insert(n, by(DrawBarHover, n));
  t.insert(609, [](int w, int h) { return DrawMarkButton(false, w, h); });
  // DrawReadingBlock hands 635 on to DrawBarBlock as 603, so those two look alike at the same
  // size.
  for (int n : {635, 636}) t.insert(n, by(DrawReadingBlock, n));
  // Release 2.0's bar block 635 holds buttons 18 and 19 where 603 does.
  t.insert(637, [](int w, int h) { return DrawBarHover(613, w, h); });
  // DrawReadingButton takes the glyph from (number - 640) % 4 and the look under the mouse from
  // 644 upwards: 645 gives kind 1, pause, on a plate. Renumbering these pictures means changing
  // that arithmetic too.
  for (int n = 640; n <= 647; ++n) t.insert(n, by(DrawReadingButton, n));

  // Pane chrome and pane pictures.
  for (int n : {319, 320, 321, 322}) t.insert(n, by(DrawTitleArrow, n));
  for (int n : {537, 538, 539, 540}) t.insert(n, by(DrawDropDown, n));
  t.insert(526, DrawTitleItemBackground);
  t.insert(327, DrawActiveMarker);
  t.insert(328, [](int w, int h) { return DrawLock(true, w, h); });
  t.insert(329, [](int w, int h) { return DrawLock(false, w, h); });
  t.insert(337, DrawDot);
  t.insert(343, DrawThumb);
  t.insert(626, DrawOutlineCollapse);
  t.insert(591, [](int w, int h) { return DrawTreeBox(true, w, h); });
  t.insert(592, [](int w, int h) { return DrawTreeBox(false, w, h); });
  t.insert(561, DrawMarkPointer);
  t.insert(634, DrawVersePointer);
  t.insert(563, [](int w, int h) { return DrawNoteIcon(false, w, h); });
  t.insert(564, [](int w, int h) { return DrawNoteIcon(true, w, h); });
  t.insert(562, DrawNoteCloseBox);

  // Tool windows: frame, buttons, options, labels.
  t.insert(551, DrawTitleTexture);
  t.insert(593, DrawBodyTexture);
  t.insert(521, DrawBand);
  t.insert(546, by(DrawCloseButton, 546));
  t.insert(339, by(DrawCloseButton, 339));
  t.insert(340, [](int w, int h) { return DrawGoButton(true, w, h); });
  t.insert(342, DrawChooserButtonBlock);
  t.insert(527, DrawSelectedBullet);
  for (int n : {557, 558, 559, 560}) t.insert(n, by(DrawSideArrow, n));
  t.insert(579, [](int w, int h) { return DrawRadio(false, w, h); });
  t.insert(580, [](int w, int h) { return DrawRadio(true, w, h); });
  // 581/582, 589/590 and 529/530 make the same pair of calls, so a change inside DrawTick shows in
  // all three.
  t.insert(581, [](int w, int h) { return DrawTick(false, kPanel, w, h); });
  t.insert(582, [](int w, int h) { return DrawTick(true, kPanel, w, h); });
  t.insert(589, [](int w, int h) { return DrawTick(false, kPanel, w, h); });
  t.insert(590, [](int w, int h) { return DrawTick(true, kPanel, w, h); });
  t.insert(529, [](int w, int h) { return DrawTick(false, kPanel, w, h); });
  t.insert(530, [](int w, int h) { return DrawTick(true, kPanel, w, h); });
  // Fills 594 to 599, 615 to 617 and 630 to 632.
  for (int base : {594, 597, 615, 630}) AddTextButtons(t, base);

  AddTitle(t, 341, 0, Icon::Chooser, QStringLiteral("选择经文"));
  AddTitle(t, 545, 1, Icon::Bookmarks, QStringLiteral("书签"));
  AddTitle(t, 549, 0, Icon::MarkPen, QStringLiteral("标记颜色"));
  AddTitle(t, 566, 0, Icon::NotesList, QStringLiteral("笔记"));
  AddTitle(t, 571, 0, Icon::Export, QStringLiteral("导出"));
  AddTitle(t, 612, 1, Icon::Tips, QStringLiteral("每日提示"));

  // Some captions occur twice, as in 522 and 568: each number is a picture of its own, drawn at
  // the size in its manifest row.
  AddLabel(t, 522, QStringLiteral("译本"));
  AddLabel(t, 523, QStringLiteral("书卷"));
  AddLabel(t, 524, QStringLiteral("章"));
  AddLabel(t, 525, QStringLiteral("节"));
  AddLabel(t, 547, QStringLiteral("标题"));
  AddLabel(t, 548, QStringLiteral("日期"));
  AddLabel(t, 567, QStringLiteral("导出范围"));
  AddLabel(t, 568, QStringLiteral("译本"));
  AddLabel(t, 569, QStringLiteral("书卷"));
  AddLabel(t, 572, QStringLiteral("导出内容"));
  AddLabel(t, 573, QStringLiteral("经文"));
  AddLabel(t, 574, QStringLiteral("笔记"));
  AddLabel(t, 575, QStringLiteral("简介"));
  AddLabel(t, 576, QStringLiteral("脚注"));
  AddLabel(t, 577, QStringLiteral("逐节"));
  AddLabel(t, 578, QStringLiteral("分段"));
  AddLabel(t, 585, QStringLiteral("章"));
  AddLabel(t, 586, QStringLiteral("起节"));
  AddLabel(t, 587, QStringLiteral("标题"));
  AddLabel(t, 588, QStringLiteral("节号"));
  AddLabel(t, 633, QStringLiteral("止节"));

  // Whole faces.
  t.insert(544, DrawAbout);
  t.insert(600, [](int w, int h) { return DrawLinkLine(true, w, h); });
  t.insert(606, [](int w, int h) { return DrawLinkLine(false, w, h); });
  t.insert(618, DrawColourToolFace);
  t.insert(619, DrawSearchFace);
  return t;
}

}  // namespace

QImage DrawPicture(int number, int width, int height) {
  static const QHash<int, Painter> table = BuildTable();
  const auto painter = table.constFind(number);
  // main takes a null image as a row it cannot draw and stops the run.
  if (painter == table.constEnd()) return {};
  QImage image = (*painter)(width, height);
  if (image.isNull()) return {};
  // RGB32 carries no alpha, so a drawing may use another format internally.
  return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace skingen
