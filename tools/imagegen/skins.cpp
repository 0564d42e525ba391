// The 24 window skins. Each is painted at any size from proportional
// coordinates. Only the top band (the 100-pixel title bar) stays visible
// under the white pages, so every skin puts its character there and ends
// with a tinted shade over that band, strong enough for white title text.

#include "art.h"
#include "images.h"

#include <QtMath>

#include <algorithm>
#include <vector>

using namespace art;

namespace {

// Bundles the painter, the image size in pixels and the skin's random generator; paintSkin fills W
// and H from the requested size, so every painter places shapes by fraction. For example, at 1440
// × 900, at(0.5, 0.1) is (720, 90), u(0.01) is 14.4 and v(0.01) is 9. Painters draw from rng in a
// fixed order, so changing the order of calls or the number of draws in one painter changes
// everything it draws afterwards.
struct Frame {
    QPainter &p;
    qreal W, H;
    Rng rng;
    // Maps a fraction of width and a fraction of height to a pixel point; fractions outside 0..1
    // place shapes partly off the image.
    QPointF at(qreal fx, qreal fy) const { return {fx * W, fy * H}; }
    // Converts a fraction of the width to pixels; radii given with u scale with the width, and
    // radii given with v scale with the height.
    qreal u(qreal f) const { return f * W; }
    qreal v(qreal f) const { return f * H; }
    QRectF all() const { return {0, 0, W, H}; }
    // Horizontal strip from fraction top to fraction bottom across the full width, e.g. band(0.96,
    // 1.01) at 900 high is y 864 with a height of 45.
    QRectF band(qreal top, qreal bottom) const { return {0, top * H, W, (bottom - top) * H}; }
};

// Sine ribbon between two edges: y = base + amp * sin(...), filled down to `bottom` (fraction).
QPainterPath wave(const Frame &f, qreal base, qreal amp, qreal waves, qreal phase, qreal bottom = 1.05, qreal harmonic = 0)
{
    // Builds a closed region rather than a line: it starts at the left edge at `bottom`, follows
    // the curve through 121 samples, drops at the right edge and closes. Filling it covers
    // everything below the curve.
    QPainterPath path;
    const int steps = 120;
    // The default bottom of 1.05 lies below the image, so the fill reaches past the lower edge
    // with no gap.
    path.moveTo(0, f.v(bottom));
    // Samples are taken by index, not by pixel, so the curve has the same shape at 1440 and at 200
    // pixels wide.
    for (int i = 0; i <= steps; ++i) {
        const qreal x = f.W * i / steps;
        const qreal t = waves * 2 * M_PI * i / steps;
        // With harmonic 0 the curve is a plain sine. For example, base 0.4 and amp 0.01 at 900
        // high swing between y 351 and 369. A nonzero harmonic adds a second sine at 2.3 times the
        // frequency, with its own phase, to roughen the crest.
        const qreal y = f.v(base) + f.v(amp) * (std::sin(phase + t) + harmonic * std::sin(phase * 1.7 + 2.3 * t));
        path.lineTo(x, y);
    }
    // Closing along the right edge and back to the start makes the region fill even when the curve
    // crosses the bottom level.
    path.lineTo(f.W, f.v(bottom));
    path.closeSubpath();
    return path;
}

// A soft ribbon of light: a band between two waves.
void ribbon(Frame &f, qreal base, qreal amp, qreal waves, qreal phase, qreal thickness, const QColor &c)
{
    // Both waves fill down to the same bottom, so subtracting the lower from the upper leaves only
    // the strip between the two curves; where the lower curve rises above the upper one, that
    // stretch is empty.
    QPainterPath upper = wave(f, base, amp, waves, phase);
    // The lower edge starts `thickness` further down with 80 % of the swing and a phase shifted by
    // 0.4, so the ribbon thins and swells along its length.
    QPainterPath lower = wave(f, base + thickness, amp * 0.8, waves, phase + 0.4);
    f.p.setPen(Qt::NoPen);
    f.p.setBrush(c);
    // Draws in the frame's painter with no outline, so only the ribbon's fill colour and alpha
    // show.
    f.p.drawPath(upper.subtracted(lower));
}

// Draws `petals` leaves spread evenly around the centre, then a centre disc and a small highlight.
// `turn` is the angle in degrees of the first petal.
void flower(QPainter &p, QPointF c, qreal r, int petals, const QColor &petal, const QColor &centre, qreal turn)
{
    p.setPen(Qt::NoPen);
    for (int i = 0; i < petals; ++i) {
        // Petal angles step by 360 / petals degrees; for 5 petals and turn 10 they are 10, 82,
        // 154, 226 and 298.
        const qreal a = turn + 360.0 * i / petals;
        // Each petal shades from a darker tone at the flower centre to a lighter one at radius r.
        QRadialGradient g(c, r);
        g.setColorAt(0, petal.darker(115));
        g.setColorAt(1, petal.lighter(115));
        p.setBrush(g);
        p.drawPath(leaf(c, r, r * 0.42, a));
    }
    p.setBrush(centre);
    // The centre disc is a fifth of the radius and is drawn after the petals so it covers where
    // they meet.
    p.drawEllipse(c, r * 0.2, r * 0.2);
    p.setBrush(withAlpha(Qt::white, 90));
    // The highlight sits up and to the left of the centre, which makes the light appear to come
    // from the top left.
    p.drawEllipse(c - QPointF(r * 0.06, r * 0.06), r * 0.07, r * 0.07);
}

// Draws one water drop as three layers in order: shadow, gradient body, then a highlight.
void waterDrop(QPainter &p, QPointF c, qreal r)
{
    p.setPen(Qt::NoPen);
    // The shadow disc is offset by about a fifth of the radius down and to the right, opposite the
    // highlight at the upper left.
    p.setBrush(QColor(0, 40, 60, 45));  // shadow cast down-right
    p.drawEllipse(c + QPointF(r * 0.18, r * 0.22), r, r);
    // The gradient centre sits down and to the right of the drop, so the body is brightest on the
    // side away from the highlight and darkest at the rim.
    QRadialGradient body(c + QPointF(r * 0.25, r * 0.3), r * 1.2);
    body.setColorAt(0, QColor(255, 255, 255, 120));
    body.setColorAt(0.6, QColor(190, 240, 255, 50));
    body.setColorAt(1, QColor(0, 70, 100, 80));
    p.setBrush(body);
    p.drawEllipse(c, r, r);
    p.setBrush(QColor(255, 255, 255, 210));
    // A flattened white ellipse up and to the left is the specular highlight; it is drawn last so
    // it sits on top.
    p.drawEllipse(c + QPointF(-r * 0.38, -r * 0.4), r * 0.22, r * 0.13);
}

// Draws a shaded stone: a soft shadow offset downward, then an ellipse lit from the upper left.
void pebble(QPainter &p, QPointF c, qreal rx, qreal ry, const QColor &base)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    // The shadow is pushed mostly down (22 % of ry) and only slightly right, as if the stone rests
    // on the ground.
    p.drawEllipse(c + QPointF(rx * 0.06, ry * 0.22), rx * 1.02, ry);
    // The gradient radius is 1.5 times the larger half-axis, so the dark end of the ramp falls
    // outside the ellipse and the rim is never fully dark.
    QRadialGradient g(c - QPointF(rx * 0.3, ry * 0.45), std::max(rx, ry) * 1.5);
    g.setColorAt(0, base.lighter(150));
    g.setColorAt(0.55, base);
    g.setColorAt(1, base.darker(170));
    p.setBrush(g);
    p.drawEllipse(c, rx, ry);
}

// A distant bird: two shallow arcs, white.
void flyingBird(QPainter &p, QPointF c, qreal s)
{
    // Two quadratic arcs meet at c; with y growing downward, the control points 0.7 s above lift
    // both wings into a shallow M.
    QPainterPath g;
    g.moveTo(c - QPointF(s, 0));
    g.quadTo(c - QPointF(s * 0.5, s * 0.7), c);
    g.quadTo(c + QPointF(s * 0.5, -s * 0.7), c + QPointF(s, 0));
    // The pen width is at least one pixel, so birds stay visible on the 200-pixel-wide thumbnails.
    p.setPen(QPen(QColor(255, 255, 255, 200), std::max(1.0, s * 0.2), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(g);
}

// Draws a crescent moon with a glow three times its radius.
void moon(QPainter &p, QPointF c, qreal r)
{
    glow(p, c, r * 3, QColor(200, 215, 255, 50));
    QPainterPath disc, bite;
    disc.addEllipse(c, r, r);
    // The bite is a slightly smaller disc shifted right and up; subtracting it from the disc
    // leaves a crescent that is lit on the lower left.
    bite.addEllipse(c + QPointF(r * 0.45, -r * 0.25), r * 0.92, r * 0.92);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 246, 225));
    p.drawPath(disc.subtracted(bite));
}

// Fills a noisy ridge line down to the bottom of the image. `base` and `height` are fractions of
// the height, `seed` picks the noise, and `roughness` stretches the noise along x.
void mountains(Frame &f, qreal base, qreal height, int seed, const QColor &c, qreal roughness = 1.0)
{
    QPainterPath path;
    // The path starts at the image's bottom-left corner, so the fill always reaches the lower edge
    // whatever `base` is.
    path.moveTo(0, f.H);
    const int steps = 200;
    for (int i = 0; i <= steps; ++i) {
        const qreal x = f.W * i / steps;
        // The noise input depends on the sample index, not on pixels, so a ridge keeps the same
        // outline at any image size. A larger roughness moves through the noise faster, which
        // gives more peaks across the width.
        const qreal n = fbm(i * 0.03 * roughness, seed * 1.7, seed, 5);
        // The ridge height is `height` times the noise value, measured up from `base`.
        path.lineTo(x, f.v(base) - f.v(height) * n);
    }
    path.lineTo(f.W, f.H);
    path.closeSubpath();
    f.p.setPen(Qt::NoPen);
    f.p.setBrush(c);
    f.p.drawPath(path);
}

// Draws `count` thin wedges of light from `origin`, spread between two angles in degrees, each
// fading to transparent along its length. Each wedge takes two draws from the frame's generator.
void rays(Frame &f, QPointF origin, int count, qreal spreadFrom, qreal spreadTo, const QColor &c)
{
    f.p.setPen(Qt::NoPen);
    // Wedges are 1.2 times the image diagonal long, so from an origin on or near the image they
    // always run past the far edges.
    const qreal len = std::hypot(f.W, f.H) * 1.2;
    for (int i = 0; i < count; ++i) {
        // Wedge centres are spaced evenly across the spread with half-step margins, then jittered
        // by up to 3 degrees. For example, 9 rays over 95..160 degrees are 7.2 degrees apart, and
        // the first is centred near 98.6 degrees. With y downward, angles between 0 and 180 point
        // into the image below the origin.
        const qreal a = qDegreesToRadians(spreadFrom + (spreadTo - spreadFrom) * (i + 0.5) / count + f.rng.range(-3, 3));
        // Each wedge gets a random half-width of 1.5 to 4.5 degrees.
        const qreal w = qDegreesToRadians(f.rng.range(1.5, 4.5));
        QPolygonF wedge({origin, origin + QPointF(len * std::cos(a - w), len * std::sin(a - w)),
                         origin + QPointF(len * std::cos(a + w), len * std::sin(a + w))});
        // The gradient runs from the colour's own alpha at the origin to transparent at 80 % of
        // the wedge length, so the tips vanish before they reach the edge.
        QRadialGradient g(origin, len * 0.8);
        g.setColorAt(0, withAlpha(c, c.alpha()));
        g.setColorAt(1, withAlpha(c, 0));
        f.p.setBrush(g);
        f.p.drawPolygon(wedge);
    }
}

// Per-pixel pass over the whole image.
template <typename F>
void perPixel(QImage &img, F colourAt)
{
    // Rewrites every pixel in place. Callers end their QPainter first and begin again afterwards;
    // because begin resets the painter's settings, they set antialiasing again.
    for (int y = 0; y < img.height(); ++y) {
        // Treats each scan line as 32-bit QRgb values, so the image must be in a 32-bit format
        // such as the ARGB32_Premultiplied one that paintSkin creates.
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            line[x] = colourAt(x, y, line[x]);
    }
}

// Adds `light` scaled by `amount` to each channel and clamps at 255. For example, under (36, 28,
// 86) with light (140, 120, 200) and amount 0.3 gives (78, 64, 146).
QRgb addRgb(QRgb under, const QColor &light, double amount)
{
    // qRgb sets alpha to 255, so the result is opaque whatever the alpha of the pixel underneath.
    return qRgb(std::min(255, int(qRed(under) + light.red() * amount)),
                std::min(255, int(qGreen(under) + light.green() * amount)),
                std::min(255, int(qBlue(under) + light.blue() * amount)));
}

// ---------------------------------------------------------------------------

void bloomingLife(Frame &f)  // 0 绽放生命
{
    // Vertical gradient from deep green at the top to pale green at the bottom; the stops are
    // fractions of the height.
    fillVertical(f.p, f.all(), {{0, QColor(12, 88, 60)}, {0.45, QColor(60, 160, 90)}, {1, QColor(170, 222, 120)}});
    // The ray origin lies above the top edge near the right, and angles of 95..160 degrees fan the
    // light down and to the left.
    rays(f, f.at(0.85, -0.1), 9, 95, 160, QColor(255, 255, 200, 40));
    bokeh(f.p, f.rng, 40, f.all(), f.u(0.01), f.u(0.04), QColor(230, 255, 170), 25, 70);
    const QColor greens[] = {QColor(30, 120, 60), QColor(70, 170, 70), QColor(120, 200, 80), QColor(20, 95, 55)};
    // Even i counts as false, so leaves alternate between right and left corners, seven each.
    for (int i = 0; i < 14; ++i) {  // leaves sweeping in from the bottom corners
        const bool left = i % 2;
        // The base y of 1.02 lies just below the image, so each leaf appears to grow from outside
        // the frame.
        const QPointF base = f.at(left ? f.rng.range(-0.05, 0.1) : f.rng.range(0.9, 1.05), 1.02);
        // Negative angles point upward because y grows downward: left leaves lean up and to the
        // right, right leaves up and to the left.
        const qreal angle = left ? f.rng.range(-80, -30) : f.rng.range(-150, -100);
        f.p.setPen(Qt::NoPen);
        f.p.setBrush(greens[i % 4]);
        // Leaf lengths are 35–70 % of the height, so they reach well into the middle of the
        // picture.
        f.p.drawPath(leaf(base, f.v(f.rng.range(0.35, 0.7)), f.v(f.rng.range(0.06, 0.1)), angle));
    }
    // A sprout in the middle: stem and two fresh leaves.
    QPainterPath stem;
    // The stem rises from the bottom edge to 62 % of the height, where the two leaves below are
    // attached.
    stem.moveTo(f.at(0.62, 1.0));
    stem.cubicTo(f.at(0.61, 0.85), f.at(0.64, 0.75), f.at(0.62, 0.62));
    f.p.setPen(QPen(QColor(90, 170, 60), f.u(0.006), Qt::SolidLine, Qt::RoundCap));
    f.p.setBrush(Qt::NoBrush);
    f.p.drawPath(stem);
    f.p.setPen(Qt::NoPen);
    f.p.setBrush(QColor(150, 220, 90));
    // The two sprout leaves point in nearly opposite directions, at −30 and −160 degrees, from
    // points 3 % of the height apart on the stem.
    f.p.drawPath(leaf(f.at(0.62, 0.63), f.u(0.1), f.u(0.03), -30));
    f.p.setBrush(QColor(110, 200, 80));
    f.p.drawPath(leaf(f.at(0.62, 0.66), f.u(0.085), f.u(0.026), -160));
    // Light leaves drifting through the top band.
    for (int i = 0; i < 8; ++i) {
        f.p.setBrush(withAlpha(QColor(190, 240, 140), 110));
        // Centres lie between 3 % and 16 % of the height, inside the 17 % title band that
        // measureTitleBand reads.
        f.p.drawPath(leaf(f.at(f.rng.range(0.05, 0.95), f.rng.range(0.03, 0.16)), f.u(f.rng.range(0.02, 0.04)),
                          f.u(0.008), f.rng.range(0, 360)));
    }
}

void blueSea(Frame &f)  // 1 蓝色海洋
{
    // The stops at 0.3, 0.34 and 0.36 squeeze a bright stripe into a few percent of the height,
    // which forms the horizon.
    fillVertical(f.p, f.all(), {{0, QColor(4, 40, 92)}, {0.3, QColor(20, 110, 180)}, {0.34, QColor(120, 200, 235)},
                                {0.36, QColor(10, 120, 180)}, {1, QColor(0, 40, 90)}});
    // The sun's glow sits on the horizon at 70 % of the width; the glints below gather under it.
    glow(f.p, f.at(0.7, 0.33), f.u(0.25), QColor(255, 250, 220, 120));
    const QColor seas[] = {QColor(10, 110, 170), QColor(8, 95, 155), QColor(6, 80, 140), QColor(4, 66, 122), QColor(2, 52, 104)};
    // Five seas stacked from 40 % downward; each later band is lower, darker and drawn over the
    // previous one, so nearer water covers farther water.
    for (int i = 0; i < 5; ++i) {
        QPainterPath w = wave(f, 0.4 + i * 0.12, 0.01 + i * 0.005, 1.6 + i * 0.5, i * 1.3, 1.05, 0.45);
        // The crest pen fades from alpha 60 on the farthest band to 28 on the nearest.
        f.p.setPen(QPen(QColor(170, 225, 250, 60 - i * 8), f.v(0.003)));
        f.p.setBrush(seas[i]);
        f.p.drawPath(w);
    }
    for (int i = 0; i < 60; ++i) {  // glints on the water
        // Glints fall within ±15 % of the width around the sun's x and between 36 % and 50 % of
        // the height.
        const QPointF c = f.at(0.7 + f.rng.range(-0.15, 0.15), f.rng.range(0.36, 0.5));
        f.p.setPen(QPen(QColor(255, 255, 240, int(f.rng.range(60, 180))), f.v(0.003), Qt::SolidLine, Qt::RoundCap));
        f.p.drawLine(c, c + QPointF(f.u(f.rng.range(0.005, 0.025)), 0));
    }
    // High thin clouds keep the band from being an empty gradient.
    f.p.setPen(Qt::NoPen);
    // Wide, very flat translucent ellipses in the top fifth of the image.
    for (int i = 0; i < 5; ++i) {
        f.p.setBrush(QColor(255, 255, 255, int(f.rng.range(18, 40))));
        f.p.drawEllipse(f.at(f.rng.range(0, 1), f.rng.range(0.05, 0.2)), f.u(f.rng.range(0.1, 0.2)), f.v(f.rng.range(0.01, 0.025)));
    }
    for (int i = 0; i < 6; ++i) {  // gulls
        // Gulls stay in the left half and between 8 % and 22 % of the height, mostly inside the
        // title band.
        const QPointF c = f.at(f.rng.range(0.15, 0.55), f.rng.range(0.08, 0.22));
        flyingBird(f.p, c, f.u(f.rng.range(0.006, 0.012)));
    }
}

void redMood(Frame &f)  // 2 红色心情
{
    // Diagonal gradient from the top-left corner to a point 40 % across the bottom edge.
    fillLinear(f.p, f.all(), f.at(0, 0), f.at(0.4, 1), {{0, QColor(110, 6, 28)}, {0.5, QColor(200, 30, 55)}, {1, QColor(245, 100, 100)}});
    // Seven ribbons step down by 12 % of the height; each is wavier, thicker and more opaque than
    // the one above, with alpha rising from 28 to 58.
    for (int i = 0; i < 7; ++i)
        ribbon(f, 0.1 + i * 0.12, 0.06, 0.8 + 0.15 * i, i * 0.9, 0.05 + 0.01 * i, QColor(255, 140, 150, 28 + 5 * i));
    // Bokeh is spread over the whole image before the hearts, so hearts sit in front of it.
    bokeh(f.p, f.rng, 35, f.all(), f.u(0.008), f.u(0.035), QColor(255, 190, 190), 20, 60);
    f.p.setPen(Qt::NoPen);
    for (int i = 0; i < 16; ++i) {
        const qreal s = f.u(f.rng.range(0.012, 0.05));
        f.p.setBrush(QColor(255, f.rng.below(60) + 150, 170, int(f.rng.range(40, 110))));
        // Hearts land almost anywhere on the image, sized 1.2–5 % of the width.
        f.p.drawPath(heart(f.at(f.rng.range(0.02, 0.98), f.rng.range(0.03, 0.95)), s));
    }
}

void cuteGirl(Frame &f)  // 3 可爱女孩
{
    // Pink gradient that is darkest at the top, so the title band starts from a deeper tone.
    fillVertical(f.p, f.all(), {{0, QColor(176, 70, 120)}, {0.25, QColor(236, 140, 170)}, {1, QColor(255, 214, 220)}});
    f.p.setPen(Qt::NoPen);
    // Polka dots on a 12 × 20 grid; odd rows shift half a column to stagger the pattern.
    for (int row = 0; row < 12; ++row)  // polka dots
        for (int col = 0; col < 20; ++col) {
            // Dividing by 19 and 11 puts column 19 on the right edge and the last rows near the
            // bottom, so dots cover the whole image.
            const QPointF c((col + (row % 2) * 0.5) * f.W / 19, (row + 0.3) * f.H / 11);
            f.p.setBrush(QColor(255, 255, 255, 34));
            f.p.drawEllipse(c, f.u(0.006), f.u(0.006));
        }
    for (int i = 0; i < 14; ++i) {
        f.p.setBrush(QColor(255, 240, 200, int(f.rng.range(120, 220))));
        // Stars stay in the left 60 % of the image, away from the face on the right.
        f.p.drawPath(star(f.at(f.rng.range(0.02, 0.6), f.rng.range(0.03, 0.9)), f.u(f.rng.range(0.006, 0.013)),
                          f.u(0.003), 5, f.rng.range(0, 72)));
    }
    // An original flat illustration: a girl with bunches and a bow.
    const QPointF c = f.at(0.74, 0.52);
    // The face radius scales with the height, e.g. 198 pixels at 900 high; every part of the face
    // below is placed as a multiple of it.
    const qreal r = f.v(0.22);
    const QColor hair(92, 52, 44), skin(255, 226, 204), bow(255, 92, 140);
    // Drawing order matters: shadow, bunches, hair, face, fringe and then features, so each layer
    // covers the one before it.
    f.p.setBrush(QColor(120, 30, 70, 50));
    f.p.drawEllipse(c + QPointF(r * 0.05, r * 0.1), r * 1.18, r * 1.18);
    f.p.setBrush(hair);
    f.p.drawEllipse(c + QPointF(-r * 1.05, -r * 0.25), r * 0.42, r * 0.42);  // bunches
    f.p.drawEllipse(c + QPointF(r * 1.05, -r * 0.25), r * 0.42, r * 0.42);
    f.p.drawEllipse(c, r * 1.05, r * 1.05);
    f.p.setBrush(skin);
    // The face ellipse is moved down by 0.18 r inside the hair disc, so hair shows above and
    // around it.
    f.p.drawEllipse(c + QPointF(0, r * 0.18), r * 0.86, r * 0.8);
    QPainterPath fringe;  // fringe with a parting
    fringe.moveTo(c + QPointF(-r * 0.95, r * 0.05));
    // The fringe's outer curve arches over the forehead from one temple to the other.
    fringe.cubicTo(c + QPointF(-r * 0.9, -r * 0.9), c + QPointF(r * 0.9, -r * 0.9), c + QPointF(r * 0.95, r * 0.05));
    // The inner edge comes back through a point at −0.5 r just left of centre, which makes the
    // parting.
    fringe.cubicTo(c + QPointF(r * 0.6, -r * 0.35), c + QPointF(r * 0.2, -r * 0.3), c + QPointF(-r * 0.05, -r * 0.5));
    fringe.cubicTo(c + QPointF(-r * 0.3, -r * 0.25), c + QPointF(-r * 0.7, -r * 0.3), c + QPointF(-r * 0.95, r * 0.05));
    f.p.setBrush(hair);
    f.p.drawPath(fringe);
    f.p.setBrush(QColor(60, 36, 40));
    f.p.drawEllipse(c + QPointF(-r * 0.34, r * 0.22), r * 0.09, r * 0.12);
    f.p.drawEllipse(c + QPointF(r * 0.34, r * 0.22), r * 0.09, r * 0.12);
    f.p.setBrush(Qt::white);
    f.p.drawEllipse(c + QPointF(-r * 0.31, r * 0.17), r * 0.03, r * 0.03);
    f.p.drawEllipse(c + QPointF(r * 0.37, r * 0.17), r * 0.03, r * 0.03);
    f.p.setBrush(QColor(255, 130, 150, 120));
    // Cheek blush ellipses sit below and outside the eyes.
    f.p.drawEllipse(c + QPointF(-r * 0.52, r * 0.45), r * 0.14, r * 0.08);
    f.p.drawEllipse(c + QPointF(r * 0.52, r * 0.45), r * 0.14, r * 0.08);
    f.p.setPen(QPen(QColor(200, 80, 90), r * 0.045, Qt::SolidLine, Qt::RoundCap));
    f.p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree, counted counter-clockwise from three o'clock;
    // 200 to 340 degrees is the lower part of the ellipse, so the arc forms a smile.
    f.p.drawArc(QRectF(c + QPointF(-r * 0.13, r * 0.38), QSizeF(r * 0.26, r * 0.16)), 200 * 16, 140 * 16);
    f.p.setPen(Qt::NoPen);
    f.p.setBrush(bow);
    const QPointF knot = c + QPointF(r * 0.62, -r * 0.78);
    // The transform moves the origin to the knot and rotates 25 degrees, so the wings built around
    // (0, 0) land tilted at the knot.
    QTransform t;
    t.translate(knot.x(), knot.y());
    t.rotate(25);
    QPainterPath wings;
    wings.moveTo(0, 0);
    // Each cubic leaves the origin and returns to it, making one loop on each side.
    wings.cubicTo(-r * 0.35, -r * 0.3, -r * 0.45, r * 0.25, 0, 0);
    wings.cubicTo(r * 0.35, -r * 0.3, r * 0.45, r * 0.25, 0, 0);
    f.p.drawPath(t.map(wings));
    f.p.setBrush(bow.darker(120));
    f.p.drawEllipse(knot, r * 0.08, r * 0.08);
    // Small bows and hearts along the top band.
    for (int i = 0; i < 9; ++i) {
        f.p.setBrush(QColor(255, 200, 220, 150));
        // y swings by ±0.04 around 0.06, so the hearts stay between 2 % and 10 % of the height,
        // inside the title band.
        f.p.drawPath(heart(f.at(0.05 + i * 0.11, 0.06 + 0.04 * std::sin(i * 1.7)), f.u(0.012)));
    }
}

void waterDrops(Frame &f)  // 4 清澈水珠
{
    // Diagonal gradient to a point 30 % across the bottom edge, dark at the top left.
    fillLinear(f.p, f.all(), f.at(0, 0), f.at(0.3, 1), {{0, QColor(0, 70, 100)}, {0.45, QColor(20, 150, 180)}, {1, QColor(150, 225, 230)}});
    glow(f.p, f.at(0.3, 0.5), f.u(0.5), QColor(200, 255, 255, 60));
    for (int i = 0; i < 110; ++i) {
        // Raising the draw to the power 2.5 pushes values between 0 and 1 toward zero, so most
        // drops are small. For example, a draw of 0.5 gives 0.018 × 0.035 + 0.004 ≈ 0.010 of the
        // width, about 15 pixels at 1440 wide.
        const qreal r = f.u(std::pow(f.rng.next(), 2.5) * 0.035 + 0.004);
        waterDrop(f.p, f.at(f.rng.range(0, 1), f.rng.range(0, 1)), r);
    }
    // Two large drops are drawn after the random ones, so nothing covers them.
    waterDrop(f.p, f.at(0.78, 0.55), f.u(0.07));
    waterDrop(f.p, f.at(0.66, 0.72), f.u(0.04));
}

void bloomingFlowers(Frame &f)  // 5 盛开花朵
{
    fillLinear(f.p, f.all(), f.at(0, 0), f.at(0.3, 1), {{0, QColor(76, 20, 86)}, {0.5, QColor(160, 60, 150)}, {1, QColor(240, 150, 190)}});
    bokeh(f.p, f.rng, 30, f.all(), f.u(0.01), f.u(0.04), QColor(255, 210, 240), 20, 60);
    const QColor petals[] = {QColor(255, 170, 200), QColor(255, 235, 245), QColor(250, 120, 170), QColor(255, 200, 120), QColor(210, 160, 255)};
    // Flower centres and radii as fractions; the radius is applied to the height and enlarged by
    // 1.6 when drawn.
    struct Spot { qreal x, y, r; };
    // Five fixed flowers frame the lower corners and the right side; the first, at radius 0.16, is
    // the largest.
    std::vector<Spot> spots = {{0.82, 0.7, 0.16}, {0.95, 0.42, 0.09}, {0.68, 0.92, 0.1}, {0.08, 0.88, 0.12}, {0.2, 1.0, 0.08}};
    // All random positions are drawn before any colour or petal count, so adding a spot changes
    // the colours of every flower after it.
    for (int i = 0; i < 26; ++i)
        spots.push_back({f.rng.range(0, 1), f.rng.range(0.02, 1), f.rng.range(0.015, 0.045)});
    for (const Spot &s : spots) {
        const int k = f.rng.below(5);
        // Each flower takes three more draws in this order: colour index, extra petals (added to
        // 5) and the starting angle within a 72-degree range.
        flower(f.p, f.at(s.x, s.y), f.v(s.r * 1.6), 5 + f.rng.below(3), petals[k], QColor(255, 210, 60), f.rng.range(0, 72));
    }
}

void sunshine(Frame &f)  // 6 一缕阳光
{
    // Gradient from burnt orange at the top to pale cream at the bottom.
    fillVertical(f.p, f.all(), {{0, QColor(150, 70, 20)}, {0.35, QColor(235, 150, 55)}, {0.7, QColor(255, 210, 130)}, {1, QColor(255, 236, 190)}});
    // Rays start near the top-left corner and fan between 5 and 85 degrees, down and to the right
    // across the picture.
    rays(f, f.at(0.12, 0.02), 14, 5, 85, QColor(255, 245, 200, 50));
    // Two glows at the same point: a wide soft halo, then a small near-white core drawn over it as
    // the sun.
    glow(f.p, f.at(0.12, 0.02), f.u(0.28), QColor(255, 250, 220, 200));
    glow(f.p, f.at(0.12, 0.02), f.u(0.07), QColor(255, 255, 240, 255));
    // Bokeh is kept inside the rectangle from 20 % to 90 % on both axes, away from the sun.
    bokeh(f.p, f.rng, 18, QRectF(f.at(0.2, 0.2), f.at(0.9, 0.9)), f.u(0.01), f.u(0.04), QColor(255, 240, 190), 30, 80);
    // The far ridge is translucent and slightly higher; the near ridge is darker, more opaque and
    // sits on the bottom edge.
    mountains(f, 0.92, 0.18, 3, QColor(236, 160, 90, 160), 0.6);
    mountains(f, 1.0, 0.14, 7, QColor(200, 110, 60, 200), 0.8);
}

void nightSky(Frame &f)  // 7 神秘夜空
{
    // The darkest colour is at the top, which keeps the title band dark before any shading.
    const QColor top(6, 8, 32);
    fillVertical(f.p, f.all(), {{0, top}, {0.55, QColor(36, 28, 86)}, {0.85, QColor(92, 52, 120)}, {1, QColor(150, 80, 120)}});
    // The painter's device is the QImage that paintSkin created, so the cast recovers it for
    // direct pixel work.
    QImage &img = *static_cast<QImage *>(f.p.device());
    // The painter is ended before the pixel pass and begun again after it.
    f.p.end();
    perPixel(img, [&](int x, int y, QRgb c) {  // the Milky Way, a soft diagonal band
        const double nx = double(x) / img.width(), ny = double(y) / img.height();
        // d is the vertical distance from the line y = 0.9 − 0.8 x, measured in units of 0.22 of
        // the height; the band runs from the lower left to the upper right. For example, at x 0.5
        // the centre is at y 0.5, a pixel at y 0.61 has d 0.5, and pixels more than 0.22 away get
        // no light.
        const double d = std::abs(ny - (0.9 - 0.8 * nx)) / 0.22;
        const double cloudiness = fbm(nx * 6, ny * 6, 11, 5);
        // Brightness falls off linearly across the band and is patterned by noise, then scaled
        // again by 0.6 when it is added.
        const double a = std::max(0.0, 1 - d) * cloudiness * 0.55;
        return addRgb(c, QColor(140, 120, 200), a * 0.6);
    });
    // begin resets the painter's settings, so antialiasing has to be turned on again.
    f.p.begin(&img);
    f.p.setRenderHint(QPainter::Antialiasing);
    // The star count follows the pixel area: about 589 at 1440 × 900 and 11 at 200 × 125.
    stars(f.p, f.rng, int(f.W * f.H / 2200), f.all(), f.u(0.0011));
    // The moon sits at 10 % of the height, inside the title band.
    moon(f.p, f.at(0.6, 0.1), f.v(0.06));
    // A near-black ridge along the bottom edge cuts off the lower end of the Milky Way.
    mountains(f, 1.0, 0.16, 5, QColor(12, 10, 30), 1.3);
}

void aurora(Frame &f)  // 8 神秘夜空 (northern lights)
{
    // Very dark teal gradient; the aurora pass adds light on top of it.
    fillVertical(f.p, f.all(), {{0, QColor(2, 10, 26)}, {0.6, QColor(6, 34, 56)}, {1, QColor(10, 50, 64)}});
    QImage &img = *static_cast<QImage *>(f.p.device());
    f.p.end();
    perPixel(img, [&](int x, int y, QRgb c) {
        const double nx = double(x) / img.width(), ny = double(y) / img.height();
        double out = 0;
        for (int k = 0; k < 2; ++k) {
            // Each curtain's lower edge lies near 30 % or 44 % of the height, wavering with a sine
            // of its own frequency and with noise centred on zero.
            const double curtain = 0.3 + 0.14 * k + 0.1 * std::sin(nx * (5 + k * 2) + k) + 0.08 * (fbm(nx * 3, k * 5.0, 21 + k) - 0.5);
            // Positive dy means the pixel is above the edge; light hangs upward from it.
            const double dy = curtain - ny;  // light hangs above its lower edge
            // Above the edge, light decays slowly: 0.18 higher keeps e^−1 ≈ 0.37. Below the edge
            // it drops sharply: 0.02 under gives about 0.51 and 0.05 under about 0.015. This makes
            // the curtain's lower hem crisp.
            const double shape = dy > 0 ? std::exp(-dy / 0.18) : std::exp(-(dy * dy) / 0.0006);
            // High-frequency noise along x makes vertical streaks; 0.35 is added to the scaled
            // noise so no column goes fully dark.
            const double streak = 0.35 + 0.65 * fbm(nx * 40, k * 3.0, 31 + k, 3);
            // The second curtain counts at 60 % of the first.
            out += shape * streak * (k ? 0.6 : 1.0);
        }
        // The colour shifts from violet at the top to green by 62.5 % of the height, where ny ×
        // 1.6 reaches 1 and is clamped.
        const double hue = std::clamp(ny * 1.6, 0.0, 1.0);
        const QColor light = mix(QColor(160, 90, 255), QColor(60, 255, 170), hue);
        // The summed light is capped at 1 before it is scaled by 0.85, so overlapping curtains
        // cannot add more than 85 % of the colour.
        return addRgb(c, light, std::min(1.0, out) * 0.85);
    });
    f.p.begin(&img);
    f.p.setRenderHint(QPainter::Antialiasing);
    stars(f.p, f.rng, int(f.W * f.H / 3000), f.all(), f.u(0.001));
    // Forest of firs along a ridge.
    mountains(f, 0.93, 0.12, 9, QColor(4, 14, 24), 0.9);
    f.p.setBrush(QColor(3, 10, 18));
    for (int i = 0; i < 70; ++i) {
        // Trees are spaced evenly from edge to edge; the ±8 jitter is in pixels, not fractions, so
        // it is relatively larger on small images.
        const qreal x = f.W * i / 69 + f.rng.range(-8, 8);
        const qreal h = f.v(f.rng.range(0.06, 0.14));
        const qreal base = f.v(0.97);
        // Each fir is a triangle whose base is 44 % of its height, standing on a baseline at 97 %
        // of the height.
        f.p.drawPolygon(QPolygonF({QPointF(x, base - h), QPointF(x - h * 0.22, base), QPointF(x + h * 0.22, base)}));
    }
    // A solid strip from 96 % down past the bottom edge joins the tree bases into one ground.
    f.p.fillRect(f.band(0.96, 1.01), QColor(3, 10, 18));
}

// A shield outline around `c`, `s` from the centre to its top point.
QPainterPath shieldPath(QPointF c, qreal s)
{
    // A symmetric outline from the top point at c − (0, s) through shoulders at ±0.85 s to the
    // bottom point at c + (0, s); the last cubic returns to the start.
    QPainterPath shield;
    shield.moveTo(c + QPointF(0, -s));
    shield.cubicTo(c + QPointF(s * 0.45, -s * 0.8), c + QPointF(s * 0.7, -s * 0.85), c + QPointF(s * 0.85, -s * 0.75));
    shield.cubicTo(c + QPointF(s * 0.95, s * 0.1), c + QPointF(s * 0.6, s * 0.7), c + QPointF(0, s));
    shield.cubicTo(c + QPointF(-s * 0.6, s * 0.7), c + QPointF(-s * 0.95, s * 0.1), c + QPointF(-s * 0.85, -s * 0.75));
    shield.cubicTo(c + QPointF(-s * 0.7, -s * 0.85), c + QPointF(-s * 0.45, -s * 0.8), c + QPointF(0, -s));
    return shield;
}

void securityShield(Frame &f)  // 9 安全卫士: a padlocked shield over a honeycomb of light
{
    fillLinear(f.p, f.all(), f.at(0, 0), f.at(0.6, 1), {{0, QColor(6, 36, 70)}, {0.55, QColor(12, 96, 140)}, {1, QColor(90, 190, 215)}});
    const QPointF c = f.at(0.72, 0.55);
    // The shield size s scales with the height, e.g. 243 pixels at 900 high.
    const qreal s = f.v(0.27);
    // Honeycomb, brightest around the shield and fading away from it.
    const qreal cell = f.u(0.035);
    // Flat-topped hexagons with circumradius `cell` tile when columns are 1.5 cells apart, rows √3
    // cells apart, and every other column is moved down by half a row.
    const qreal rowStep = cell * std::sqrt(3.0);
    // Both loops start at −1 and run one step past the far edge, so partial cells cover all four
    // borders.
    for (int row = -1; row * rowStep < f.H + rowStep; ++row) {
        for (int col = -1; col * cell * 1.5 < f.W + cell; ++col) {
            // For col −1, col % 2 is −1, which counts as true in C++, so negative odd columns are
            // offset too.
            const QPointF centre(col * cell * 1.5, row * rowStep + (col % 2 ? rowStep / 2 : 0));
            const qreal distance = std::hypot(centre.x() - c.x(), centre.y() - c.y()) / f.W;
            // The distance is in image widths, so alpha is 60 at the shield centre, 27 at 0.3
            // widths away, and stays at the floor of 6 from about 0.49 widths on.
            const int alpha = int(std::clamp(60.0 - distance * 110.0, 6.0, 60.0));
            QPolygonF hexagon;
            for (int k = 0; k < 6; ++k)
                hexagon << centre + QPointF(cell * std::cos(k * M_PI / 3), cell * std::sin(k * M_PI / 3));
            f.p.setPen(QPen(QColor(170, 230, 255, alpha), f.v(0.0015)));
            f.p.setBrush(Qt::NoBrush);
            f.p.drawPolygon(hexagon);
        }
    }
    glow(f.p, c, s * 2.2, QColor(120, 220, 255, 70));
    for (int i = 0; i < 4; ++i) {  // rings of a scan spreading out
        f.p.setPen(QPen(QColor(200, 245, 255, 40 - i * 8), f.v(0.006)));
        f.p.setBrush(Qt::NoBrush);
        // Four rings from 1.35 s to 2.7 s, growing fainter outward as alpha goes from 40 down to
        // 16.
        const qreal r = s * (1.35 + i * 0.45);
        f.p.drawEllipse(c, r, r);
    }
    const QPainterPath shield = shieldPath(c, s);
    f.p.setPen(Qt::NoPen);
    f.p.setBrush(QColor(0, 20, 40, 80));
    // A translucent copy moved slightly down and right acts as the shield's shadow.
    f.p.drawPath(shield.translated(s * 0.05, s * 0.08));
    f.p.setBrush(QColor(235, 250, 255));
    // The full-size pale shield becomes the rim once the smaller gradient shield is drawn on top.
    f.p.drawPath(shield);
    QLinearGradient inner(c + QPointF(0, -s), c + QPointF(0, s));
    inner.setColorAt(0, QColor(40, 170, 220));
    inner.setColorAt(1, QColor(10, 90, 150));
    f.p.setBrush(inner);
    QTransform shrink;
    // Translate, scale, translate back: the shield shrinks to 84 % around its own centre rather
    // than around the image origin.
    shrink.translate(c.x(), c.y());
    shrink.scale(0.84, 0.84);
    shrink.translate(-c.x(), -c.y());
    f.p.drawPath(shrink.map(shield));
    // The padlock: shackle, body and keyhole.
    f.p.setPen(QPen(QColor(235, 250, 255), s * 0.09, Qt::SolidLine, Qt::FlatCap));
    f.p.setBrush(Qt::NoBrush);
    // The shackle's box is 0.44 s wide and 0.5 s tall and ends above the lock body.
    const QRectF shackle(c.x() - s * 0.22, c.y() - s * 0.42, s * 0.44, s * 0.5);
    // Angles 0 to 180 degrees, in sixteenths of a degree, draw the upper half of the box's ellipse
    // as the loop.
    f.p.drawArc(shackle, 0, 180 * 16);
    // The legs run from the arc's ends down to just above the body's top at c.y − 0.05 s, where
    // the body covers the joint.
    f.p.drawLine(QPointF(shackle.left(), shackle.center().y()), QPointF(shackle.left(), c.y() - s * 0.02));
    f.p.drawLine(QPointF(shackle.right(), shackle.center().y()), QPointF(shackle.right(), c.y() - s * 0.02));
    f.p.setPen(Qt::NoPen);
    f.p.setBrush(QColor(235, 250, 255));
    f.p.drawRoundedRect(QRectF(c.x() - s * 0.34, c.y() - s * 0.05, s * 0.68, s * 0.5), s * 0.06, s * 0.06);
    f.p.setBrush(QColor(14, 100, 160));
    f.p.drawEllipse(c + QPointF(0, s * 0.14), s * 0.07, s * 0.07);
    // The keyhole is a circle with a trapezoid below it that widens downward.
    f.p.drawPolygon(QPolygonF({c + QPointF(-s * 0.04, s * 0.16), c + QPointF(s * 0.04, s * 0.16), c + QPointF(s * 0.06, s * 0.33),
                               c + QPointF(-s * 0.06, s * 0.33)}));
    // Nodes of a network along the top band, linked by thin lines.
    QList<QPointF> nodes;
    // Twelve nodes step 8.5 % across with small jitter and lie between 5 % and 15 % of the height,
    // in the title band.
    for (int i = 0; i < 12; ++i)
        nodes << f.at(0.03 + i * 0.085 + f.rng.range(-0.015, 0.015), 0.05 + f.rng.range(0, 0.1));
    f.p.setPen(QPen(QColor(170, 230, 255, 70), f.v(0.002)));
    // Links join only neighbouring nodes, so the network reads as a single chain from left to
    // right.
    for (qsizetype i = 1; i < nodes.size(); ++i)
        f.p.drawLine(nodes[i - 1], nodes[i]);
    f.p.setPen(Qt::NoPen);
    f.p.setBrush(QColor(200, 245, 255, 150));
    for (const QPointF &n : nodes)
        f.p.drawEllipse(n, f.v(0.005), f.v(0.005));
}

void stones(Frame &f)  // 10 美丽石头
{
    // This skin does not paint a background with the painter; the pixel pass below sets every
    // pixel, so the black fill is replaced entirely.
    QImage &img = *static_cast<QImage *>(f.p.device());
    f.p.end();
    // The incoming pixel is ignored: the callback writes the sand directly.
    perPixel(img, [&](int x, int y, QRgb) {  // raked sand: wavy parallel grooves
        const double nx = double(x) / img.width(), ny = double(y) / img.height();
        // The sine's argument grows by 60 per image height, which gives 30 grooves from top to
        // bottom. A slow sine in x and some noise bend them.
        const double groove = 0.5 + 0.5 * std::sin((ny * 60 + 1.2 * std::sin(nx * 7) + 2.5 * fbm(nx * 3, ny * 3, 5)) * M_PI);
        // Brightness varies between about 0.86 and 1.02 times the sand colour: grooves add up to
        // 0.1 and fine noise adds grit.
        const double shade = 0.86 + 0.1 * groove + 0.06 * fbm(nx * 80, ny * 80, 9, 2);
        // The sand darkens toward the top and reaches its full light tone from about 45 % of the
        // height down (ny × 2.2 reaches 1), so the title band stays dark.
        const QColor sand = mix(QColor(60, 66, 70), QColor(205, 198, 184), std::min(1.0, ny * 2.2));
        return qRgb(std::min(255, int(sand.red() * shade)), std::min(255, int(sand.green() * shade)), std::min(255, int(sand.blue() * shade)));
    });
    // Painting resumes on the same image; antialiasing is turned on again because begin resets it.
    f.p.begin(&img);
    f.p.setRenderHint(QPainter::Antialiasing);
    // Raked circles around the stones.
    const QPointF group = f.at(0.72, 0.66);
    f.p.setBrush(Qt::NoBrush);
    for (int i = 1; i < 9; ++i) {
        f.p.setPen(QPen(QColor(255, 255, 255, 40), f.v(0.006)));
        // Eight concentric ellipses around the stack; the raked rings grow by 3.5 % of the width
        // and 4 % of the height each.
        f.p.drawEllipse(group, f.u(0.07 + 0.035 * i), f.v(0.07 + 0.04 * i));
    }
    const QColor tones[] = {QColor(92, 98, 104), QColor(150, 140, 128), QColor(70, 86, 92), QColor(176, 168, 156), QColor(110, 104, 96)};
    // A balanced stack and a few loose pebbles.
    const struct { qreal x, y, rx, ry; int tone; } stack[] = {
        {0.72, 0.74, 0.1, 0.06, 2}, {0.72, 0.645, 0.075, 0.05, 1}, {0.725, 0.565, 0.055, 0.04, 4}, {0.72, 0.505, 0.038, 0.028, 3},
        {0.15, 0.8, 0.06, 0.04, 0}, {0.24, 0.87, 0.045, 0.03, 3}, {0.9, 0.9, 0.05, 0.035, 4}, {0.46, 0.92, 0.035, 0.024, 1}};
    // The vertical radius is multiplied by 1.4 because it is taken from the height while the
    // horizontal radius is taken from the width.
    for (const auto &s : stack)
        pebble(f.p, f.at(s.x, s.y), f.u(s.rx), f.v(s.ry * 1.4), tones[s.tone]);
    f.p.setPen(Qt::NoPen);  // a smooth pebble row along the top band
    // The top-band pebbles use random tones darkened by 30 % so they stay dark under white title
    // text.
    for (int i = 0; i < 12; ++i)
        pebble(f.p, f.at(0.04 + i * 0.085 + f.rng.range(-0.01, 0.01), f.rng.range(0.05, 0.13)), f.u(f.rng.range(0.012, 0.025)),
               f.v(f.rng.range(0.012, 0.022)), tones[f.rng.below(5)].darker(130));
}

void yellowPower(Frame &f)  // 11 黄色力量
{
    // Gradient from deep amber at the top left to bright yellow toward the bottom.
    fillLinear(f.p, f.all(), f.at(0, 0), f.at(0.2, 1), {{0, QColor(150, 84, 0)}, {0.3, QColor(240, 170, 0)}, {1, QColor(255, 220, 60)}});
    f.p.setPen(Qt::NoPen);
    for (int i = 0; i < 16; ++i) {  // bold diagonal slashes
        const qreal x = f.rng.range(-0.2, 1.1);
        const qreal w = f.rng.range(0.01, 0.06);
        // Every fourth slash is pale and every fourth after it orange; the other two in each four
        // are gold.
        const QColor c = i % 4 == 0 ? QColor(255, 255, 200, 80) : i % 4 == 1 ? QColor(200, 90, 0, 70) : QColor(255, 200, 40, 90);
        f.p.setBrush(c);
        // Each slash is a parallelogram from just above to just below the image, leaning left by
        // 35 % of the width over its height.
        f.p.drawPolygon(QPolygonF({f.at(x, -0.05), f.at(x + w, -0.05), f.at(x + w - 0.35, 1.05), f.at(x - 0.35, 1.05)}));
    }
    // Halftone dots fading across the lower right.
    for (int row = 0; row < 30; ++row)
        for (int col = 0; col < 40; ++col) {
            const qreal fx = col / 39.0, fy = row / 29.0;
            // Dots grow toward the lower right in proportion to how far fx + fy passes 0.9. At the
            // corner, at 1440 wide, r is 1.1 × 7.92 ≈ 8.7 pixels.
            const qreal r = f.u(0.0055) * std::max(0.0, fx + fy - 0.9);
            // Dots of 0.3 pixels or less are skipped; at 200 wide, u(0.0055) is 1.1, so only dots
            // where fx + fy passes about 1.17 are drawn.
            if (r <= 0.3)
                continue;
            f.p.setBrush(QColor(170, 90, 0, 90));
            f.p.drawEllipse(f.at(fx, fy), r, r);
        }
    // A lightning bolt of energy.
    QPolygonF bolt({f.at(0.63, 0.24), f.at(0.56, 0.56), f.at(0.62, 0.56), f.at(0.58, 0.94), f.at(0.73, 0.48), f.at(0.66, 0.48), f.at(0.71, 0.24)});
    f.p.setBrush(QColor(120, 60, 0, 80));
    // A dark copy moved slightly right and down is drawn first as the bolt's shadow.
    f.p.drawPolygon(bolt.translated(f.u(0.008), f.u(0.008)));
    f.p.setBrush(QColor(255, 250, 220));
    f.p.drawPolygon(bolt);
}

void magicWorld(Frame &f)  // 12 魔幻世界
{
    // Diagonal gradient from deep violet at the top left to magenta at the bottom right.
    fillLinear(f.p, f.all(), f.at(0, 0), f.at(1, 1), {{0, QColor(30, 8, 70)}, {0.5, QColor(96, 30, 140)}, {1, QColor(200, 60, 160)}});
    glow(f.p, f.at(0.65, 0.55), f.u(0.4), QColor(120, 220, 255, 70));
    f.p.setBrush(Qt::NoBrush);
    // Five spirals whose starting angles are 1.26 radians apart, which spreads them roughly evenly
    // around one turn.
    for (int k = 0; k < 5; ++k) {  // spiralling light trails
        QPainterPath spiral;
        for (int i = 0; i <= 300; ++i) {
            const qreal t = i / 300.0;
            // Each spiral turns through 5.5 radians while its radius grows from 5 % to 60 % of the
            // height.
            const qreal a = k * 1.26 + t * 5.5;
            const qreal r = f.v(0.05 + 0.55 * t);
            // x is stretched by 1.3, so the spirals are wider than they are tall.
            const QPointF pt = f.at(0.65, 0.55) + QPointF(std::cos(a) * r * 1.3, std::sin(a) * r);
            if (i == 0)
                spiral.moveTo(pt);
            else
                spiral.lineTo(pt);
        }
        // Outer spirals in the loop get slightly thicker pens, from 0.4 % up to 1.2 % of the
        // height.
        f.p.setPen(QPen(QColor(255, 200, 255, 70), f.v(0.004 + 0.002 * k), Qt::SolidLine, Qt::RoundCap));
        f.p.drawPath(spiral);
    }
    // Floating crystals.
    for (int i = 0; i < 9; ++i) {
        const QPointF c = f.at(f.rng.range(0.05, 0.95), f.rng.range(0.05, 0.95));
        const qreal h = f.v(f.rng.range(0.04, 0.11));
        const QColor tint = i % 2 ? QColor(120, 230, 255) : QColor(255, 150, 240);
        // The two halves of a diamond share the vertical axis; the right half is darkened, giving
        // a faceted look.
        QPolygonF left({c + QPointF(0, -h), c + QPointF(-h * 0.35, 0), c + QPointF(0, h)});
        QPolygonF right({c + QPointF(0, -h), c + QPointF(h * 0.35, 0), c + QPointF(0, h)});
        glow(f.p, c, h * 1.6, withAlpha(tint, 60));
        f.p.setPen(Qt::NoPen);
        f.p.setBrush(withAlpha(tint, 200));
        f.p.drawPolygon(left);
        f.p.setBrush(withAlpha(tint.darker(140), 200));
        f.p.drawPolygon(right);
    }
    for (int i = 0; i < 40; ++i) {
        f.p.setBrush(QColor(255, 255, 255, int(f.rng.range(100, 230))));
        // Four-pointed stars of varied size placed anywhere on the image.
        f.p.drawPath(star(f.at(f.rng.range(0, 1), f.rng.range(0, 1)), f.u(f.rng.range(0.003, 0.01)), f.u(0.0012), 4, 0));
    }
}

void passion(Frame &f)  // 13 热情活力
{
    // The gradient runs mostly left to right, from crimson to orange.
    fillLinear(f.p, f.all(), f.at(0, 0), f.at(1, 0.6), {{0, QColor(170, 20, 40)}, {0.5, QColor(240, 80, 30)}, {1, QColor(255, 160, 40)}});
    for (int i = 0; i < 9; ++i) {
        // The ribbon colours cycle through gold, rose and white by i % 3.
        const QColor c = i % 3 == 0 ? QColor(255, 220, 80, 60) : i % 3 == 1 ? QColor(255, 60, 110, 55) : QColor(255, 255, 255, 35);
        // Nine ribbons step down by 9 % of the height from 15 %, each a little wavier than the
        // last.
        ribbon(f, 0.15 + i * 0.09, 0.08, 1.2 + 0.1 * i, i * 0.7, 0.04, c);
    }
    f.p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 10; ++i) {  // bright rings
        // Outlined rings only, with no fill, since the brush was cleared above.
        const qreal r = f.u(f.rng.range(0.01, 0.05));
        f.p.setPen(QPen(QColor(255, 240, 200, int(f.rng.range(60, 140))), f.u(0.003)));
        f.p.drawEllipse(f.at(f.rng.range(0, 1), f.rng.range(0, 1)), r, r);
    }
    // Bokeh is drawn last, so its dots sit in front of the ribbons and rings.
    bokeh(f.p, f.rng, 30, f.all(), f.u(0.005), f.u(0.02), QColor(255, 230, 150), 40, 120);
}

void dreamySky(Frame &f)  // 14 梦幻天空
{
    // The gradient runs from evening blue at the top to a warm pink near the bottom.
    fillVertical(f.p, f.all(), {{0, QColor(50, 70, 150)}, {0.4, QColor(140, 130, 210)}, {0.75, QColor(240, 170, 200)}, {1, QColor(255, 210, 190)}});
    // Stars only in the top 45 %, where the sky is dark enough for them.
    stars(f.p, f.rng, 120, f.band(0, 0.45), f.u(0.0012));
    f.p.setPen(Qt::NoPen);
    // Three cloud layers drawn from back to front; each later layer sits 15 % lower and is more
    // opaque, so the nearest clouds are the whitest.
    for (int layer = 0; layer < 3; ++layer)
        for (int i = 0; i < 7; ++i) {
            const QColor c = layer == 0 ? QColor(255, 220, 235, 110) : layer == 1 ? QColor(255, 235, 245, 170) : QColor(255, 250, 252, 230);
            f.p.setBrush(c);
            // x may fall just off either edge, so clouds can be cut by the borders.
            f.p.drawPath(cloud(f.at(f.rng.range(-0.05, 1.05), 0.55 + layer * 0.15 + f.rng.range(-0.04, 0.04)), f.u(f.rng.range(0.08, 0.15))));
        }
    // The moon sits at 10 % of the height, in the title band.
    moon(f.p, f.at(0.5, 0.1), f.v(0.05));
    f.p.setBrush(QColor(255, 230, 245, 45));  // faint clouds drifting through the band
    // Three small, faint clouds at 13 % or 16 % of the height add texture to the band.
    for (int i = 0; i < 3; ++i)
        f.p.drawPath(cloud(f.at(0.3 + i * 0.22, 0.13 + 0.03 * (i % 2)), f.u(0.06)));
}

// A swallow seen from below, flying towards +x: swept wings and a forked
// tail; `s` is half the wingspan.
QPainterPath swallow(QPointF c, qreal s, qreal angleDeg, qreal wingLift)
{
    // The bird is built in unit coordinates: the nose at x 0.55, the wing tips at y ±1 and the
    // tail streamer tips at x −1. It is mirrored across the x axis.
    QPainterPath b;
    b.moveTo(0.55, 0);
    b.cubicTo(0.5, -0.07, 0.36, -0.1, 0.24, -0.08);
    // wingLift pushes the upper wing's leading edge further out; the lower wing gets the same lift
    // with the opposite sign, so both wings spread.
    b.cubicTo(0.15, -0.4 - wingLift, -0.05, -0.8 - wingLift, -0.42, -1.0);  // upper wing, leading edge
    b.cubicTo(-0.2, -0.6 - wingLift * 0.5, -0.08, -0.3, -0.12, -0.09);       // trailing edge
    b.lineTo(-0.42, -0.06);
    // The tail runs out to a tip at (−1, −0.3), notches in to (−0.6, 0) and runs out to (−1, 0.3),
    // which forms the fork.
    b.lineTo(-1.0, -0.3);  // tail streamers
    b.lineTo(-0.6, 0);
    b.lineTo(-1.0, 0.3);
    b.lineTo(-0.42, 0.06);
    b.lineTo(-0.12, 0.09);
    b.cubicTo(-0.08, 0.3, -0.2, 0.6 + wingLift * 0.5, -0.42, 1.0);         // lower wing
    b.cubicTo(-0.05, 0.8 + wingLift, 0.15, 0.4 + wingLift, 0.24, 0.08);
    b.cubicTo(0.36, 0.1, 0.5, 0.07, 0.55, 0);
    b.closeSubpath();
    // QTransform applies the last call first, so the bird is scaled to s, then rotated, then moved
    // to c.
    QTransform t;
    t.translate(c.x(), c.y());
    // With y downward, a negative angle tips the nose upward, so the flock climbs toward the
    // right.
    t.rotate(angleDeg);
    t.scale(s, s);
    return t.map(b);
}

void flyingBirds(Frame &f)  // 15 飞翔小鸟: swallows crossing a morning sky
{
    // The sky goes from deep blue at the top to peach near the bottom for a morning light.
    fillVertical(f.p, f.all(), {{0, QColor(30, 80, 160)}, {0.45, QColor(110, 170, 225)}, {0.8, QColor(250, 200, 160)}, {1, QColor(255, 225, 180)}});
    // The sun's glow sits low on the left, near the hills drawn below.
    glow(f.p, f.at(0.2, 0.92), f.u(0.35), QColor(255, 230, 170, 150));  // the sun rising
    f.p.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        f.p.setBrush(QColor(255, 255, 255, int(f.rng.range(120, 210))));
        f.p.drawPath(cloud(f.at(f.rng.range(0.0, 1.0), f.rng.range(0.35, 0.75)), f.u(f.rng.range(0.04, 0.09))));
    }
    f.p.setBrush(QColor(70, 90, 130, 120));  // far hills
    // Two wave fills near the bottom form hills; the nearer one is lower and more opaque.
    f.p.drawPath(wave(f, 0.9, 0.025, 1.5, 0.8));
    f.p.setBrush(QColor(50, 70, 110, 170));
    f.p.drawPath(wave(f, 0.95, 0.02, 2.3, 2.2));
    // A flock rising from the lower left to the upper right: small and far
    // behind, two large in front.
    const QColor ink(22, 34, 62);
    for (int i = 0; i < 14; ++i) {
        // t runs 0..1 across 14 birds, moving them from (0.12, 0.62) toward (0.74, 0.20) with
        // jitter on both axes.
        const qreal t = i / 13.0;
        const QPointF at = f.at(0.12 + t * 0.62 + f.rng.range(-0.04, 0.04), 0.62 - t * 0.42 + f.rng.range(-0.06, 0.06));
        f.p.setBrush(withAlpha(ink, int(f.rng.range(150, 220))));
        // Each bird takes four draws in order: size, angle between −40 and −15 degrees, and wing
        // lift, after its two position draws.
        f.p.drawPath(swallow(at, f.u(f.rng.range(0.012, 0.022)), f.rng.range(-40, -15), f.rng.range(-0.2, 0.3)));
    }
    f.p.setBrush(ink);
    // The two large birds are drawn after the flock at full ink colour, so they sit in front.
    f.p.drawPath(swallow(f.at(0.78, 0.5), f.u(0.075), -22, 0.15));
    f.p.drawPath(swallow(f.at(0.9, 0.3), f.u(0.05), -30, -0.15));
    // Far specks along the top band.
    for (int i = 0; i < 7; ++i) {
        // Seven far birds spaced 11 % apart, between 7 % and 17 % of the height, in the title
        // band.
        const QPointF o = f.at(0.1 + i * 0.11 + f.rng.range(-0.02, 0.02), 0.07 + f.rng.range(0, 0.1));
        flyingBird(f.p, o, f.u(f.rng.range(0.008, 0.014)));
    }
}

// Draws one music note, or two joined notes when `pair` is set. The head is an ellipse tilted by
// −20 degrees and `s` sets every other measure.
void note(QPainter &p, QPointF head, qreal s, const QColor &c, bool pair)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QTransform t;
    t.translate(head.x(), head.y());
    t.rotate(-20);
    QPainterPath h;
    // The head is built at the origin and mapped to its place through the rotation, so the same
    // shape is reused for the second head.
    h.addEllipse(QPointF(0, 0), s * 0.6, s * 0.42);
    p.drawPath(t.map(h));
    p.setPen(QPen(c, s * 0.14, Qt::SolidLine, Qt::FlatCap));
    // The stem rises 2.6 s from the head's right side.
    const QPointF stemTop = head + QPointF(s * 0.52, -s * 2.6);
    p.drawLine(head + QPointF(s * 0.52, -s * 0.1), stemTop);
    if (pair) {
        const QPointF head2 = head + QPointF(s * 1.8, -s * 0.4);
        p.setPen(Qt::NoPen);
        QTransform t2;
        t2.translate(head2.x(), head2.y());
        t2.rotate(-20);
        p.drawPath(t2.map(h));
        // The second stem is longer (3.0 s), and the thick beam slopes from just below the first
        // stem top to near the second one.
        p.setPen(QPen(c, s * 0.14));
        p.drawLine(head2 + QPointF(s * 0.52, -s * 0.1), head2 + QPointF(s * 0.52, -s * 3.0));
        p.setPen(QPen(c, s * 0.4, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(stemTop + QPointF(0, s * 0.2), head2 + QPointF(s * 0.52, -s * 2.8));
    } else {
        QPainterPath flag;
        flag.moveTo(stemTop);
        // A single note gets a curved flag that hangs down and to the right from the stem top.
        flag.cubicTo(stemTop + QPointF(s * 0.2, s * 0.8), stemTop + QPointF(s * 1.2, s * 0.9), stemTop + QPointF(s * 0.7, s * 2.0));
        p.setPen(QPen(c, s * 0.16, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(flag);
    }
}

void jazz(Frame &f)  // 16 优雅爵士
{
    // Nearly black background that warms slightly toward the bottom.
    fillVertical(f.p, f.all(), {{0, QColor(16, 14, 18)}, {1, QColor(44, 32, 30)}});
    // Spotlight from above.
    QPolygonF cone({f.at(0.3, -0.05), f.at(0.42, -0.05), f.at(0.62, 1.05), f.at(0.04, 1.05)});
    // The spotlight trapezoid is narrow at the top and wide at the bottom; its vertical gradient
    // fades from warm light to transparent.
    QLinearGradient light(f.at(0, 0), f.at(0, 1));
    light.setColorAt(0, QColor(255, 220, 160, 60));
    light.setColorAt(1, QColor(255, 220, 160, 0));
    f.p.setPen(Qt::NoPen);
    f.p.setBrush(light);
    f.p.drawPolygon(cone);
    // A record on the right.
    const QPointF rc = f.at(0.82, 0.62);
    // The record's radius is 42 % of the height; centred at 62 % it runs past the bottom and right
    // edges.
    const qreal rr = f.v(0.42);
    f.p.setBrush(QColor(8, 8, 10));
    f.p.drawEllipse(rc, rr, rr);
    f.p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 26; ++i) {
        // Grooves use one-pixel pens whatever the image size; every third groove (i % 3 == 0) is
        // brighter.
        f.p.setPen(QPen(QColor(255, 255, 255, i % 3 ? 10 : 22), 1));
        // 26 grooves spread from 38 % to 98 % of the record's radius.
        const qreal r = rr * (0.38 + 0.6 * i / 25.0);
        f.p.drawEllipse(rc, r, r);
    }
    f.p.setPen(Qt::NoPen);
    f.p.setBrush(QColor(190, 150, 70));
    // A gold label covers the inner 32 % of the disc, and the small dark centre is the spindle
    // hole.
    f.p.drawEllipse(rc, rr * 0.32, rr * 0.32);
    f.p.setBrush(QColor(16, 14, 18));
    f.p.drawEllipse(rc, rr * 0.04, rr * 0.04);
    // Gold staff lines flowing through the top band, with notes.
    const QColor gold(214, 175, 92);
    for (int i = 0; i < 5; ++i) {
        QPainterPath line;
        for (int k = 0; k <= 100; ++k) {
            const qreal x = f.W * k / 100.0;
            const qreal y = f.v(0.1 + i * 0.018) + f.v(0.05) * std::sin(k * 0.06 + 0.6);
            if (k == 0)
                line.moveTo(x, y);
            else
                line.lineTo(x, y);
        }
        // The pen is never thinner than one pixel.
        f.p.setPen(QPen(withAlpha(gold, 150), std::max(1.0, f.v(0.0022))));
        f.p.setBrush(Qt::NoBrush);
        f.p.drawPath(line);
    }
    for (int i = 0; i < 7; ++i) {
        const qreal x = 0.08 + i * 0.12;
        // x × 100 × 0.06 equals the staff sine's k × 0.06 at that x, so each note follows the
        // staff's curve. The head sits below line i % 4, at an offset of 0.04 of the height.
        const qreal y = 0.1 + 0.05 * std::sin(x * 100 * 0.06 + 0.6) + 0.018 * (i % 4) + 0.04;
        // Notes with i % 3 == 1 (the second and fifth) are drawn as joined pairs; the rest are
        // single.
        note(f.p, f.at(x, y), f.v(0.018), gold, i % 3 == 1);
    }
    // Gold dust.
    for (int i = 0; i < 90; ++i) {
        f.p.setPen(Qt::NoPen);
        f.p.setBrush(withAlpha(gold, int(f.rng.range(30, 150))));
        const qreal r = f.u(f.rng.range(0.0008, 0.0025));
        // Dust is scattered inside the spotlight's column, from 10 % to 60 % of the width and from
        // 20 % of the height down.
        f.p.drawEllipse(f.at(f.rng.range(0.1, 0.6), f.rng.range(0.2, 1)), r, r);
    }
}

void cartoon(Frame &f)  // 17 卡通
{
    // Bright sky gradient that is darkest at the top.
    fillVertical(f.p, f.all(), {{0, QColor(20, 110, 200)}, {0.55, QColor(100, 190, 245)}, {1, QColor(160, 220, 250)}});
    const QColor outline(40, 60, 90);
    // One outline width is shared by the sun, face, clouds, kite, hills and house, because the pen
    // set later stays in force.
    const qreal ow = f.v(0.006);
    // Sun with a friendly face.
    const QPointF sun = f.at(0.12, 0.36);
    const qreal sr = f.v(0.09);
    f.p.setPen(QPen(QColor(255, 200, 40), ow * 1.4, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 12; ++i) {
        // Twelve rays 30 degrees apart, each from 1.3 to 1.7 times the sun's radius.
        const qreal a = i * M_PI / 6;
        f.p.drawLine(sun + QPointF(std::cos(a), std::sin(a)) * sr * 1.3, sun + QPointF(std::cos(a), std::sin(a)) * sr * 1.7);
    }
    f.p.setPen(QPen(outline, ow));
    f.p.setBrush(QColor(255, 215, 60));
    f.p.drawEllipse(sun, sr, sr);
    f.p.setBrush(outline);
    f.p.drawEllipse(sun + QPointF(-sr * 0.35, -sr * 0.15), sr * 0.08, sr * 0.12);
    f.p.drawEllipse(sun + QPointF(sr * 0.35, -sr * 0.15), sr * 0.08, sr * 0.12);
    f.p.setBrush(Qt::NoBrush);
    // As with the face in cuteGirl, the 200 to 340 degree arc is the lower part of the ellipse and
    // forms the smile.
    f.p.drawArc(QRectF(sun + QPointF(-sr * 0.4, -sr * 0.1), QSizeF(sr * 0.8, sr * 0.6)), 200 * 16, 140 * 16);
    // Outlined clouds, two of them in the top band.
    f.p.setBrush(Qt::white);
    // Five clouds given as centre and size fractions of the width, all below the title band.
    const struct { qreal x, y, s; } clouds[] = {{0.36, 0.26, 0.06}, {0.62, 0.3, 0.05}, {0.86, 0.24, 0.055}, {0.5, 0.46, 0.07}, {0.8, 0.5, 0.05}};
    for (const auto &c : clouds)
        f.p.drawPath(cloud(f.at(c.x, c.y), f.u(c.s)));
    // Up in the title band: a small cloud and a kite on a wavy string.
    f.p.drawPath(cloud(f.at(0.5, 0.1), f.u(0.03)));
    const QPointF kite = f.at(0.7, 0.08);
    const qreal ks = f.v(0.05);
    // The kite is a diamond, longer below the centre (1.3 ks) than above (ks).
    QPolygonF diamond({kite + QPointF(0, -ks), kite + QPointF(ks * 0.7, 0), kite + QPointF(0, ks * 1.3), kite + QPointF(-ks * 0.7, 0)});
    f.p.setBrush(QColor(240, 90, 80));
    f.p.drawPolygon(diamond);
    f.p.setBrush(QColor(255, 210, 60));
    // The upper two triangles are painted yellow over the red diamond, so only the lower half
    // stays red.
    f.p.drawPolygon(QPolygonF({kite + QPointF(0, -ks), kite + QPointF(ks * 0.7, 0), kite, kite + QPointF(-ks * 0.7, 0)}));
    QPainterPath string;
    string.moveTo(kite + QPointF(0, ks * 1.3));
    // The string is stroked with the outline pen that is still set; the brush is cleared first so
    // the curve is not filled.
    string.cubicTo(kite + QPointF(-ks, ks * 2.2), kite + QPointF(ks, ks * 2.8), kite + QPointF(-ks * 0.3, ks * 4));
    f.p.setBrush(Qt::NoBrush);
    f.p.drawPath(string);
    f.p.setBrush(Qt::white);
    // Rolling hills with lollipop trees and a small house.
    f.p.setBrush(QColor(120, 205, 80));
    // Two wave fills make the hills; the second is lower and darker and is drawn in front.
    f.p.drawPath(wave(f, 0.74, 0.05, 1.3, 0.3));
    f.p.setBrush(QColor(80, 180, 70));
    f.p.drawPath(wave(f, 0.86, 0.04, 1.8, 2.2));
    for (int i = 0; i < 6; ++i) {
        const QPointF t = f.at(0.08 + i * 0.16, 0.78 + 0.02 * (i % 2));
        f.p.setBrush(QColor(150, 100, 60));
        // Each trunk starts at the crown's centre and hangs 7 % of the height below it; the crown
        // drawn next hides its top.
        f.p.drawRect(QRectF(t.x() - f.u(0.004), t.y(), f.u(0.008), f.v(0.07)));
        f.p.setBrush(i % 2 ? QColor(60, 160, 60) : QColor(110, 200, 70));
        f.p.drawEllipse(t, f.u(0.025), f.u(0.025));
    }
    const QPointF h = f.at(0.56, 0.72);
    f.p.setBrush(QColor(255, 245, 220));
    f.p.drawRect(QRectF(h, QSizeF(f.u(0.07), f.v(0.1))));
    f.p.setBrush(QColor(230, 80, 70));
    // The roof overhangs the house by 1 % of the width on each side and peaks 7 % of the height
    // above it.
    f.p.drawPolygon(QPolygonF({h + QPointF(-f.u(0.01), 0), h + QPointF(f.u(0.035), -f.v(0.07)), h + QPointF(f.u(0.08), 0)}));
    f.p.setBrush(QColor(90, 160, 230));
    f.p.drawRect(QRectF(h + QPointF(f.u(0.012), f.v(0.025)), QSizeF(f.u(0.018), f.v(0.03))));
    f.p.setBrush(QColor(150, 100, 60));
    f.p.drawRect(QRectF(h + QPointF(f.u(0.042), f.v(0.045)), QSizeF(f.u(0.016), f.v(0.055))));
}

void coolSummer(Frame &f)  // 18 清凉夏日
{
    // The stops split the image into sky (0–0.55), a sharp horizon at 0.55–0.56, sea (to 0.78),
    // and sand from about 0.8 down.
    fillVertical(f.p, f.all(), {{0, QColor(0, 96, 130)}, {0.45, QColor(40, 190, 210)}, {0.55, QColor(60, 210, 215)},
                                {0.56, QColor(0, 160, 190)}, {0.78, QColor(80, 210, 210)}, {0.8, QColor(250, 230, 180)}, {1, QColor(240, 210, 150)}});
    // A bright glow in the sky acts as the sun.
    glow(f.p, f.at(0.7, 0.25), f.u(0.12), QColor(255, 255, 230, 200));
    for (int i = 0; i < 4; ++i) {
        f.p.setPen(QPen(QColor(255, 255, 255, 120), f.v(0.004)));
        f.p.setBrush(Qt::NoBrush);
        // Passing bottom equal to base makes each wave a thin outline. With no brush, only the pen
        // draws the foam line, with short drops at the two edges.
        f.p.drawPath(wave(f, 0.62 + i * 0.045, 0.004, 6 + i, i * 1.1, 0.62 + i * 0.045));
    }
    // Palm fronds reaching in from the top-left corner, crossing the title band.
    const QPointF root = f.at(-0.03, -0.08);
    for (int i = 0; i < 7; ++i) {
        // Seven fronds fan from 6 to 78 degrees, 12 degrees apart, pointing down and to the right.
        const qreal angle = 6 + i * 12;
        const qreal len = f.u(0.3 + 0.05 * (i % 3));
        const qreal rad = qDegreesToRadians(angle);
        const QPointF dir(std::cos(rad), std::sin(rad));
        f.p.setPen(QPen(QColor(10, 80, 50), f.u(0.003)));
        f.p.drawLine(root, root + dir * len);
        f.p.setPen(Qt::NoPen);
        f.p.setBrush(i % 2 ? QColor(20, 120, 70) : QColor(30, 140, 80));
        for (int k = 1; k < 12; ++k) {
            const QPointF at = root + dir * len * (k / 12.0);
            // Leaflets shorten toward the frond tip. At k = 1 a leaflet is about 0.28 of the frond
            // length; at k = 11 it is about 0.06.
            const qreal l = len * 0.3 * (1 - k / 14.0);
            // Each point on the frond gets a pair of leaflets at ±50 degrees to the frond's
            // direction.
            f.p.drawPath(leaf(at, l, l * 0.2, angle + 50));
            f.p.drawPath(leaf(at, l, l * 0.2, angle - 50));
        }
    }
    // Beach ball on the sand.
    const QPointF b = f.at(0.82, 0.88);
    const qreal br = f.v(0.06);
    const QColor segs[] = {QColor(240, 70, 70), QColor(255, 255, 255), QColor(40, 140, 230), QColor(255, 210, 40), QColor(255, 255, 255), QColor(60, 190, 110)};
    f.p.setBrush(QColor(0, 0, 0, 40));
    // The shadow is a flat ellipse just under the ball, slightly right of centre.
    f.p.drawEllipse(b + QPointF(br * 0.2, br * 0.9), br * 0.9, br * 0.2);
    for (int i = 0; i < 6; ++i) {
        f.p.setBrush(segs[i]);
        // Six 60-degree pies in sixteenths of a degree make the segments of the ball.
        f.p.drawPie(QRectF(b - QPointF(br, br), QSizeF(2 * br, 2 * br)), i * 60 * 16, 60 * 16);
    }
    // Sparkles are limited to the water between 55 % and 78 % of the height.
    bokeh(f.p, f.rng, 25, f.band(0.55, 0.78), f.u(0.002), f.u(0.006), QColor(255, 255, 255), 80, 200);
}

void classicBlue(Frame &f)  // 19 蓝色经典, the default skin
{
    // Diagonal blue gradient from navy at the top left to a lighter blue toward the bottom.
    fillLinear(f.p, f.all(), f.at(0, 0), f.at(0.35, 1), {{0, QColor(6, 38, 96)}, {0.45, QColor(14, 92, 180)}, {1, QColor(70, 160, 225)}});
    // The glow centre is near the top right, which lights the title band a little.
    glow(f.p, f.at(0.78, 0.05), f.u(0.45), QColor(90, 190, 255, 80));
    f.p.setBrush(Qt::NoBrush);
    // The circles are centred below and to the right of the image, so only their upper-left arcs
    // cross the picture.
    for (int i = 0; i < 7; ++i) {  // large arcs of light sweeping across
        const qreal r = f.u(0.5 + i * 0.09);
        // Alpha cycles through 20, 26 and 32 and the width alternates between two sizes, so
        // neighbouring arcs differ.
        f.p.setPen(QPen(QColor(160, 215, 255, 20 + 6 * (i % 3)), f.v(0.003 + 0.003 * (i % 2))));
        f.p.drawEllipse(f.at(1.05, 1.25), r, r);
    }
    // Faint ribbons at 25 %, 45 % and 65 % of the height with alpha 16.
    for (int i = 0; i < 3; ++i)
        ribbon(f, 0.25 + 0.2 * i, 0.05, 0.7, 1.5 + i, 0.06, QColor(120, 200, 255, 16));
    bokeh(f.p, f.rng, 24, f.band(0, 0.5), f.u(0.004), f.u(0.02), QColor(180, 225, 255), 25, 70);
    // Fine diagonal hatching at the band's right end.
    f.p.setPen(QPen(QColor(255, 255, 255, 14), 1));
    // 60 strokes spaced 0.8 % of the width, from 55 % to about 102 % across.
    for (int i = 0; i < 60; ++i) {
        const qreal x = f.u(0.55 + i * 0.008);
        // Each stroke runs down and to the left by 25 % of the height on both axes, so the slant
        // is 45 degrees at any size.
        f.p.drawLine(QPointF(x, 0), QPointF(x - f.v(0.25), f.v(0.25)));
    }
}

void woodGrain(Frame &f)  // 20 木纹
{
    // As in stones, the pixel pass overwrites every pixel, so the black fill does not show.
    QImage &img = *static_cast<QImage *>(f.p.device());
    f.p.end();
    // The wood is six horizontal boards; each is split into two pieces at a random joint between
    // 20 % and 80 % of the width.
    const int planks = 6;
    std::vector<double> offsets, joints;
    for (int k = 0; k < planks; ++k) {
        offsets.push_back(f.rng.range(0, 100));
        joints.push_back(f.rng.range(0.2, 0.8));
    }
    const QColor light(200, 146, 92), dark(128, 78, 42), late(98, 56, 30);
    const double height = img.height();
    perPixel(img, [&](int x, int y, QRgb) {
        const double nx = double(x) / img.width(), ny = double(y) / height;
        // k is the board index. Since ny stays below 1, int(ny × 6) is at most 5; the min keeps it
        // there.
        const int k = std::min(planks - 1, int(ny * planks));
        const double local = ny * planks - k;  // 0..1 across the plank
        // Pixels right of the joint use a seed shifted by 37, so the two pieces of a board show
        // different grain.
        const bool secondPiece = nx > joints[k];
        const double seed = offsets[k] + (secondPiece ? 37 : 0);
        // Growth rings run along the board and bend slowly; fibres are long thin streaks.
        const double bend = fbm(nx * 1.6 + seed, local * 1.2 + seed, 3, 4) - 0.5;
        // About nine rings cross each board's height; noise and a slow sine along x bend them.
        const double rings = (local + bend * 0.5) * 9 + 0.8 * std::sin(nx * 4 + seed);
        // The power of 2.5 narrows the dark peaks of the sine, so rings are thin dark lines on
        // lighter wood.
        const double ring = std::pow(0.5 + 0.5 * std::sin(rings * 2 * M_PI), 2.5);
        // The fibre noise uses y in pixels, not fractions, so fibres keep the same pixel spacing
        // at every image size.
        const double fibre = noise(nx * 18 + seed, ny * height * 0.45, 7);
        QColor c = mix(light, dark, ring * 0.7 + fibre * 0.3);
        // Where the ring value passes 0.85 the colour blends toward the darkest brown, at most
        // 0.45 of the way, darkening the ring centres.
        c = mix(c, late, std::max(0.0, ring - 0.85) * 3);
        // Each board gets a steady brightness between 0.8 and 1.0 from its seed.
        double shade = 0.9 + 0.1 * std::sin(seed * 3.1);  // each board a little different
        // Pixels in the top or bottom 1 % of a board are halved in brightness to draw the seams
        // between boards.
        if (local < 0.01 || local > 0.99)  // seams between boards
            shade *= 0.5;
        else if (std::abs(nx - joints[k]) < 0.0011)
            shade *= 0.6;
        return qRgb(std::min(255, int(c.red() * shade)), std::min(255, int(c.green() * shade)), std::min(255, int(c.blue() * shade)));
    });
    f.p.begin(&img);
    f.p.setRenderHint(QPainter::Antialiasing);
    // Painting resumes after the pixel pass with antialiasing turned on again; a faint warm glow
    // is laid over the centre.
    glow(f.p, f.at(0.5, 0.55), f.u(0.6), QColor(255, 220, 170, 40));  // a touch of warm light
}

void pinkMood(Frame &f)  // 21 粉色心情
{
    // Diagonal pink gradient, darkest at the top left.
    fillLinear(f.p, f.all(), f.at(0, 0), f.at(0.3, 1), {{0, QColor(160, 40, 110)}, {0.4, QColor(235, 110, 165)}, {1, QColor(255, 200, 220)}});
    bokeh(f.p, f.rng, 50, f.all(), f.u(0.01), f.u(0.05), QColor(255, 220, 240), 20, 70);
    f.p.setPen(Qt::NoPen);
    for (int i = 0; i < 26; ++i) {
        // Squaring the draw favours small hearts, from 1 % up to 7 % of the width.
        const qreal s = f.u(std::pow(f.rng.next(), 2) * 0.06 + 0.01);
        const QPointF c = f.at(f.rng.range(0, 1), f.rng.range(0, 1));
        f.p.setBrush(QColor(255, 255, 255, int(f.rng.range(40, 120))));
        f.p.drawPath(heart(c, s));
    }
    // Six outlined hearts at 10 % or 13 % of the height run along the title band.
    f.p.setPen(QPen(QColor(255, 255, 255, 150), f.v(0.004)));  // outlined hearts along the band
    f.p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 6; ++i)
        f.p.drawPath(heart(f.at(0.12 + i * 0.16, 0.1 + 0.03 * (i % 2)), f.u(0.018)));
    f.p.setPen(Qt::NoPen);
    f.p.setBrush(QColor(255, 240, 250, 230));
    // A pale heart with a smaller deep-pink heart drawn on top at the same centre leaves a light
    // border around it.
    f.p.drawPath(heart(f.at(0.76, 0.6), f.u(0.16)));
    f.p.setBrush(QColor(255, 120, 170, 200));
    f.p.drawPath(heart(f.at(0.76, 0.6), f.u(0.12)));
}

void timeTravel(Frame &f)  // 22 穿越时空
{
    fillVertical(f.p, f.all(), {{0, QColor(8, 6, 30)}, {1, QColor(30, 16, 70)}});
    // The vanishing point at (0.62, 0.55) is shared by the glows, streaks, clock rings and hands.
    const QPointF eye = f.at(0.62, 0.55);
    glow(f.p, eye, f.u(0.3), QColor(120, 140, 255, 110));
    glow(f.p, eye, f.u(0.08), QColor(220, 230, 255, 230));
    // Warp streaks rushing out of the vanishing point.
    const qreal reach = std::hypot(f.W, f.H);
    for (int i = 0; i < 260; ++i) {
        const qreal a = f.rng.range(0, 2 * M_PI);
        // The power of 1.6 crowds streak starts toward the centre; u(0.03) keeps them off the
        // bright core.
        const qreal r0 = reach * std::pow(f.rng.next(), 1.6) * 0.5 + f.u(0.03);
        // Streaks are 15–50 % as long as their start distance, so streaks farther out are longer,
        // as in a warp effect.
        const qreal len = r0 * f.rng.range(0.15, 0.5);
        const QPointF d(std::cos(a), std::sin(a));
        // The gradient is transparent at the inner end and opaque at the outer end, so each streak
        // appears to rush outward.
        QLinearGradient g(eye + d * r0, eye + d * (r0 + len));
        // Every third streak (i % 3 == 0) is violet; the others are blue.
        const QColor c = i % 3 ? QColor(140, 180, 255) : QColor(230, 140, 255);
        g.setColorAt(0, withAlpha(c, 0));
        g.setColorAt(1, withAlpha(c, int(f.rng.range(90, 220))));
        f.p.setPen(QPen(QBrush(g), std::max(1.0, f.u(f.rng.range(0.0008, 0.0025))), Qt::SolidLine, Qt::RoundCap));
        f.p.drawLine(eye + d * r0, eye + d * (r0 + len));
    }
    // Clock rings with tick marks.
    f.p.setBrush(Qt::NoBrush);
    for (int ring = 0; ring < 3; ++ring) {
        // Three rings at 20 %, 36 % and 52 % of the height around the vanishing point.
        const qreal r = f.v(0.2 + ring * 0.16);
        f.p.setPen(QPen(QColor(200, 210, 255, 45), f.v(0.003)));
        f.p.drawEllipse(eye, r, r);
        for (int t = 0; t < 60; ++t) {
            // Sixty ticks 6 degrees apart; each ring is turned 0.1 radian more than the one inside
            // it.
            const qreal a = t * M_PI / 30 + ring * 0.1;
            // Every fifth tick is longer and brighter, like the hour marks on a clock face.
            const qreal inner = r - f.v(t % 5 ? 0.01 : 0.025);
            f.p.setPen(QPen(QColor(200, 210, 255, t % 5 ? 40 : 90), f.v(0.0025)));
            f.p.drawLine(eye + QPointF(std::cos(a), std::sin(a)) * inner, eye + QPointF(std::cos(a), std::sin(a)) * r);
        }
    }
    f.p.setPen(QPen(QColor(230, 235, 255, 150), f.v(0.008), Qt::SolidLine, Qt::RoundCap));
    // Two hands from the centre: a long one straight up and a shorter one down and to the right.
    f.p.drawLine(eye, eye + QPointF(0, -f.v(0.15)));
    f.p.drawLine(eye, eye + QPointF(f.v(0.1), f.v(0.03)));
    stars(f.p, f.rng, 160, f.all(), f.u(0.001));
}

// Draws a hanging lantern below `top`: cord, glow, gold caps, red body, ribs and tassel, all
// scaled by s.
void lantern(QPainter &p, QPointF top, qreal s)
{
    const QColor gold(250, 200, 70);
    p.setPen(QPen(gold, s * 0.04));
    p.drawLine(top, top + QPointF(0, s * 0.4));
    // The body centre is 0.95 s below the hanging point; the cord covers the first 0.4 s.
    const QPointF c = top + QPointF(0, s * 0.95);
    p.setPen(Qt::NoPen);
    glow(p, c, s * 1.2, QColor(255, 120, 60, 90));
    p.setBrush(gold);
    // The caps have a corner radius of 2 pixels, not scaled with s.
    p.drawRoundedRect(QRectF(c.x() - s * 0.3, c.y() - s * 0.6, s * 0.6, s * 0.12), 2, 2);
    p.drawRoundedRect(QRectF(c.x() - s * 0.3, c.y() + s * 0.48, s * 0.6, s * 0.12), 2, 2);
    QRadialGradient g(c - QPointF(s * 0.15, s * 0.15), s * 0.8);
    g.setColorAt(0, QColor(255, 90, 60));
    g.setColorAt(1, QColor(190, 10, 20));
    p.setBrush(g);
    p.drawEllipse(c, s * 0.62, s * 0.52);
    p.setPen(QPen(QColor(255, 170, 80, 150), s * 0.025));
    p.setBrush(Qt::NoBrush);
    // A narrow ellipse and a vertical line over the body suggest its ribs.
    p.drawEllipse(c, s * 0.3, s * 0.52);
    p.drawLine(c - QPointF(0, s * 0.52), c + QPointF(0, s * 0.52));
    p.setPen(QPen(gold, s * 0.05, Qt::SolidLine, Qt::RoundCap));
    // Five tassel threads fan out: 0.05 s apart where they start and 0.07 s apart at their ends.
    for (int i = -2; i <= 2; ++i)
        p.drawLine(c + QPointF(i * s * 0.05, s * 0.6), c + QPointF(i * s * 0.07, s * 1.05));
}

// Draws a burst of 28 spokes with dots at their tips and a glow at the centre. It draws from the
// caller's generator, so each firework changes the draws that follow.
void firework(QPainter &p, Rng &rng, QPointF c, qreal r, const QColor &colour)
{
    const int spokes = 28;
    for (int i = 0; i < spokes; ++i) {
        // Spokes are spread evenly around the circle and jittered by up to 0.05 radians.
        const qreal a = 2 * M_PI * i / spokes + rng.range(-0.05, 0.05);
        const QPointF d(std::cos(a), std::sin(a));
        const qreal len = r * rng.range(0.75, 1.0);
        // Each spoke fades from transparent at the centre to bright at its tip and starts at 20 %
        // of the radius, leaving the middle open.
        QLinearGradient g(c, c + d * len);
        g.setColorAt(0, withAlpha(colour, 0));
        g.setColorAt(1, withAlpha(colour, 230));
        // The pen is at least one pixel wide so thin spokes survive on small images.
        p.setPen(QPen(QBrush(g), std::max(1.0, r * 0.025), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + d * r * 0.2, c + d * len);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(colour.lighter(130), 240));
        p.drawEllipse(c + d * len, r * 0.03, r * 0.03);
    }
    glow(p, c, r * 0.5, withAlpha(colour, 60));
}

void nationalDay(Frame &f)  // 23 欢度国庆
{
    fillVertical(f.p, f.all(), {{0, QColor(120, 0, 8)}, {0.5, QColor(190, 16, 24)}, {1, QColor(225, 45, 35)}});
    const QColor gold(255, 205, 80);
    // Auspicious cloud scrolls along the bottom.
    f.p.setPen(QPen(withAlpha(gold, 120), f.v(0.006), Qt::SolidLine, Qt::RoundCap));
    f.p.setBrush(QColor(230, 60, 40));
    for (int i = 0; i < 7; ++i) {
        // Seven curls 15 % apart along the bottom; alternate ones sit 4 % lower.
        const QPointF c = f.at(0.07 + i * 0.15, 0.9 + 0.04 * (i % 2));
        const qreal s = f.u(0.06);
        QPainterPath curl;
        curl.moveTo(c + QPointF(-s * 1.2, s * 0.4));
        curl.cubicTo(c + QPointF(-s * 1.2, -s * 0.4), c + QPointF(-s * 0.4, -s * 0.6), c + QPointF(-s * 0.2, -s * 0.1));
        curl.cubicTo(c + QPointF(-s * 0.1, -s * 0.9), c + QPointF(s * 0.9, -s * 0.9), c + QPointF(s * 0.8, -s * 0.1));
        curl.cubicTo(c + QPointF(s * 1.4, -s * 0.2), c + QPointF(s * 1.4, s * 0.4), c + QPointF(s * 1.0, s * 0.4));
        // The closed curl is filled red with a gold outline; the open arc drawn next adds the
        // inner spiral.
        curl.closeSubpath();
        f.p.drawPath(curl);
        // The arc spans 300 of 360 degrees, leaving a gap so it reads as a curl rather than a
        // ring.
        f.p.drawArc(QRectF(c + QPointF(-s * 0.1, -s * 0.55), QSizeF(s * 0.5, s * 0.4)), 0, 300 * 16);
    }
    // The first two fireworks sit at 10 % and 8 % of the height, in the title band; the other two
    // are lower and behind the lanterns.
    firework(f.p, f.rng, f.at(0.27, 0.1), f.v(0.12), gold);
    firework(f.p, f.rng, f.at(0.76, 0.08), f.v(0.1), QColor(255, 240, 200));
    firework(f.p, f.rng, f.at(0.47, 0.35), f.v(0.16), QColor(255, 150, 90));
    firework(f.p, f.rng, f.at(0.7, 0.45), f.v(0.11), gold);
    f.p.setPen(Qt::NoPen);
    for (int i = 0; i < 30; ++i) {
        f.p.setBrush(withAlpha(gold, int(f.rng.range(90, 230))));
        // The angle range spans 72 degrees, a fifth of a turn, matching the 5 points passed before
        // it.
        f.p.drawPath(star(f.at(f.rng.range(0.02, 0.98), f.rng.range(0.02, 0.8)), f.u(f.rng.range(0.004, 0.012)), f.u(0.002), 5,
                          f.rng.range(-90, -18)));
    }
    // The lanterns hang from just above the top edge, so their cords run out of the frame.
    lantern(f.p, f.at(0.4, -0.03), f.v(0.15));
    lantern(f.p, f.at(0.62, -0.03), f.v(0.15));
}

using Painter = void (*)(Frame &);
// The index is the skin number 0..23; the order must match the numbers used for the resources and
// the shades table below.
const Painter painters[SkinCount] = {
    bloomingLife, blueSea, redMood, cuteGirl, waterDrops, bloomingFlowers, sunshine, nightSky,
    aurora, securityShield, stones, yellowPower, magicWorld, passion, dreamySky, flyingBirds,
    jazz, cartoon, coolSummer, classicBlue, woodGrain, pinkMood, timeTravel, nationalDay};

// The shade colour for each skin's top band: a deep tone of its own hue.
const QColor shades[SkinCount] = {
    QColor(6, 50, 30), QColor(0, 24, 60), QColor(70, 0, 16), QColor(110, 30, 70), QColor(0, 40, 60), QColor(50, 10, 60),
    QColor(90, 40, 10), QColor(4, 4, 20), QColor(2, 8, 20), QColor(4, 56, 40), QColor(30, 34, 38), QColor(110, 60, 0),
    QColor(20, 4, 50), QColor(100, 10, 20), QColor(30, 40, 100), QColor(10, 60, 120), QColor(10, 8, 10), QColor(10, 60, 130),
    QColor(0, 60, 80), QColor(4, 24, 70), QColor(50, 26, 12), QColor(110, 20, 70), QColor(6, 4, 24), QColor(90, 0, 6)};

} // namespace

// Relative luminance of a colour: each channel is converted from sRGB to linear light and weighted
// 0.2126, 0.7152 and 0.0722. White gives 1; grey (128, 128, 128) gives about 0.216.
static double relativeLuminance(QRgb c)
{
    auto lin = [](int v) {
        const double s = v / 255.0;
        // Values up to 0.04045 use the linear segment of the sRGB curve; above that the power-2.4
        // curve applies.
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
}

// Measures how light the title band is. It reads pixels as 32-bit QRgb and ignores alpha, which
// matches the opaque images paintSkin makes.
BandLight measureTitleBand(const QImage &img)
{
    // The band is the top 17 % of rows, truncated: 153 rows at 900 high and 21 rows at 125 high.
    const int rows = int(img.height() * TitleBandFraction);
    std::vector<double> values;
    values.reserve(size_t(rows) * size_t(img.width()));
    for (int y = 0; y < rows; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            values.push_back(relativeLuminance(line[x]));
    }
    BandLight light;
    double sum = 0;
    for (double v : values)
        sum += v;
    // An image with no band rows, under 6 pixels high, gives 0 for both values.
    light.mean = values.empty() ? 0 : sum / double(values.size());
    // Index of the 90th percentile, e.g. 198 288 among the 220 320 values of a 1440 × 153 band.
    const size_t p90 = values.size() * 9 / 10;
    // nth_element places the value that a full sort would put at that index there, without sorting
    // the rest; on an empty vector begin() + 0 is end(), so nothing happens.
    std::nth_element(values.begin(), values.begin() + qsizetype(p90), values.end());
    light.p90 = values.empty() ? 0 : values[p90];
    return light;
}

// Paints skin n at the given size, shades its title band until it passes the readability limits,
// adds grain and returns an opaque image. n must lie in 0..SkinCount−1, because it indexes both
// tables without a check.
QImage paintSkin(int n, QSize size)
{
    // A one-entry cache in static state shared by all calls: asking again for the same skin and
    // size returns the stored image without painting it again.
    static int cachedN = -1;
    static QSize cachedSize;
    static QImage cached;
    if (n == cachedN && size == cachedSize)
        return cached;

    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // The black fill gives the skins that draw translucent layers or read pixels an opaque
    // starting point.
    img.fill(Qt::black);
    {
        // The painter lives only inside this block, so painting has ended before the image is
        // copied for shading.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // The seed 1000 + n makes each skin draw the same random sequence on every run and at
        // every size; only counts derived from the area, such as stars, change with size.
        Frame f{p, qreal(size.width()), qreal(size.height()), Rng(quint64(1000 + n))};
        painters[n](f);
    }
    // Shade the top band until white title text reads well on it; the shade
    // holds through the band and fades out below it.
    QImage shaded = img;
    // Tries up to 13 shade strengths from 0 to 0.84 in steps of 0.07 and keeps the first that
    // meets both limits; if none does, the last, strongest try is kept.
    for (int step = 0; step <= 12; ++step) {
        // Every try starts again from the unshaded image, so shade from earlier tries never
        // stacks.
        shaded = img;
        const double alpha = step * 0.07;
        if (alpha > 0) {
            QPainter p(&shaded);
            // The gradient covers the top 32 % of the height, 288 pixels at 900 high, which lets
            // the shade fade out below the band.
            QLinearGradient g(0, 0, 0, size.height() * 0.32);
            g.setColorAt(0, withAlpha(shades[n], int(255 * alpha)));
            // The stop at 0.17 / 0.32 ≈ 0.53 lands on the band's bottom edge; there the shade is
            // 80 % of the full alpha, e.g. 171 when alpha is 0.84.
            g.setColorAt(TitleBandFraction / 0.32, withAlpha(shades[n], int(255 * alpha * 0.8)));
            g.setColorAt(1, withAlpha(shades[n], 0));
            p.fillRect(QRectF(0, 0, size.width(), size.height() * 0.32), g);
        }
        const BandLight light = measureTitleBand(shaded);
        // The band passes when its mean luminance is at most 0.16 and its 90th percentile at most
        // 0.30.
        if (light.mean <= MaxBandMean && light.p90 <= MaxBandP90)
            break;
    }
    // Grain is added after the measurement, so it plays no part in choosing the shade.
    grain(shaded, 3, n);
    cachedN = n;
    cachedSize = size;
    // Converting to RGB32 stores the result as fully opaque; the cache keeps this converted image.
    cached = shaded.convertToFormat(QImage::Format_RGB32);
    return cached;
}
