// Icons, button strips, the product mark, the wizard banner and the icon file.
// Flat shapes with one palette: brand blue (0,120,230), action green
// (110,190,10), white art on the skins' dark title band.

#include "art.h"
#include "images.h"

#include <QBuffer>
#include <QFile>

using namespace Qt::StringLiterals;

using namespace art;

namespace {

// The palette shared by the icons below. Blue, Sky and Green also colour the banner and the
// badges.
const QColor Blue(0, 120, 230);
const QColor Sky(23, 165, 230);
const QColor Green(110, 190, 10);
const QColor Leaf(30, 170, 60);
const QColor Slate(84, 96, 110);

QPen roundPen(const QColor &c, qreal w)
{
    // Round caps and joins keep short strokes soft at these small sizes.
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void begin(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
}

// ---- title bar system buttons: four frames (normal, hover, pressed, disabled) ----

constexpr int FrameW = 32, FrameH = 26;

using Glyph = std::function<void(QPainter &, const QPen &)>;

// Returns a strip of four 32×26 frames side by side, in the order normal, hover, pressed,
// disabled. frameOf in the contact sheet cuts frames out in the same order.
QImage systemStrip(const Glyph &glyph, bool closeButton)
{
    QImage img = canvas(FrameW * 4, FrameH);
    QPainter p(&img);
    begin(p);
    for (int state = 0; state < 4; ++state) {
        // save and restore around each frame keep the translations from adding up.
        p.save();
        p.translate(state * FrameW, 0);
        const QRectF frame(0, 0, FrameW, FrameH);
        QPainterPath shape;
        // The rect starts 4 pixels above the image, so its top corners are cut off, and only the
        // bottom corners show as rounded.
        shape.addRoundedRect(frame.adjusted(0, -4, 0, 0), 4, 4);  // square top, soft bottom corners
        // Only the close button turns red. The others get a translucent white lift on hover and a
        // translucent dark press.
        if (state == 1)
            p.fillPath(shape, closeButton ? QColor(232, 54, 54) : QColor(255, 255, 255, 56));
        else if (state == 2)
            p.fillPath(shape, closeButton ? QColor(186, 30, 30) : QColor(0, 0, 0, 64));
        // The disabled frame dims the glyph and drops its shadow.
        const QColor ink = state == 3 ? QColor(255, 255, 255, 96) : QColor(255, 255, 255, 240);
        if (state != 3) {  // a faint shadow keeps the glyph legible on light spots of a skin
            p.save();
            p.translate(0, 1);
            // The shadow is the same glyph moved 1 pixel down, drawn before the glyph itself. It
            // is darker on the normal frame than on hover or pressed, where a fill already sits
            // behind it.
            glyph(p, roundPen(QColor(0, 0, 0, state == 0 ? 70 : 40), 1.6));
            p.restore();
        }
        glyph(p, roundPen(ink, 1.6));
        p.restore();
    }
    return img;
}

// Glyph coordinates are for one 32×26 frame, and systemStrip moves them into each frame.
void minGlyph(QPainter &p, const QPen &pen)
{
    p.setPen(pen);
    p.drawLine(QPointF(11, 14), QPointF(21, 14));
}

void maxGlyph(QPainter &p, const QPen &pen)
{
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(11, 8, 10, 10), 1.5, 1.5);
}

void closeGlyph(QPainter &p, const QPen &pen)
{
    p.setPen(pen);
    p.drawLine(QPointF(11.5, 8.5), QPointF(20.5, 17.5));
    p.drawLine(QPointF(20.5, 8.5), QPointF(11.5, 17.5));
}

void menuGlyph(QPainter &p, const QPen &pen)
{
    p.setPen(pen);
    for (qreal y : {9.0, 13.0, 17.0})
        p.drawLine(QPointF(10.5, y), QPointF(21.5, y));
}

void skinGlyph(QPainter &p, const QPen &pen)  // a T-shirt: "change clothes"
{
    QPainterPath shirt;
    shirt.moveTo(13.5, 7);
    shirt.quadTo(16, 9.5, 18.5, 7);
    shirt.lineTo(23, 9);
    shirt.lineTo(21.5, 12.5);
    shirt.lineTo(20, 12);
    shirt.lineTo(20, 19);
    shirt.lineTo(12, 19);
    shirt.lineTo(12, 12);
    shirt.lineTo(10.5, 12.5);
    shirt.lineTo(9, 9);
    shirt.closeSubpath();
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(shirt);
}

// ---- title bar function buttons (ToolButton icons), 60 × 44, white art with a coloured badge ----

void shadowed(QPainter &p, const QPainterPath &path, const QPen &pen, const QBrush &brush)
{
    // The shadow keeps the pen's width and style but not its colour, and is drawn 1.2 pixels
    // lower. NoPen and NoBrush carry over, so only parts that are really drawn cast a shadow. The
    // painter is left with the given pen and brush.
    p.save();
    p.translate(0, 1.2);
    QPen shadowPen = pen;
    shadowPen.setColor(QColor(0, 0, 0, 60));
    p.setPen(pen.style() == Qt::NoPen ? Qt::NoPen : shadowPen);
    p.setBrush(brush.style() == Qt::NoBrush ? Qt::NoBrush : QBrush(QColor(0, 0, 0, 50)));
    p.drawPath(path);
    p.restore();
    p.setPen(pen);
    p.setBrush(brush);
    p.drawPath(path);
}

void personGlyph(QPainter &p, QPointF c, qreal s, const QColor &colour)
{
    // The head is a disc of radius 0.2·s, 0.22·s above c. The shoulders are one cubic hump across
    // ±0.36·s, closed along its base 0.42·s below c. For s 13 the head radius is 2.6.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(c.x(), c.y() - 0.22 * s), 0.2 * s, 0.2 * s);
    QPainterPath body;
    body.moveTo(c.x() - 0.36 * s, c.y() + 0.42 * s);
    body.cubicTo(c.x() - 0.36 * s, c.y() + 0.02 * s, c.x() + 0.36 * s, c.y() + 0.02 * s, c.x() + 0.36 * s, c.y() + 0.42 * s);
    body.closeSubpath();
    p.drawPath(body);
}

void badge(QPainter &p, QPointF c, qreal r, const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 50));
    // Three layers: a shadow disc 1.2 pixels lower, a white ring 1.5 pixels wide, then the
    // coloured disc of radius r.
    p.drawEllipse(c + QPointF(0, 1.2), r + 1.5, r + 1.5);
    p.setBrush(Qt::white);
    p.drawEllipse(c, r + 1.5, r + 1.5);
    p.setBrush(colour);
    p.drawEllipse(c, r, r);
}

QImage singleCalcIcon()
{
    QImage img = canvas(60, 44);
    QPainter p(&img);
    begin(p);
    QPainterPath body;
    // A 26×37 body drawn as an outline with a faint fill.
    body.addRoundedRect(QRectF(15, 3, 26, 37), 4, 4);
    shadowed(p, body, roundPen(Qt::white, 2.2), QColor(255, 255, 255, 40));
    QPainterPath screen;
    screen.addRoundedRect(QRectF(19, 7, 18, 8), 1.5, 1.5);
    shadowed(p, screen, Qt::NoPen, QColor(255, 255, 255, 235));
    p.setBrush(Qt::white);
    // A 3×3 keypad of 4-pixel keys on a 6-pixel pitch, starting at (19.5, 19).
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRoundedRect(QRectF(19.5 + col * 6, 19 + row * 6, 4, 4), 1, 1);
    // The badge sits over the body's lower right corner and holds a white person.
    badge(p, QPointF(42, 31), 9, Green);
    personGlyph(p, QPointF(42, 31.5), 13, Qt::white);
    return img;
}

QImage batchCalcIcon()
{
    QImage img = canvas(60, 44);
    QPainter p(&img);
    begin(p);
    QPainterPath back;
    back.addRoundedRect(QRectF(13, 3, 32, 28), 3, 3);
    shadowed(p, back, roundPen(QColor(255, 255, 255, 150), 1.8), Qt::NoBrush);
    QPainterPath sheet;
    sheet.addRoundedRect(QRectF(8, 8, 33, 30), 3, 3);
    p.save();  // the front sheet hides the one behind it
    // Clear mode erases the front sheet's area plus a 2-pixel margin from the 4-wide pen. Without
    // this, the back sheet's outline would show through the translucent front fill.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(QPen(Qt::black, 4));
    p.setBrush(Qt::black);
    p.drawPath(sheet);
    p.restore();
    shadowed(p, sheet, roundPen(Qt::white, 2.2), QColor(255, 255, 255, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    // The header band across the top of the front sheet.
    p.drawRect(QRectF(9, 9, 31, 6));
    p.setPen(roundPen(QColor(255, 255, 255, 220), 1.4));
    for (qreal y : {21.5, 27.5, 33.0})
        p.drawLine(QPointF(11, y), QPointF(38, y));
    // Three row rules and one column rule make the sheet read as a table.
    p.drawLine(QPointF(19, 16), QPointF(19, 36));
    badge(p, QPointF(44, 31), 9, Sky);
    // The back person is translucent and drawn first, so the front one overlaps it.
    personGlyph(p, QPointF(40.5, 32), 10, QColor(255, 255, 255, 190));
    personGlyph(p, QPointF(46, 32), 11, Qt::white);
    return img;
}

// ---- batch page and single page ----

QPainterPath sheetPath(const QRectF &r, qreal fold)
{
    QPainterPath path;
    // Traces the page clockwise from near the top-left. The top-right corner is cut diagonally by
    // fold, and the other three corners are rounded with a radius of 2.
    path.moveTo(r.left() + 2, r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom() - 2);
    path.quadTo(r.right(), r.bottom(), r.right() - 2, r.bottom());
    path.lineTo(r.left() + 2, r.bottom());
    path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - 2);
    path.lineTo(r.left(), r.top() + 2);
    path.quadTo(r.left(), r.top(), r.left() + 2, r.top());
    path.closeSubpath();
    return path;
}

void sheetWithRows(QPainter &p, const QRectF &r)
{
    p.setPen(roundPen(Qt::white, 2.2));
    p.setBrush(QColor(255, 255, 255, 45));
    p.drawPath(sheetPath(r, 7));
    p.setPen(roundPen(Qt::white, 1.8));
    for (int i = 0; i < 3; ++i) {
        // Three rules 6 pixels apart, starting 11 pixels below the sheet's top, clear of the
        // folded corner.
        const qreal y = r.top() + 11 + i * 6;
        p.drawLine(QPointF(r.left() + 5, y), QPointF(r.right() - 5, y));
    }
}

// An arrow cut into what lies under it: a clear margin first, then the stroke.
void arrow(QPainter &p, QPointF from, QPointF to, qreal head, const QPen &pen)
{
    // The wings start from the tip and lead back along the shaft, turned ±40° and cut to head
    // length.
    const QLineF back(to, from);
    QLineF wing1 = back, wing2 = back;
    wing1.setLength(head);
    wing2.setLength(head);
    wing1.setAngle(back.angle() + 40);
    wing2.setAngle(back.angle() - 40);
    QPen margin = pen;
    // Four pixels wider means 2 pixels are cleared on each side of the stroke drawn in the second
    // pass.
    margin.setWidthF(pen.widthF() + 4);
    for (int pass = 0; pass < 2; ++pass) {
        p.setCompositionMode(pass == 0 ? QPainter::CompositionMode_Clear : QPainter::CompositionMode_SourceOver);
        p.setPen(pass == 0 ? margin : pen);
        p.drawLine(from, to);
        p.drawLine(wing1);
        p.drawLine(wing2);
    }
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// A sheet with an arrow going in (import) or coming out (export).
QImage transferIcon(bool out)
{
    QImage img = canvas(45, 42);
    QPainter p(&img);
    begin(p);
    // Export puts the sheet at the left with the arrow leaving it to the right. Import puts the
    // sheet at the right with the arrow pointing into it. The tip at x 24 lies inside the sheet's
    // span of 17 to 41.
    sheetWithRows(p, QRectF(out ? 4 : 17, 4, 24, 33));
    if (out)
        arrow(p, QPointF(20, 27), QPointF(42, 27), 7, roundPen(Qt::white, 3));
    else
        arrow(p, QPointF(3, 27), QPointF(24, 27), 7, roundPen(Qt::white, 3));
    return img;
}

void calculator(QPainter &p, const QRectF &r, const QColor &ink, const QColor &accent)
{
    p.setPen(roundPen(ink, 2.4));
    p.setBrush(withAlpha(ink, 45));
    p.drawRoundedRect(r, 5, 5);
    // Sizes follow the rect. At width 28, the padding is 4.76 and each key cell is (28 - 9.52) / 3
    // ≈ 6.16.
    const qreal pad = r.width() * 0.17;
    const QRectF screen(r.left() + pad, r.top() + pad, r.width() - 2 * pad, r.height() * 0.2);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRoundedRect(screen, 2, 2);
    const qreal cell = (r.width() - 2 * pad) / 3;
    // The keypad starts 8% of the height below the screen, and its rows are 95% of a cell tall.
    const qreal top = screen.bottom() + r.height() * 0.08;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            // Only the bottom-right key takes the accent colour.
            p.setBrush(row == 2 && col == 2 ? accent : ink);
            p.drawRoundedRect(QRectF(r.left() + pad + col * cell + 1, top + row * cell * 0.95 + 1, cell - 2.5, cell * 0.95 - 2.5), 1.5, 1.5);
        }
}

QImage calcIcon()
{
    QImage img = canvas(45, 45);
    QPainter p(&img);
    begin(p);
    // White art with one pale yellow key, sized for the 45×45 canvas.
    calculator(p, QRectF(8.5, 3.5, 28, 38), Qt::white, QColor(255, 230, 120));
    return img;
}

QImage stepArrow()  // between the batch page's step buttons, on white
{
    QImage img = canvas(48, 50);
    QPainter p(&img);
    begin(p);
    const QColor c(150, 200, 90);
    // Two chevrons, the left one faded, so they read as movement to the right.
    p.setPen(roundPen(withAlpha(c, 110), 4));
    p.drawPolyline(QPolygonF({QPointF(12, 15), QPointF(22, 25), QPointF(12, 35)}));
    p.setPen(roundPen(c, 4));
    p.drawPolyline(QPolygonF({QPointF(24, 15), QPointF(34, 25), QPointF(24, 35)}));
    return img;
}

QImage fullScreenIcon(bool exit)
{
    QImage img = canvas(32, 32);
    QPainter p(&img);
    begin(p);
    p.setPen(roundPen(Slate, 2.4));
    // Four corner brackets pointing out (enter) or in (leave).
    for (int corner = 0; corner < 4; ++corner) {
        // The corner index picks a sign pair: 0 is top-left, 1 top-right, 2 bottom-left, 3
        // bottom-right. The outer tip lies 10 pixels from the centre, and the inner point 4 pixels
        // from it.
        const qreal sx = corner % 2 ? -1 : 1, sy = corner / 2 ? -1 : 1;
        const QPointF tip(16 - sx * 10, 16 - sy * 10);
        const QPointF inner(16 - sx * 4, 16 - sy * 4);
        // Entering draws the bend at the outer tip with its arms reaching 6 pixels toward the
        // centre. Leaving draws it at the inner point with its arms reaching 6 pixels away.
        const QPointF corner0 = exit ? inner : tip;
        const qreal d = exit ? -6 : 6;
        p.drawPolyline(QPolygonF({corner0 + QPointF(sx * d, 0), corner0, corner0 + QPointF(0, sy * d)}));
    }
    return img;
}

// ---- formula editor: catalog entries (32 × 32) and operator tool buttons (24 × 24) ----

QImage tile32(const QColor &colour, const std::function<void(QPainter &)> &glyph)
{
    QImage img = canvas(32, 32);
    QPainter p(&img);
    begin(p);
    // The gradient is slightly lighter at the top and darker at the bottom. The glyph is drawn
    // after it, and the painter's brush is still the gradient, so glyphs that outline shapes must
    // clear it.
    QLinearGradient g(0, 1, 0, 31);
    g.setColorAt(0, colour.lighter(112));
    g.setColorAt(1, colour.darker(108));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 7, 7);
    glyph(p);
    return img;
}

QImage databaseIcon()
{
    return tile32(Sky, [](QPainter &p) {
        p.setPen(roundPen(Qt::white, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(8.5, 6.5, 15, 6));
        QPainterPath sides;
        sides.moveTo(8.5, 9.5);
        sides.lineTo(8.5, 22.5);
        // The arc starts at 180° (left) and sweeps 180°, which in Qt's angles runs through the
        // bottom to the right. This gives the cylinder's lower rim.
        sides.arcTo(QRectF(8.5, 19.5, 15, 6), 180, 180);
        sides.lineTo(23.5, 9.5);
        p.drawPath(sides);
        QPainterPath mid;
        mid.moveTo(8.5, 16);
        mid.arcTo(QRectF(8.5, 13, 15, 6), 180, 180);
        p.drawPath(mid);
    });
}

QImage constantIcon()  // pi
{
    return tile32(QColor(245, 150, 40), [](QPainter &p) {
        p.setPen(roundPen(Qt::white, 2.6));
        p.drawLine(QPointF(8, 10), QPointF(24, 10));
        // The crossbar and the left leg are straight lines. The right leg is a path that ends in a
        // small curl.
        p.drawLine(QPointF(13, 10), QPointF(12, 24));
        QPainterPath leg;
        leg.moveTo(19.5, 10);
        leg.lineTo(19.5, 21);
        leg.quadTo(19.5, 24, 23, 23.5);
        p.setBrush(Qt::NoBrush);
        p.drawPath(leg);
    });
}

QImage mathIcon()
{
    return tile32(Green, [](QPainter &p) {
        p.setPen(roundPen(Qt::white, 2.2));
        p.drawLine(QPointF(7, 11), QPointF(14, 11));  // +
        p.drawLine(QPointF(10.5, 7.5), QPointF(10.5, 14.5));
        p.drawLine(QPointF(18, 11), QPointF(25, 11));  // -
        p.drawLine(QPointF(7.5, 18.5), QPointF(13.5, 24.5));  // x
        p.drawLine(QPointF(13.5, 18.5), QPointF(7.5, 24.5));
        p.drawLine(QPointF(18, 19.5), QPointF(25, 19.5));  // =
        p.drawLine(QPointF(18, 23.5), QPointF(25, 23.5));
    });
}

QImage functionIcon()  // f(x)
{
    return tile32(QColor(140, 95, 215), [](QPainter &p) {
        p.setPen(roundPen(Qt::white, 2.3));
        p.setBrush(Qt::NoBrush);
        QPainterPath f;
        f.moveTo(17, 7.5);
        // The f is a hooked stroke crossed by a bar, and the x is two crossing strokes.
        f.quadTo(13, 6, 12.3, 11);
        f.lineTo(10.5, 24);
        f.quadTo(9.8, 27, 6.5, 25.5);
        p.drawPath(f);
        p.drawLine(QPointF(8.5, 14), QPointF(16, 14));
        p.setPen(roundPen(Qt::white, 2));
        p.drawLine(QPointF(17, 15.5), QPointF(24, 23.5));
        p.drawLine(QPointF(24, 15.5), QPointF(17, 23.5));
    });
}

enum class OpGroup { Arithmetic, Logic, Bracket };

QImage operatorIcon(OpGroup group, const std::function<void(QPainter &)> &glyph)
{
    // Arithmetic uses Blue, Logic a green and Brackets a purple. The border and fill are ink mixed
    // 72% and 91% toward white: Blue at 91% gives about (232, 243, 253).
    const QColor ink = group == OpGroup::Arithmetic ? Blue : group == OpGroup::Logic ? QColor(36, 150, 70) : QColor(120, 90, 190);
    QImage img = canvas(24, 24);
    QPainter p(&img);
    begin(p);
    p.setPen(QPen(mix(ink, Qt::white, 0.72), 1));
    p.setBrush(mix(ink, Qt::white, 0.91));
    p.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 5, 5);
    p.setPen(roundPen(ink, 2));
    // The pen and brush are both ink, so closed glyph shapes come out filled. Glyphs that must
    // stay open clear the brush themselves.
    p.setBrush(ink);
    glyph(p);
    return img;
}

// ---- small icons ----

QImage headerButton(bool add)  // 16 × 16 buttons painted into the rules table's header
{
    QImage img = canvas(16, 16);
    QPainter p(&img);
    begin(p);
    p.setPen(Qt::NoPen);
    p.setBrush(add ? Green : QColor(160, 168, 178));
    // The disc is centred at (7, 8), one pixel left of centre, with radius 6.5.
    p.drawEllipse(QPointF(7, 8), 6.5, 6.5);
    p.setPen(roundPen(Qt::white, 1.6));
    // Add draws a white plus on green. Remove draws a white cross on grey.
    if (add) {
        p.drawLine(QPointF(4, 8), QPointF(10, 8));
        p.drawLine(QPointF(7, 5), QPointF(7, 11));
    } else {
        p.drawLine(QPointF(4.8, 5.8), QPointF(9.2, 10.2));
        p.drawLine(QPointF(9.2, 5.8), QPointF(4.8, 10.2));
    }
    return img;
}

QImage menuIcon(bool about)
{
    QImage img = canvas(16, 16);
    QPainter p(&img);
    begin(p);
    p.setPen(Qt::NoPen);
    p.setBrush(about ? Leaf : Blue);
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    p.setBrush(Qt::white);
    // About draws a dot and a bar on green. Help draws a hooked stroke with a dot below it on
    // blue.
    if (about) {
        p.drawEllipse(QPointF(8, 4.6), 1.3, 1.3);
        p.drawRoundedRect(QRectF(6.9, 6.8, 2.2, 5.8), 1, 1);
    } else {
        p.setPen(roundPen(Qt::white, 1.8));
        p.setBrush(Qt::NoBrush);
        QPainterPath q;
        q.moveTo(5.5, 6);
        q.cubicTo(5.5, 2.8, 10.8, 2.8, 10.5, 6);
        q.cubicTo(10.3, 7.8, 8, 7.8, 8, 9.8);
        p.drawPath(q);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(8, 12.4), 1.2, 1.2);
    }
    return img;
}

// Wizard header: light, so the wizard's dark title text stays readable; the
// brand colours enter from the right behind the logo.
QImage banner()
{
    QImage img = canvas(800, 80);
    QPainter p(&img);
    begin(p);
    // The horizontal gradient goes from white at the left to pale blue at the right, so the left
    // side stays plain.
    fillLinear(p, img.rect(), QPointF(0, 0), QPointF(800, 0),
               {{0, QColor(255, 255, 255)}, {0.55, QColor(246, 250, 254)}, {1, QColor(226, 240, 252)}});
    p.setPen(Qt::NoPen);
    // Four translucent discs cluster on the right. Some reach past the 800×80 canvas and are cut
    // off at its edge.
    const struct { qreal x, y, r; QColor c; } discs[] = {
        {700, 10, 90, withAlpha(Sky, 34)}, {770, 70, 70, withAlpha(Green, 30)},
        {610, 86, 60, withAlpha(Blue, 20)}, {560, -20, 44, withAlpha(Green, 18)}};
    for (const auto &d : discs) {
        p.setBrush(d.c);
        p.drawEllipse(QPointF(d.x, d.y), d.r, d.r);
    }
    // A 3-pixel rule along the bottom fades in from transparent green, is full green by 35%, then
    // shifts to blue.
    QLinearGradient line(0, 0, 800, 0);
    line.setColorAt(0, withAlpha(Green, 0));
    line.setColorAt(0.35, Green);
    line.setColorAt(1, Blue);
    p.fillRect(QRectF(0, 77, 800, 3), line);
    return img;
}


} // namespace

QImage paintMark(int size)
{
    QImage img = canvas(size, size);
    QPainter p(&img);
    begin(p);
    const qreal s = size;
    // Only sizes of 32 and up get a 4% inset, so small marks use the whole square. At 64 the inset
    // is 2.56 and the corner radius is 23% of 58.88, about 13.5.
    const qreal inset = size >= 32 ? s * 0.04 : 0;
    const QRectF r(inset, inset, s - 2 * inset, s - 2 * inset);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(52, 196, 110));
    g.setColorAt(0.55, QColor(14, 150, 190));
    g.setColorAt(1, QColor(0, 104, 214));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r, r.width() * 0.23, r.width() * 0.23);
    if (size >= 32) {  // soft sheen over the upper half
        QLinearGradient sheen(r.topLeft(), QPointF(r.left(), r.center().y()));
        sheen.setColorAt(0, QColor(255, 255, 255, 60));
        sheen.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(sheen);
        p.drawRoundedRect(r, r.width() * 0.23, r.width() * 0.23);
    }
    // The yuan sign, built from strokes so it stays crisp at 16 pixels.
    const qreal w = std::max(s * 0.095, 1.7);
    // Maps fractions of the inset square to pixels, so the glyph scales with the mark.
    auto at = [&](qreal fx, qreal fy) { return QPointF(r.left() + fx * r.width(), r.top() + fy * r.height()); };
    QPen pen(Qt::white, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (size >= 32) {
        p.save();
        // At 32 and up, a translucent dark copy of the V, 1.5% of the size lower, sits under the
        // white one.
        p.translate(0, s * 0.015);
        pen.setColor(QColor(0, 60, 120, 70));
        p.setPen(pen);
        p.drawPolyline(QPolygonF({at(0.3, 0.22), at(0.5, 0.5), at(0.7, 0.22)}));
        p.restore();
        pen.setColor(Qt::white);
    }
    p.setPen(pen);
    p.drawPolyline(QPolygonF({at(0.3, 0.22), at(0.5, 0.5), at(0.7, 0.22)}));
    p.drawLine(at(0.5, 0.5), at(0.5, 0.8));
    p.drawLine(at(0.32, 0.55), at(0.68, 0.55));
    p.drawLine(at(0.32, 0.69), at(0.68, 0.69));
    return img;
}

bool writeIco(const QString &fileName, const QList<QImage> &images)
{
    // ICO: a directory of entries, then each image as a 32-bit DIB with an AND
    // mask (what every reader understands) up to 48 px; larger ones are stored as PNG.
    QByteArray out;
    auto put16 = [&out](quint16 v) { out.append(char(v & 0xff)).append(char(v >> 8)); };
    auto put32 = [&out](quint32 v) { for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xff)); };
    QList<QByteArray> blobs;
    for (const QImage &source : images) {
        // ARGB32 holds unpremultiplied values, which is what both the DIB bytes and the PNG
        // encoder get here.
        const QImage img = source.convertToFormat(QImage::Format_ARGB32);
        QByteArray blob;
        if (img.width() > 48) {
            QBuffer buf(&blob);
            buf.open(QIODevice::WriteOnly);
            img.save(&buf, "PNG");
        } else {
            const int w = img.width(), h = img.height();
            // Each mask row is padded to a whole number of 4-byte words: width 16 gives 4 bytes,
            // and width 48 gives 8.
            const int maskStride = ((w + 31) / 32) * 4;
            QByteArray dib;
            auto d32 = [&dib](quint32 v) { for (int i = 0; i < 4; ++i) dib.append(char((v >> (8 * i)) & 0xff)); };
            auto d16 = [&dib](quint16 v) { dib.append(char(v & 0xff)).append(char(v >> 8)); };
            // A 40-byte bitmap header follows: width, then twice the height, because the colour
            // rows and the mask rows are counted together. Then one plane, 32 bits per pixel, no
            // compression, the data size, and four zero fields.
            d32(40); d32(w); d32(2 * h); d16(1); d16(32); d32(0);
            d32(quint32(w * h * 4 + maskStride * h)); d32(0); d32(0); d32(0); d32(0);
            // Rows are written bottom-up, with each pixel as blue, green, red, alpha.
            for (int y = h - 1; y >= 0; --y) {
                const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
                for (int x = 0; x < w; ++x)
                    dib.append(char(qBlue(line[x]))).append(char(qGreen(line[x]))).append(char(qRed(line[x]))).append(char(qAlpha(line[x])));
            }
            for (int y = h - 1; y >= 0; --y) {
                QByteArray row(maskStride, '\0');
                const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
                for (int x = 0; x < w; ++x)
                    if (qAlpha(line[x]) == 0)
                        row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
                dib.append(row);
            }
            blob = dib;
        }
        blobs.append(blob);
    }
    // The 6-byte file header: reserved 0, type 1 for icon, and the image count.
    put16(0); put16(1); put16(quint16(images.size()));
    // The image data starts after the header and one 16-byte entry per image. With 3 images, the
    // first blob is at 6 + 48 = 54.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (int i = 0; i < images.size(); ++i) {
        const int w = images[i].width(), h = images[i].height();
        // Width and height are single bytes, where 0 stands for 256. Both bytes after them, the
        // colour count and a reserved byte, are 0.
        out.append(char(w >= 256 ? 0 : w)).append(char(h >= 256 ? 0 : h)).append('\0').append('\0');
        put16(1); put16(32); put32(quint32(blobs[i].size())); put32(offset);
        offset += quint32(blobs[i].size());
    }
    for (const QByteArray &b : blobs)
        out.append(b);
    QFile f(fileName);
    // Fails if the file can't be opened or if fewer bytes are written than built.
    return f.open(QIODevice::WriteOnly) && f.write(out) == out.size() && f.flush();
}

QList<ImageEntry> allImages()
{
    using G = OpGroup;
    // Each entry pairs an output path with a painter. The lambdas run only when paint() is called,
    // so building the list draws nothing. Close and close_button share the same strip.
    QList<ImageEntry> list = {
        {u"sysButton/skin_button.png"_s, [] { return systemStrip(skinGlyph, false); }},
        {u"sysButton/main_menu.png"_s, [] { return systemStrip(menuGlyph, false); }},
        {u"sysButton/min_button.png"_s, [] { return systemStrip(minGlyph, false); }},
        {u"sysButton/max_button.png"_s, [] { return systemStrip(maxGlyph, false); }},
        {u"sysButton/close_button.png"_s, [] { return systemStrip(closeGlyph, true); }},
        {u"sysButton/close.png"_s, [] { return systemStrip(closeGlyph, true); }},
        {u"sysButton/close24.png"_s, [] { return headerButton(false); }},
        {u"sysButton/add24.png"_s, [] { return headerButton(true); }},
        {u"sysButton/plus.png"_s, [] { return operatorIcon(G::Arithmetic, [](QPainter &p) {
             p.drawLine(QPointF(7, 12), QPointF(17, 12)); p.drawLine(QPointF(12, 7), QPointF(12, 17)); }); }},
        {u"sysButton/subtract.png"_s, [] { return operatorIcon(G::Arithmetic, [](QPainter &p) {
             p.drawLine(QPointF(7, 12), QPointF(17, 12)); }); }},
        {u"sysButton/star.png"_s, [] { return operatorIcon(G::Arithmetic, [](QPainter &p) {
             p.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 15.5)); p.drawLine(QPointF(15.5, 8.5), QPointF(8.5, 15.5)); }); }},
        {u"sysButton/divide.png"_s, [] { return operatorIcon(G::Arithmetic, [](QPainter &p) {
             p.drawLine(QPointF(7, 12), QPointF(17, 12));
             p.setPen(Qt::NoPen);
             p.drawEllipse(QPointF(12, 7.8), 1.5, 1.5); p.drawEllipse(QPointF(12, 16.2), 1.5, 1.5); }); }},
        {u"sysButton/equal.png"_s, [] { return operatorIcon(G::Logic, [](QPainter &p) {
             p.drawLine(QPointF(7, 9.5), QPointF(17, 9.5)); p.drawLine(QPointF(7, 14.5), QPointF(17, 14.5)); }); }},
        {u"sysButton/great.png"_s, [] { return operatorIcon(G::Logic, [](QPainter &p) {
             p.setBrush(Qt::NoBrush);
             p.drawPolyline(QPolygonF({QPointF(8.5, 7), QPointF(16, 12), QPointF(8.5, 17)})); }); }},
        {u"sysButton/little.png"_s, [] { return operatorIcon(G::Logic, [](QPainter &p) {
             p.setBrush(Qt::NoBrush);
             p.drawPolyline(QPolygonF({QPointF(15.5, 7), QPointF(8, 12), QPointF(15.5, 17)})); }); }},
        {u"sysButton/unequal.png"_s, [] { return operatorIcon(G::Logic, [](QPainter &p) {
             p.drawLine(QPointF(7, 9.5), QPointF(17, 9.5)); p.drawLine(QPointF(7, 14.5), QPointF(17, 14.5));
             p.drawLine(QPointF(14.5, 6), QPointF(9.5, 18)); }); }},
        {u"sysButton/lblacket.png"_s, [] { return operatorIcon(G::Bracket, [](QPainter &p) {
             QPainterPath b; b.moveTo(14, 5.5); b.cubicTo(8.5, 9, 8.5, 15, 14, 18.5);
             p.setBrush(Qt::NoBrush); p.drawPath(b); }); }},
        {u"sysButton/rblacket.png"_s, [] { return operatorIcon(G::Bracket, [](QPainter &p) {
             QPainterPath b; b.moveTo(10, 5.5); b.cubicTo(15.5, 9, 15.5, 15, 10, 18.5);
             p.setBrush(Qt::NoBrush); p.drawPath(b); }); }},
        {u"toolWidget/singlecalc_free.png"_s, singleCalcIcon},
        {u"toolWidget/batchcalc_free.png"_s, batchCalcIcon},
        {u"toolWidget/fullscreen.png"_s, [] { return fullScreenIcon(false); }},
        {u"toolWidget/exitfullscreen.png"_s, [] { return fullScreenIcon(true); }},
        {u"mainMenu/help.png"_s, [] { return menuIcon(false); }},
        {u"mainMenu/about.png"_s, [] { return menuIcon(true); }},
        {u"contentWidget/calc.png"_s, calcIcon},
        {u"contentWidget/import.png"_s, [] { return transferIcon(false); }},
        {u"contentWidget/export.png"_s, [] { return transferIcon(true); }},
        {u"contentWidget/wizard.png"_s, stepArrow},
        {u"contentWidget/database.png"_s, databaseIcon},
        {u"contentWidget/constant.png"_s, constantIcon},
        {u"contentWidget/math.png"_s, mathIcon},
        {u"contentWidget/function.png"_s, functionIcon},
        {u"img/kelm.png"_s, [] { return paintMark(96); }},
        {u"img/logo.png"_s, [] { return paintMark(64); }},
        {u"img/banner.png"_s, banner},
    };
    // Each skin gets two entries. The small one paints the big skin again and shrinks it, so the
    // two always match.
    for (int n = 0; n < SkinCount; ++n) {
        list.append({u"skin/%1_big.jpg"_s.arg(n), [n] { return paintSkin(n, BigSkinSize); }});
        list.append({u"skin/%1.jpg"_s.arg(n), [n] {
            return paintSkin(n, BigSkinSize).scaled(SmallSkinSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation); }});
    }
    // The icon file is written by main() through writeIco(); it has no painter of its own.
    return list;
}
