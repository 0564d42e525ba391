#pragma once
// The look shared by the shell's small frameless windows (skin chooser,
// about dialog): a 30-pixel title row on the skin, white below it.

#include <QString>

class QHBoxLayout;
class QWidget;

namespace DialogFrame {

constexpr int TitleHeight = 30;

// Icon, white product title, and a close button that hides `window`.
QHBoxLayout *titleRow(QWidget *window);
// The skin over the whole window, white below the title row, and a grey
// line along the left, bottom and right edges.
void paint(QWidget *window, const QString &skin);

} // namespace DialogFrame
