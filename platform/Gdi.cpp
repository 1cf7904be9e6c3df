#include "platform/Gdi.h"

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/CodePage.h"
#include "platform/FontMap.h"
#include "platform/GdiText.h"

namespace platform {
namespace {

enum class Kind { Dc, Bitmap, Font, Pen, Brush };

struct BitmapData {
  QImage image;
};

struct FontData {
  QFont font;
  std::optional<QFontMetrics> metrics;
  int cellHeight = 0;
  int ascent = 0;  // cell top to baseline
};

struct PenData {
  int style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
};

struct BrushData {
  COLORREF color = 0;
  bool hollow = false;
};

struct DcData {
  HBITMAP bitmap = 0;        // selected bitmap (0 for a wrapped image)
  QImage* wrapped = nullptr;  // a window's own image
  HFONT font = 0;
  HPEN pen = 0;
  HBRUSH brush = 0;
  COLORREF textColor = 0;
  int bkMode = OPAQUE;
  POINT position;
};

struct GdiObject {
  explicit GdiObject(Kind k) : kind(k) {}
  Kind kind;
  bool stock = false;
  bool deletePending = false;  // deleted while selected; freed when released
  std::unique_ptr<BitmapData> bitmap;
  std::unique_ptr<FontData> font;
  std::unique_ptr<PenData> pen;
  std::unique_ptr<BrushData> brush;
  std::unique_ptr<DcData> dc;
};

// The whole table of the drawing layer.
struct GdiState {
  std::unordered_map<HGDIOBJ, GdiObject> objects;
  std::map<int, HGDIOBJ> stockObjects;  // GetStockObject number -> handle
  HBITMAP defaultBitmap = 0;            // the 1x1 bitmap of a new memory DC
  HGDIOBJ nextHandle = 0x100;           // never reused
};

GdiState& GdiModule() {
  static GdiState state;
  return state;
}

HGDIOBJ AddObject(GdiObject object) {
  GdiState& s = GdiModule();
  HGDIOBJ handle = s.nextHandle++;
  s.objects.emplace(handle, std::move(object));
  return handle;
}

// A live object of `kind`, not yet deleted; nullptr otherwise.
GdiObject* Find(HGDIOBJ handle, std::optional<Kind> kind = std::nullopt) {
  auto& objects = GdiModule().objects;
  auto it = objects.find(handle);
  if (it == objects.end() || it->second.deletePending) return nullptr;
  if (kind && it->second.kind != *kind) return nullptr;
  return &it->second;
}

DcData* FindDc(HDC dc) {
  GdiObject* o = Find(dc, Kind::Dc);
  return o ? o->dc.get() : nullptr;
}

// Objects stay reachable through a DC even after DeleteObject.
GdiObject* FindSelected(HGDIOBJ handle) {
  auto& objects = GdiModule().objects;
  auto it = objects.find(handle);
  return it == objects.end() ? nullptr : &it->second;
}

bool IsSelectedAnywhere(HGDIOBJ handle) {
  for (const auto& [h, o] : GdiModule().objects) {
    if (o.kind != Kind::Dc) continue;
    const DcData& d = *o.dc;
    if (d.bitmap == handle || d.font == handle || d.pen == handle || d.brush == handle) return true;
  }
  return false;
}

// Frees an object deleted while selected once no DC holds it any more.
void FreeIfReleased(HGDIOBJ handle) {
  auto& objects = GdiModule().objects;
  auto it = objects.find(handle);
  if (it != objects.end() && it->second.deletePending && !IsSelectedAnywhere(handle)) objects.erase(it);
}

QRgb ToRgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

QImage* Surface(DcData& dc) {
  if (dc.wrapped) {
    // The owner may have replaced its image since the DC was made.
    if (!dc.wrapped->isNull() && dc.wrapped->format() != QImage::Format_RGB32)
      dc.wrapped->convertTo(QImage::Format_RGB32);
    return dc.wrapped->isNull() ? nullptr : dc.wrapped;
  }
  GdiObject* bitmap = FindSelected(dc.bitmap);
  return bitmap && bitmap->bitmap ? &bitmap->bitmap->image : nullptr;
}

// A black bitmap over zeroed memory: RGB32 ignores the top byte, so zero is
// black. A large bitmap (the window-sized scratch surface) then takes its
// pages from the system untouched, and only the rows drawn on ever cost
// memory or time; filling it would touch all of it at once. (Not huge pages:
// the scratch surface is written in small pieces, and a huge page costs its
// whole 2 MiB at the first write.)
QImage BlackImage(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  const qsizetype bytesPerLine = qsizetype(width) * 4;
  void* pixels = std::calloc(size_t(bytesPerLine) * size_t(height), 1);
  if (!pixels) return QImage();
  return QImage(static_cast<uchar*>(pixels), width, height, bytesPerLine, QImage::Format_RGB32,
                [](void* p) { std::free(p); }, pixels);
}

HGDIOBJ AddStock(int which, GdiObject object) {
  object.stock = true;
  HGDIOBJ handle = AddObject(std::move(object));
  GdiModule().stockObjects[which] = handle;
  return handle;
}

GdiObject MakePen(int style, int width, COLORREF color) {
  GdiObject o(Kind::Pen);
  o.pen = std::make_unique<PenData>();
  o.pen->style = style;
  o.pen->width = (style == PS_DOT || width < 1) ? 1 : width;
  o.pen->color = color;
  return o;
}

GdiObject MakeBrush(COLORREF color, bool hollow) {
  GdiObject o(Kind::Brush);
  o.brush = std::make_unique<BrushData>();
  o.brush->color = color;
  o.brush->hollow = hollow;
  return o;
}

// A CJK face standing in for MingLiU or SimSun: its ink reaches 0.845 em above
// the baseline (ideographs, brackets) and 0.272 em below (the descenders of its
// Latin letters). The em is the largest whole pixel size whose ink, with a
// little room for grid-fitting, fits the cell (22 -> 18, 18 -> 15, 16 -> 13),
// and the ink is centred in the cell.
constexpr double kCjkInkTop = 0.845;
constexpr double kCjkInkBottom = 0.272;
constexpr double kCjkCellPerEm = 1.16;

// Cell-height-to-em ratio of a family, from its unhinted metrics at a large size.
double CellToEmRatio(const QFont& font) {
  QFont probe = font;
  probe.setPixelSize(1000);
  probe.setHintingPreference(QFont::PreferNoHinting);
  QFontMetricsF m(probe);
  double cell = m.ascent() + m.descent();
  return cell > 0 ? cell / 1000.0 : 1.0;
}

GdiObject MakeFont(const LOGFONT& lf) {
  QFont font;
  const QString face = codepage::ToUnicode(lf.lfFaceName.left(31));
  font.setFamilies(FontFamiliesFor(face));
  font.setWeight(QFont::Weight(std::clamp(lf.lfWeight == 0 ? 400 : int(lf.lfWeight), 100, 900)));
  font.setItalic(lf.lfItalic != 0);
  font.setUnderline(lf.lfUnderline != 0);
  font.setStrikeOut(lf.lfStrikeOut != 0);
  // Whole-pixel advances, no pair kerning and no shaping (no "fi", "ffl"...
  // ligatures), as the Windows calls measure: the width of a text is the sum
  // of its pieces' widths, down to single letters.
  font.setHintingPreference(QFont::PreferFullHinting);
  font.setKerning(false);
  font.setStyleStrategy(
      QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias | QFont::PreferNoShaping));

  int height = lf.lfHeight == 0 ? 16 : int(lf.lfHeight);
  // A CJK face stands in for MingLiU or SimSun, whose cell is one em: the
  // ideographs fill the cell, with the baseline where the face's ideographic
  // box puts it, instead of shrinking into the face's tall line metrics.
  const bool cjkCell = IsCjkFamily(font.families().value(0));
  int pixelSize = height < 0    ? -height
                  : cjkCell     ? int(height / kCjkCellPerEm)
                                : int(std::lround(height / CellToEmRatio(font)));
  font.setPixelSize(std::max(pixelSize, 1));

  auto data = std::make_unique<FontData>();
  data->font = font;
  data->metrics.emplace(font);
  data->cellHeight = height > 0 ? height : data->metrics->height();
  const int em = font.pixelSize();
  const double inkRoom = data->cellHeight - (kCjkInkTop + kCjkInkBottom) * em;
  const int ascent = cjkCell ? int(std::lround(inkRoom / 2.0 + kCjkInkTop * em)) : data->metrics->ascent();
  data->ascent = std::min(ascent, data->cellHeight);
  GdiObject o(Kind::Font);
  o.font = std::move(data);
  return o;
}

const FontData& DcFont(DcData& dc) {
  if (dc.font == 0) dc.font = GetStockObject(DEFAULT_GUI_FONT);
  return *FindSelected(dc.font)->font;
}

// ---- pixel work ----

void FillBlock(QImage& image, int left, int top, int right, int bottom, QRgb rgb) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, image.width());
  bottom = std::min(bottom, image.height());
  if (left >= right || top >= bottom) return;
  for (int y = top; y < bottom; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    std::fill(row + left, row + right, rgb);
  }
}

// One point of a pen: a width x width square around (x, y).
void StampPen(QImage& image, int x, int y, const PenData& pen) {
  int before = (pen.width - 1) / 2;
  FillBlock(image, x - before, y - before, x - before + pen.width, y - before + pen.width, ToRgb(pen.color));
}

// Bresenham from (x0, y0) toward (x1, y1), the end point excluded. `step`
// counts drawn positions across segments so the dotted pattern runs on.
void DrawSegment(QImage& image, int x0, int y0, int x1, int y1, const PenData& pen, int& step) {
  if (pen.style == PS_NULL) return;
  // Level and upright runs reaching far outside the image: skip the hidden
  // parts (keeping the dot phase), so a long line costs only its visible pixels.
  int tailSkip = 0;
  if (y0 == y1 || x0 == x1) {
    const bool level = (y0 == y1);
    int& from = level ? x0 : y0;
    int& to = level ? x1 : y1;
    const int low = -pen.width, high = (level ? image.width() : image.height()) + pen.width;
    const int dir = to >= from ? 1 : -1;
    // Positions drawn run from `from` to `to` - dir; move both ends inside [low, high].
    auto clampEnd = [&](int v) { return std::clamp(v, low, high); };
    int newFrom = clampEnd(from), newTo = clampEnd(to);
    if ((newFrom - from) * dir < 0) newFrom = from;  // never move backwards
    if ((newTo - to) * dir > 0) newTo = to;
    const int headSkip = std::max((newFrom - from) * dir, 0);
    tailSkip = std::max((to - newTo) * dir, 0);
    if (headSkip + tailSkip >= (to - from) * dir) {
      step += (to - from) * dir;
      return;
    }
    step += headSkip;
    from = newFrom;
    to = newTo;
  }
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  int x = x0, y = y0;
  while (!(x == x1 && y == y1)) {
    if (pen.style != PS_DOT || step % 2 == 0) StampPen(image, x, y, pen);
    ++step;
    int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x += sx; }
    if (e2 <= dx) { err += dx; y += sy; }
  }
  step += tailSkip;
}

using PixelOp = QRgb (*)(QRgb dest, QRgb src);
QRgb OpCopy(QRgb, QRgb s) { return s | 0xFF000000u; }
QRgb OpAnd(QRgb d, QRgb s) { return (d & s) | 0xFF000000u; }
QRgb OpXor(QRgb d, QRgb s) { return (d ^ s) | 0xFF000000u; }

PixelOp OpFor(std::uint32_t rop) {
  switch (rop) {
    case SRCCOPY: return OpCopy;
    case SRCAND: return OpAnd;
    case SRCINVERT: return OpXor;
    default: return nullptr;
  }
}

// Shrinks a blit so that both the source and the destination block lie inside
// their images; false when nothing is left.
bool ClipBlit(int& x, int& y, int& w, int& h, int& sx, int& sy, const QSize& dest, const QSize& src) {
  auto clipLow = [&](int& a, int& b, int& len) {
    int cut = std::max({0, -a, -b});
    a += cut;
    b += cut;
    len -= cut;
  };
  clipLow(x, sx, w);
  clipLow(y, sy, h);
  w = std::min({w, dest.width() - x, src.width() - sx});
  h = std::min({h, dest.height() - y, src.height() - sy});
  return w > 0 && h > 0;
}

}  // namespace

// ---- stock objects ----

HGDIOBJ GetStockObject(int which) {
  GdiState& s = GdiModule();
  auto it = s.stockObjects.find(which);
  if (it != s.stockObjects.end()) return it->second;
  switch (which) {
    case WHITE_BRUSH: return AddStock(which, MakeBrush(RGB(255, 255, 255), false));
    case BLACK_BRUSH: return AddStock(which, MakeBrush(RGB(0, 0, 0), false));
    case NULL_BRUSH: return AddStock(which, MakeBrush(0, true));
    case WHITE_PEN: return AddStock(which, MakePen(PS_SOLID, 1, RGB(255, 255, 255)));
    case BLACK_PEN: return AddStock(which, MakePen(PS_SOLID, 1, RGB(0, 0, 0)));
    case NULL_PEN: return AddStock(which, MakePen(PS_NULL, 1, 0));
    case DEFAULT_GUI_FONT: {
      LOGFONT lf;
      lf.lfHeight = -11;
      lf.lfFaceName = QStringLiteral("MS Sans Serif");
      return AddStock(which, MakeFont(lf));
    }
    default: return 0;
  }
}

// ---- DCs and bitmaps ----

namespace {
HDC NewDc(HBITMAP bitmap, QImage* wrapped) {
  GdiObject o(Kind::Dc);
  o.dc = std::make_unique<DcData>();
  o.dc->bitmap = bitmap;
  o.dc->wrapped = wrapped;
  o.dc->pen = GetStockObject(BLACK_PEN);
  o.dc->brush = GetStockObject(WHITE_BRUSH);
  // The default font is made on first use: fonts need the GUI application,
  // bitmap-only DCs do not.
  o.dc->font = 0;
  return AddObject(std::move(o));
}
}  // namespace

HDC CreateCompatibleDC(HDC) {
  GdiState& s = GdiModule();
  if (!Find(s.defaultBitmap, Kind::Bitmap)) {
    GdiObject bitmap(Kind::Bitmap);
    bitmap.stock = true;
    bitmap.bitmap = std::make_unique<BitmapData>(BitmapData{BlackImage(1, 1)});
    s.defaultBitmap = AddObject(std::move(bitmap));
  }
  return NewDc(s.defaultBitmap, nullptr);
}

HDC DcFromImage(QImage* image) {
  if (!image) return 0;
  if (!image->isNull() && image->format() != QImage::Format_RGB32) image->convertTo(QImage::Format_RGB32);
  return NewDc(0, image);
}

bool DeleteDC(HDC dc) {
  DcData* d = FindDc(dc);
  if (!d) return false;
  const HGDIOBJ held[] = {d->bitmap, d->font, d->pen, d->brush};
  GdiModule().objects.erase(dc);
  for (HGDIOBJ h : held) FreeIfReleased(h);
  return true;
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) { return CreateCompatibleBitmap(width, height); }

HBITMAP CreateCompatibleBitmap(int width, int height) {
  GdiObject o(Kind::Bitmap);
  o.bitmap = std::make_unique<BitmapData>(BitmapData{BlackImage(width, height)});
  return AddObject(std::move(o));
}

HBITMAP CreateBitmapOver(HDC dc, int x, int y, int width, int height) {
  DcData* d = FindDc(dc);
  QImage* surface = d ? Surface(*d) : nullptr;
  if (!surface || width < 1 || height < 1 || !surface->rect().contains(QRect(x, y, width, height))) return 0;
  // bits() first: a surface that shares its pixels with a copy takes its own
  // before the view is made over them.
  uchar* pixels = surface->bits() + qsizetype(y) * surface->bytesPerLine() + qsizetype(x) * 4;
  GdiObject o(Kind::Bitmap);
  o.bitmap = std::make_unique<BitmapData>(
      BitmapData{QImage(pixels, width, height, surface->bytesPerLine(), QImage::Format_RGB32)});
  return AddObject(std::move(o));
}

HBITMAP CreateBitmapFromImage(const QImage& image) {
  if (image.isNull()) return 0;
  GdiObject o(Kind::Bitmap);
  o.bitmap = std::make_unique<BitmapData>(BitmapData{image.convertToFormat(QImage::Format_RGB32)});
  return AddObject(std::move(o));
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj) {
  DcData* d = FindDc(dc);
  GdiObject* o = Find(obj);
  if (!d || !o) return 0;
  HGDIOBJ* slot = nullptr;
  switch (o->kind) {
    case Kind::Bitmap:
      if (d->wrapped) return 0;  // a window's image stays in its DC
      slot = &d->bitmap;
      break;
    case Kind::Font:
      if (d->font == 0) d->font = GetStockObject(DEFAULT_GUI_FONT);
      slot = &d->font;
      break;
    case Kind::Pen: slot = &d->pen; break;
    case Kind::Brush: slot = &d->brush; break;
    case Kind::Dc: return 0;
  }
  HGDIOBJ previous = *slot;
  *slot = obj;
  if (previous != obj) FreeIfReleased(previous);
  return previous;
}

bool DeleteObject(HGDIOBJ obj) {
  GdiObject* o = Find(obj);
  if (!o || o->stock || o->kind == Kind::Dc) return false;
  if (IsSelectedAnywhere(obj)) {
    o->deletePending = true;
  } else {
    GdiModule().objects.erase(obj);
  }
  return true;
}

const QImage* DcSurface(HDC dc) {
  DcData* d = FindDc(dc);
  return d ? Surface(*d) : nullptr;
}

QImage DcImage(HDC dc) {
  const QImage* image = DcSurface(dc);
  return image ? *image : QImage();
}

SIZE GetBitmapSize(HBITMAP bitmap) {
  GdiObject* o = Find(bitmap, Kind::Bitmap);
  if (!o) return {};
  return {o->bitmap->image.width(), o->bitmap->image.height()};
}

// ---- pens, brushes, shapes ----

HPEN CreatePen(int style, int width, COLORREF color) {
  if (style != PS_SOLID && style != PS_DOT && style != PS_NULL) style = PS_SOLID;
  return AddObject(MakePen(style, width, color));
}

HBRUSH CreateSolidBrush(COLORREF color) { return AddObject(MakeBrush(color, false)); }

void FillRect(HDC dc, const RECT& rect, HBRUSH brush) {
  DcData* d = FindDc(dc);
  GdiObject* b = Find(brush, Kind::Brush);
  QImage* image = d ? Surface(*d) : nullptr;
  if (!image || !b || b->brush->hollow) return;
  FillBlock(*image, rect.left, rect.top, rect.right, rect.bottom, ToRgb(b->brush->color));
}

bool Rectangle(HDC dc, int left, int top, int right, int bottom) {
  DcData* d = FindDc(dc);
  QImage* image = d ? Surface(*d) : nullptr;
  if (!image) return false;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  if (right - left < 1 || bottom - top < 1) return true;
  const PenData& pen = *FindSelected(d->pen)->pen;
  const BrushData& brush = *FindSelected(d->brush)->brush;
  const bool outlined = pen.style != PS_NULL;
  if (!brush.hollow) {
    // Without a pen the filled area is one pixel smaller, as GDI draws it.
    int inset = outlined ? 1 : 0;
    FillBlock(*image, left + inset, top + inset, right - 1, bottom - 1, ToRgb(brush.color));
  }
  if (outlined) {
    const int r = right - 1, b = bottom - 1;
    int step = 0;
    if (r == left || b == top) {
      // One pixel wide or high: a single run.
      DrawSegment(*image, left, top, r, b, pen, step);
      StampPen(*image, r, b, pen);
      return true;
    }
    DrawSegment(*image, left, top, r, top, pen, step);
    DrawSegment(*image, r, top, r, b, pen, step);
    DrawSegment(*image, r, b, left, b, pen, step);
    DrawSegment(*image, left, b, left, top, pen, step);
  }
  return true;
}

bool MoveToEx(HDC dc, int x, int y, POINT* previous) {
  DcData* d = FindDc(dc);
  if (!d) return false;
  if (previous) *previous = d->position;
  d->position = {x, y};
  return true;
}

bool LineTo(HDC dc, int x, int y) {
  DcData* d = FindDc(dc);
  QImage* image = d ? Surface(*d) : nullptr;
  if (!image) return false;
  int step = 0;
  DrawSegment(*image, d->position.x, d->position.y, x, y, *FindSelected(d->pen)->pen, step);
  d->position = {x, y};
  return true;
}

// ---- raster copies ----

bool BitBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, std::uint32_t rop) {
  DcData* dd = FindDc(dest);
  DcData* sd = FindDc(src);
  PixelOp op = OpFor(rop);
  QImage* target = dd ? Surface(*dd) : nullptr;
  QImage* source = sd ? Surface(*sd) : nullptr;
  if (!target || !source || !op) return false;
  if (!ClipBlit(x, y, w, h, sx, sy, target->size(), source->size())) return true;
  // Copy the source block first when both are the same image (overlap).
  QImage block = (source == target) ? source->copy(sx, sy, w, h) : QImage();
  const QImage& from = block.isNull() ? *source : block;
  const int fx = block.isNull() ? sx : 0, fy = block.isNull() ? sy : 0;
  // One loop per operation, so that each compiles to a tight (vectorised) row
  // loop rather than a call per pixel: a pane copy moves about a million pixels.
  auto rows = [&](auto pixelOp) {
    for (int row = 0; row < h; ++row) {
      const auto* in = reinterpret_cast<const QRgb*>(from.constScanLine(fy + row)) + fx;
      auto* out = reinterpret_cast<QRgb*>(target->scanLine(y + row)) + x;
      for (int col = 0; col < w; ++col) out[col] = pixelOp(out[col], in[col]);
    }
  };
  switch (rop) {
    case SRCCOPY: rows([](QRgb d, QRgb s) { return OpCopy(d, s); }); break;
    case SRCAND: rows([](QRgb d, QRgb s) { return OpAnd(d, s); }); break;
    case SRCINVERT: rows([](QRgb d, QRgb s) { return OpXor(d, s); }); break;
    default: rows(op); break;
  }
  return true;
}

// ---- fonts and text ----

HFONT CreateFontIndirect(const LOGFONT& lf) { return AddObject(MakeFont(lf)); }

QFont FontFromHandle(HFONT font) {
  GdiObject* o = Find(font, Kind::Font);
  if (!o) o = Find(GetStockObject(DEFAULT_GUI_FONT), Kind::Font);
  return o->font->font;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
  DcData* d = FindDc(dc);
  if (!d) return 0;
  COLORREF previous = d->textColor;
  d->textColor = color;
  return previous;
}

int SetBkMode(HDC dc, int mode) {
  DcData* d = FindDc(dc);
  if (!d) return 0;
  int previous = d->bkMode;
  d->bkMode = mode;
  return previous;
}

bool TextOut(HDC dc, int x, int y, const QString& text) {
  DcData* d = FindDc(dc);
  QImage* image = d ? Surface(*d) : nullptr;
  if (!image) return false;
  if (text.isEmpty()) return true;
  const FontData& font = DcFont(*d);
  QPainter painter(image);
  painter.setFont(font.font);
  painter.setPen(QColor::fromRgb(ToRgb(d->textColor)));
  const QString unicode = codepage::ToUnicode(text);
  // Left to right on the line whatever the text begins with (Qt's own guess
  // would turn a text that begins with a Hebrew letter right to left).
  if (gditext::NeedsOrdering(unicode)) gditext::DrawOrdered(painter, font.font, x, y + font.ascent, unicode);
  else painter.drawText(QPoint(x, y + font.ascent), unicode);
  return true;
}

SIZE GetTextExtentPoint32(HDC dc, const QString& text) {
  DcData* d = FindDc(dc);
  if (!d) return {};
  const FontData& font = DcFont(*d);
  const QString unicode = codepage::ToUnicode(text);
  const int width = unicode.isEmpty()                  ? 0
                    : gditext::NeedsOrdering(unicode) ? gditext::OrderedWidth(font.font, unicode)
                                                      : font.metrics->horizontalAdvance(unicode);
  return {width, font.cellHeight};
}

// ---- tests ----

int LiveGdiObjectCount() {
  int count = 0;
  for (const auto& [h, o] : GdiModule().objects) count += o.stock ? 0 : 1;
  return count;
}

void ResetGdiForTests() {
  GdiState& s = GdiModule();
  s.objects.clear();
  s.stockObjects.clear();
  s.defaultBitmap = 0;
}

}  // namespace platform
