#pragma once
// What a file really is, from its first bytes: payroll files named .xls are
// often .xlsx, HTML tables or CSV text exported by other systems.

#include <QByteArray>
#include <QString>

namespace workbook {

enum class Content { Ole2, Zip, Other };

Content sniffContent(const QByteArray &data);
// A message for the user that says what a file that is no workbook is.
QString describeNonWorkbook(const QByteArray &data);

} // namespace workbook
