/*
 * Drawing helpers shared by the image painters. A seeded xorshift generator and a coordinate hash
 * feed value noise and layered noise. Colour helpers, gradient fills and path builders return
 * shapes or paint directly with a caller's QPainter, and they leave its pen and brush changed.
 * bokeh and stars draw their random values from a caller's Rng in a fixed order, so the same seed
 * gives the same pixels. grain works straight on the 32-bit pixels of a premultiplied image such
 * as canvas() returns.
 */
#include "art.h"

#include <QRadialGradient>
#include <QtMath>

namespace art {

// Three xorshift steps scramble the 64-bit state, then a multiply mixes it further; the state must
// not be zero, or it stays zero.
double Rng::next()
{
    m_state ^= m_state >> 12;
    m_state ^= m_state << 25;
    m_state ^= m_state >> 27;
    // The top 53 bits of the product become an integer below 2^53, and dividing by 2^53 gives a
    // double in [0, 1) with every step exactly representable.
    return double((m_state * 0x2545F4914F6CDD1Dull) >> 11) / double(1ull << 53);
}

// Mixes a lattice point and a seed into 32 bits, so the same (x, y, seed) always gives the same
// value.
static double hash(int x, int y, int seed)
{
    quint32 h = quint32(x) * 374761393u + quint32(y) * 668265263u + quint32(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Dividing by 2^32 - 1 maps the hash onto [0, 1] with both ends included.
    return double(h) / 4294967295.0;
}

// Value noise: hashes the four lattice corners around (x, y) and blends them with eased weights,
// so the result stays inside the corners' range [0, 1].
double noise(double x, double y, int seed)
{
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    double tx = x - fx, ty = y - fy;
    // Smoothstep easing, 3t² - 2t³: tx 0.5 stays 0.5, and tx 0.25 becomes 0.15625. The slope is
    // flat at each cell edge, so neighbouring cells join without creases.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const double a = hash(ix, iy, seed), b = hash(ix + 1, iy, seed);
    const double c = hash(ix, iy + 1, seed), d = hash(ix + 1, iy + 1, seed);
    // Bilinear blend: a-b along the top row and c-d along the bottom row, then between the two
    // rows by ty.
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Adds octaves at halving amplitude on ever finer coordinates. Each octave's seed is offset by 101
// per octave, so the layers differ.
double fbm(double x, double y, int seed, int octaves)
{
    double sum = 0, amplitude = 0.5, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * noise(x, y, seed + i * 101);
        total += amplitude;
        x *= 2.03;
        y *= 2.03;
        amplitude *= 0.5;
    }
    // Dividing by the summed amplitudes keeps the result in [0, 1]. For 4 octaves, total is 0.5 +
    // 0.25 + 0.125 + 0.0625 = 0.9375. octaves must be at least 1, or total stays 0.
    return sum / total;
}

QColor mix(const QColor &a, const QColor &b, double t)
{
    // Clamping t keeps the result between a and b. Every channel, alpha included, is blended
    // linearly: t 0.25 from alpha 0 to 1 gives 0.25.
    t = qBound(0.0, t, 1.0);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QColor withAlpha(QColor c, int alpha)
{
    // Out-of-range alpha is clamped: 300 becomes 255 and -5 becomes 0.
    c.setAlpha(qBound(0, alpha, 255));
    return c;
}

QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixel data is uninitialised, so the fill is needed for untouched areas to
    // stay see-through.
    img.fill(Qt::transparent);
    return img;
}

void fillLinear(QPainter &p, const QRectF &r, QPointF from, QPointF to, Stops stops)
{
    QLinearGradient g(from, to);
    // Stop positions run from 0 at `from` to 1 at `to`, and the gradient fills the whole rect r.
    for (const auto &[at, colour] : stops)
        g.setColorAt(at, colour);
    p.fillRect(r, g);
}

void fillVertical(QPainter &p, const QRectF &r, Stops stops)
{
    fillLinear(p, r, r.topLeft(), r.bottomLeft(), stops);
}

// Full colour at the centre, half of the colour's own alpha at 40% of the radius, nothing at the
// rim: alpha 90 gives 45 at 0.4. It leaves the painter with no pen and the gradient brush.
void glow(QPainter &p, QPointF centre, qreal radius, const QColor &colour)
{
    QRadialGradient g(centre, radius);
    g.setColorAt(0, colour);
    g.setColorAt(0.4, withAlpha(colour, colour.alpha() / 2));
    g.setColorAt(1, withAlpha(colour, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
}

QPainterPath heart(QPointF c, qreal s)
{
    QPainterPath path;
    // Starts at the bottom tip, 0.45·s below centre. Two mirrored cubics swing out to ±0.9·s
    // controls, meet at the notch 0.3·s above centre, and return to the tip.
    path.moveTo(c.x(), c.y() + 0.45 * s);
    path.cubicTo(c.x() - 0.9 * s, c.y() - 0.15 * s, c.x() - 0.45 * s, c.y() - 0.75 * s, c.x(), c.y() - 0.3 * s);
    path.cubicTo(c.x() + 0.45 * s, c.y() - 0.75 * s, c.x() + 0.9 * s, c.y() - 0.15 * s, c.x(), c.y() + 0.45 * s);
    return path;
}

QPainterPath star(QPointF c, qreal outer, qreal inner, int points, qreal rotationDeg)
{
    QPainterPath path;
    // Makes 2·points vertices that alternate outer and inner radii, 180/points degrees apart. Four
    // points give eight vertices 45° apart. With y pointing down, the default -90 puts the first
    // tip straight up.
    for (int i = 0; i < points * 2; ++i) {
        const qreal r = (i % 2) ? inner : outer;
        const qreal a = qDegreesToRadians(rotationDeg + i * 180.0 / points);
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

QPainterPath leaf(QPointF base, qreal length, qreal width, qreal angleDeg)
{
    QPainterPath path;
    // The leaf is built at the origin along +x, between control points ±width. In the transform
    // below, points are rotated first and then moved to base, so the leaf turns about its stem
    // end.
    path.moveTo(0, 0);
    path.cubicTo(length * 0.3, -width, length * 0.75, -width * 0.8, length, 0);
    path.cubicTo(length * 0.75, width * 0.8, length * 0.3, width, 0, 0);
    QTransform t;
    t.translate(base.x(), base.y());
    t.rotate(angleDeg);
    return t.map(path);
}

QPainterPath cloud(QPointF c, qreal s)
{
    QPainterPath path;
    // Winding fill makes the overlapping ellipses and the base bar all solid. simplified() then
    // merges them into one outline, so a stroke shows no inner seams.
    path.setFillRule(Qt::WindingFill);
    path.addEllipse(QPointF(c.x() - 0.55 * s, c.y() + 0.05 * s), 0.38 * s, 0.3 * s);
    path.addEllipse(QPointF(c.x() - 0.1 * s, c.y() - 0.18 * s), 0.48 * s, 0.45 * s);
    path.addEllipse(QPointF(c.x() + 0.45 * s, c.y() - 0.02 * s), 0.42 * s, 0.35 * s);
    path.addRoundedRect(QRectF(c.x() - 0.9 * s, c.y(), 1.75 * s, 0.3 * s), 0.15 * s, 0.15 * s);
    return path.simplified();
}

void bokeh(QPainter &p, Rng &rng, int count, const QRectF &region, qreal rMin, qreal rMax,
           const QColor &colour, int alphaMin, int alphaMax)
{
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        // Each disc takes four values from rng, in this order: x, y, radius, alpha. Reordering
        // them changes every image painted from the same seed.
        const QPointF c(region.left() + rng.next() * region.width(), region.top() + rng.next() * region.height());
        const qreal r = rng.range(rMin, rMax);
        const int a = int(rng.range(alphaMin, alphaMax));
        QRadialGradient g(c, r);
        // The centre is at 70% of the disc's alpha and a ring at 85% of the radius has the full
        // alpha: a = 100 gives 70 inside and 100 at the ring. This gives the disc a brighter rim
        // before it fades out.
        g.setColorAt(0, withAlpha(colour, a * 7 / 10));
        g.setColorAt(0.85, withAlpha(colour, a));
        g.setColorAt(1, withAlpha(colour, 0));
        p.setBrush(g);
        p.drawEllipse(c, r, r);
    }
}

void stars(QPainter &p, Rng &rng, int count, const QRectF &region, qreal scale)
{
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const QPointF c(region.left() + rng.next() * region.width(), region.top() + rng.next() * region.height());
        // Each star takes six values from rng: x, y, roll, radius, tint and alpha. About 90% of
        // stars get the small radius range.
        const double roll = rng.next();
        const qreal r = scale * (roll < 0.9 ? rng.range(0.5, 1.3) : rng.range(1.4, 2.4));
        const QColor tint = rng.next() < 0.25 ? QColor(255, 230, 200) : QColor(230, 240, 255);
        p.setBrush(withAlpha(tint, int(rng.range(120, 255))));
        p.drawEllipse(c, r, r);
        // Only rolls above 0.97, the top 3% of stars, get a glow and a four-point glint. Rotation
        // 0 lines the glint's tips up with the axes. glow changes the brush, so it is set again
        // before the glint.
        if (roll > 0.97) {
            glow(p, c, r * 6, withAlpha(tint, 90));
            p.setBrush(withAlpha(tint, 200));
            p.drawPath(star(c, r * 7, r * 0.45, 4, 0));
        }
    }
}

void grain(QImage &img, int amount, int seed)
{
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // The offset depends only on x, y and seed, so the grain is the same on every run.
            const quint32 h = quint32(x * 73856093) ^ quint32(y * 19349663) ^ quint32(seed * 83492791);
            // The top hash byte (0..255) taken modulo 2·amount + 1, less amount, gives d in
            // [-amount, amount]: for amount 3, a value of 0..6 becomes -3..3.
            const int d = int((h * 2654435761u) >> 24) % (2 * amount + 1) - amount;
            const QRgb c = line[x];
            const int a = qAlpha(c);
            // The pixels are premultiplied, so each colour channel is clamped to the pixel's
            // alpha. Fully transparent pixels stay at zero.
            line[x] = qRgba(qBound(0, qRed(c) + d, a), qBound(0, qGreen(c) + d, a), qBound(0, qBlue(c) + d, a), a);
        }
    }
}

} // namespace art
