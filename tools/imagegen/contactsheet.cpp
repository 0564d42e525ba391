/*
 * Paints review sheets of the generated images and saves them as PNG files in a folder. All
 * non-skin icons are painted once into a hash, keyed by path without extension, and the sheet
 * writers share it. Skins are painted again wherever a sheet draws one. mockTitleBar rebuilds a
 * window top from a skin, frames cut out of the four-frame button strips, the tool icons and the
 * logo. writeContactSheets calls the four writers in turn and stops at the first one that fails to
 * save.
 */
#include "contactsheet.h"

#include "art.h"
#include "images.h"
#include "version.h"

#include <QDir>
#include <QFont>
#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// Twenty-three titles, one per list position. skinTitle maps skin numbers onto them, so skins 7
// and 8 both read position 7.
const QStringList skinTitles = {
    u"绽放生命"_s, u"蓝色海洋"_s, u"红色心情"_s, u"可爱女孩"_s, u"清澈水珠"_s, u"盛开花朵"_s, u"一缕阳光"_s, u"神秘夜空"_s,
    u"安全卫士"_s, u"美丽石头"_s, u"黄色力量"_s, u"魔幻世界"_s, u"热情活力"_s, u"梦幻天空"_s, u"飞翔小鸟"_s, u"优雅爵士"_s,
    u"卡通"_s, u"清凉夏日"_s, u"蓝色经典"_s, u"木纹"_s, u"粉色心情"_s, u"穿越时空"_s, u"欢度国庆"_s};

// Skin n carries title n on the chooser's first page and title n - 1 after it.
QString skinTitle(int n) { return skinTitles.value(n < 8 ? n : n - 1); }

QFont uiFont(int pixels, bool bold = false)
{
    // Pixel sizes, not point sizes, keep text the same size on the sheet whatever the screen DPI.
    QFont f(u"Noto Sans CJK SC"_s);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// The key drops everything from the first dot: "sysButton/close.png" becomes "sysButton/close".
// Skin entries are left out because the sheets paint skins themselves.
QHash<QString, QImage> paintIcons()
{
    QHash<QString, QImage> icons;
    for (const ImageEntry &e : allImages())
        if (!e.file.startsWith(u"skin/"_s))
            icons.insert(e.file.section(u'.', 0, 0), e.paint());
    return icons;
}

QImage frameOf(const QImage &strip, int state)
{
    // A strip holds four equal frames side by side, and state picks one of 0..3. A 128-pixel strip
    // gives 32-pixel frames, so state 2 starts at x 64.
    const int w = strip.width() / 4;
    return strip.copy(state * w, 0, w, strip.height());
}

// What the main window's top shows: skin, title, system buttons, function buttons, logo.
void mockTitleBar(QPainter &p, const QPoint &origin, int skin, const QHash<QString, QImage> &icons, int variant)
{
    // The skin is stretched to 900×600 as a window would show it, and only its top 150 rows are
    // drawn. Below y 100 a white band stands in for the window's content, edged by grey side
    // lines.
    const int W = 900, H = 600, shown = 150;
    const QImage bg = paintSkin(skin, BigSkinSize).scaled(W, H, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    p.save();
    p.translate(origin);
    p.drawImage(0, 0, bg, 0, 0, W, shown);
    p.fillRect(QRect(1, 100, W - 2, shown - 100), Qt::white);
    p.setPen(Qt::gray);
    p.drawLine(0, 100, 0, shown);
    p.drawLine(W - 1, 100, W - 1, shown);
    p.setPen(Qt::white);
    p.setFont(uiFont(12));
    p.drawText(QRect(15, 0, 400, 26), Qt::AlignVCenter | Qt::AlignLeft, u"Varo个人所得税计算器 "_s + QStringLiteral(VARO_VERSION));
    const QStringList sys = {u"sysButton/skin_button"_s, u"sysButton/main_menu"_s, u"sysButton/min_button"_s,
                             u"sysButton/max_button"_s, u"sysButton/close_button"_s};
    // The five 32-pixel buttons end 5 pixels from the right edge, so the first one starts at x
    // 735.
    int x = W - 5 - 32 * 5;
    for (int i = 0; i < 5; ++i) {
        // Show the hover and pressed frames on some rows so every state is seen in place.
        const int state = variant == 1 && i == 2 ? 1 : variant == 1 && i == 4 ? 1 : variant == 2 && i == 3 ? 2 : variant == 3 && i == 0 ? 3 : 0;
        p.drawImage(x, 0, frameOf(icons.value(sys[i]), state));
        x += 32;
    }
    const QStringList tools = {u"toolWidget/singlecalc_free"_s, u"toolWidget/batchcalc_free"_s};
    const QStringList texts = {u"单人个税计算"_s, u"批量个税计算"_s};
    int tx = 15;
    for (int i = 0; i < 2; ++i) {
        const QImage icon = icons.value(tools[i]);
        // Each tool button is 25 wider and 27 taller than its icon, with its bottom on y 100. A
        // 60×44 icon gives an 85×71 button starting at y 29.
        const QRect button(tx, 100 - (icon.height() + 27), icon.width() + 25, icon.height() + 27);
        if (i == 0 || variant == 2) {  // selected or hovered: the button's own highlight
            QLinearGradient g(button.topLeft(), button.bottomLeft());
            g.setColorAt(0, QColor(230, 230, 230, 0));
            g.setColorAt(0.5, QColor(230, 230, 230, 100));
            g.setColorAt(1, QColor(230, 230, 230, 150));
            p.fillRect(button, g);
        }
        p.drawImage(button.left() + (button.width() - icon.width()) / 2, button.top() + 4, icon);
        p.setPen(QColor(230, 230, 230));
        p.setFont(uiFont(12, true));
        p.drawText(QRect(button.left() - 5, button.top() + 4 + icon.height(), button.width() + 10, 20), Qt::AlignCenter, texts[i]);
        // Buttons sit side by side with an 8-pixel gap, starting at x 15.
        tx += button.width() + 8;
    }
    const QImage logo = icons.value(u"img/logo"_s);
    // The logo is right-aligned with a 12-pixel margin and centred in the 74-pixel band from y 26
    // to 100. A 64-pixel logo lands at y 31.
    p.drawImage(W - logo.width() - 12, 26 + (74 - logo.height()) / 2, logo);
    p.setPen(Qt::darkGray);
    p.setFont(uiFont(12));
    p.drawText(QRect(20, 110, 600, 30), Qt::AlignVCenter, u"皮肤 %1 · %2"_s.arg(skin).arg(skinTitle(skin)));
    p.restore();
}

bool titleBarSheets(const QString &dir, const QHash<QString, QImage> &icons)
{
    for (int sheet = 0; sheet < 4; ++sheet) {
        // Each sheet stacks six mock title bars 160 pixels apart: 150 shown plus a 10-pixel gap.
        QImage img(920, 6 * 160 + 10, QImage::Format_RGB32);
        img.fill(QColor(236, 238, 240));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        for (int i = 0; i < 6; ++i)
            mockTitleBar(p, QPoint(10, 10 + i * 160), sheet * 6 + i, icons, i % 4);
        p.end();
        if (!img.save(dir + u"/titlebars-%1.png"_s.arg(sheet + 1)))
            return false;
    }
    return true;
}

bool skinSheet(const QString &dir)
{
    const int tw = 280, th = 175, cols = 6;
    // Six columns of 280×175 thumbnails, each with 34 pixels below it for its caption, and room
    // for four rows.
    QImage img(cols * (tw + 10) + 10, 4 * (th + 34) + 10, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(uiFont(13));
    for (int n = 0; n < SkinCount; ++n) {
        const QPoint o(10 + (n % cols) * (tw + 10), 10 + (n / cols) * (th + 34));
        // Each thumbnail is painted at full size and shrunk into its tile when drawn.
        p.drawImage(QRect(o, QSize(tw, th)), paintSkin(n, BigSkinSize));
        p.setPen(Qt::black);
        p.drawText(QRect(o.x(), o.y() + th, tw, 28), Qt::AlignCenter, u"%1  %2"_s.arg(n).arg(skinTitle(n)));
    }
    p.end();
    return img.save(dir + u"/skins.png"_s);
}

bool iconSheet(const QString &dir, const QHash<QString, QImage> &icons)
{
    // Sorting the names gives a stable order. QHash key order is not fixed.
    QStringList names = icons.keys();
    names.sort();
    const int rowH = 120, colW = 430, perCol = 14;
    // Icons fill the sheet column by column, 14 to a column. The division rounds up: 30 icons need
    // 3 columns.
    const int cols = int((names.size() + perCol - 1) / perCol);
    QImage img(cols * colW, perCol * rowH, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor dark(22, 70, 140);
    for (int i = 0; i < names.size(); ++i) {
        const QImage icon = icons.value(names[i]);
        const QPoint o((i / perCol) * colW + 8, (i % perCol) * rowH + 6);
        // The dark box is at most 200×84 plus padding, and larger icons are cut to that area
        // rather than scaled.
        const QSize box(std::min(icon.width(), 200) + 8, std::min(icon.height(), 84) + 8);
        p.fillRect(QRect(o + QPoint(0, 18), box), dark);
        p.drawImage(o + QPoint(4, 22), icon, QRect(0, 0, box.width() - 8, box.height() - 8));
        // Small icons get a second look: a smooth 2× copy on dark, then the real-size icon on the
        // sheet's white ground.
        if (icon.width() <= 64) {  // twice the size, smooth, beside the real one; then on white
            const QPoint z = o + QPoint(box.width() + 8, 18);
            p.fillRect(QRect(z, icon.size() * 2 + QSize(8, 8)), dark);
            p.drawImage(QRect(z + QPoint(4, 4), icon.size() * 2), icon);
            p.drawImage(z + QPoint(icon.width() * 2 + 16, 4), icon);
        }
        p.setPen(Qt::black);
        p.setFont(uiFont(11));
        p.drawText(o + QPoint(0, 13), u"%1  %2×%3"_s.arg(names[i]).arg(icon.width()).arg(icon.height()));
    }
    p.end();
    return img.save(dir + u"/icons.png"_s);
}

bool dialogSheet(const QString &dir, const QHash<QString, QImage> &icons)
{
    QImage img(1180, 470, QImage::Format_RGB32);
    img.fill(QColor(236, 238, 240));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // About dialog on its own default skin.
    p.translate(10, 10);
    // The window's top 30 pixels show the skin, and a white body covers the rest.
    p.drawImage(QRect(0, 0, 520, 290), paintSkin(17, BigSkinSize));
    p.fillRect(QRect(0, 30, 520, 260), Qt::white);
    p.drawImage(QRect(10, 7, 16, 16), icons.value(u"img/kelm"_s));
    p.setPen(Qt::white);
    p.setFont(uiFont(12));
    p.drawText(QRect(31, 0, 300, 30), Qt::AlignVCenter, u"Varo个人所得税计算器"_s);
    // Close is drawn normal here and hovered on the chooser, so both frames of that strip appear.
    p.drawImage(520 - 5 - 32, 0, frameOf(icons.value(u"sysButton/close"_s), 0));
    p.drawImage(40, 60, icons.value(u"img/kelm"_s));
    p.setPen(QColor(30, 170, 60));
    p.setFont(uiFont(19, true));
    p.drawText(QPoint(160, 85), u"Varo个人所得税计算器"_s);
    p.setFont(uiFont(12, true));
    p.drawText(QPoint(160, 110), u"个税计算 批量个税计算"_s);
    // Skin chooser, first page.
    p.translate(540, 0);
    p.drawImage(QRect(0, 0, 620, 445), paintSkin(19, BigSkinSize));
    p.fillRect(QRect(0, 30, 620, 415), Qt::white);
    p.drawImage(QRect(10, 7, 16, 16), icons.value(u"img/kelm"_s));
    p.setPen(Qt::white);
    p.drawText(QRect(31, 0, 300, 30), Qt::AlignVCenter, u"Varo个人所得税计算器"_s);
    p.drawImage(620 - 5 - 32, 0, frameOf(icons.value(u"sysButton/close"_s), 1));
    for (int k = 0; k < 8; ++k) {
        // The first eight skins sit in a 4×2 grid of 152×165 cells, with a 100×65 thumbnail and a
        // caption in each.
        const QPoint tile(5 + (k % 4) * 152, 65 + (k / 4) * 165);
        p.drawImage(QRect(tile + QPoint(20, 10), QSize(100, 65)), paintSkin(k, BigSkinSize));
        p.setPen(Qt::black);
        p.setFont(uiFont(12));
        p.drawText(QRect(tile.x(), tile.y() + 80, 140, 20), Qt::AlignCenter, skinTitle(k));
    }
    p.end();
    return img.save(dir + u"/dialogs.png"_s);
}

} // namespace

bool writeContactSheets(const QString &outDir)
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(outDir))
        return false;
    const QHash<QString, QImage> icons = paintIcons();
    // The && chain writes the sheets in this order and stops at the first failed save, so a false
    // result may leave some sheets already written.
    return iconSheet(outDir, icons) && skinSheet(outDir) && titleBarSheets(outDir, icons) && dialogSheet(outDir, icons);
}
