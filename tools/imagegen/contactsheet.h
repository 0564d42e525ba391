#pragma once
#include <QString>

// Writes PNG sheets showing every image at real size: icons on dark and white
// grounds, all skins as thumbnails, and each skin under a mock title bar with
// the real buttons, so the set can be judged by eye.
bool writeContactSheets(const QString &outDir);
