/*
 * Turns varo-batch's command line into BatchOptions through QCommandLineParser. Row numbers and
 * the exemption are validated while parsing, so a bad value fails before any file is read. parse()
 * answers Help and Version before it counts positional arguments, so "-h" works on its own. Each
 * error leaves one line in *message. sheetTitle() gives the default title of the result sheet.
 */
#include "batchoptions.h"

#include "taxcalculator.h"

#include <QCommandLineParser>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The range page's spin boxes go no further.
constexpr int MaxRow = 1410065407;

// An absent option leaves the optional empty and succeeds. The text is read as 64-bit, so a huge
// number fails the range check instead of wrapping. --first 0 fails because its minimum is 1,
// while --last 0 and --title-row 0 pass.
bool readRow(const QCommandLineParser &parser, const QString &name, int minimum,
             std::optional<int> *row, QString *message)
{
    if (!parser.isSet(name))
        return true;
    const QString text = parser.value(name);
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < minimum || value > MaxRow) {
        *message = u"--%1 的值“%2”不是 %3 到 %4 之间的整数。"_s.arg(name, text).arg(minimum).arg(MaxRow);
        return false;
    }
    *row = int(value);
    return true;
}

} // namespace

QString BatchOptions::helpText()
{
    return uR"(用法：varo-batch [选项] 输入文件 输出文件

用导入设定读入 Excel 工资表（.xls、.xlsx），计算每一行的个人所得税，再按导出模板
写出结果工作簿（扩展名为 .xlsx 时写 .xlsx，否则写 .xls），不打开窗口。导入设定和
导出模板取自本软件保存的 importset.ini 和 exportset.ini，本命令只读不写。

选项：
  --import-set 名称
      导入设定，默认“标准工资表导入设定”。
  --sheet 序号|名称
      要读取的工作表，序号从 1 起，代替导入设定中的工作表。
  --first 行号
      数据首行（从 1 起），代替导入设定中的首行。
  --last 行号
      数据末行，0 表示读到最后一行。
  --title-row 行号
      标题行，0 表示没有标题行。
  --exemption 3500|4800
      每月免征额（元），外籍人员为 4800，默认 3500。
  --template 序号|名称
      导出模板，默认 2“全部薪酬列”；0“仅原始表”，1“仅原始表计算结果”，
      4 起为保存过的模板。
  --title 文字
      结果表的标题，默认为输出文件的文件名（不含扩展名）。
  --history
      把这次计算记入计算历史，和批量计算页面一样。
  --json
      在标准输出打印 JSON 格式的摘要，否则打印简短的中文摘要。
  --quiet
      不打印摘要，也不显示进度。
  -h, --help
      显示本帮助。
  -v, --version
      显示版本号。

退出状态：0 表示已写出输出文件；2 表示没有写出，标准错误输出中有一行说明原因。
)"_s;
}

BatchOptions::Parse BatchOptions::parse(const QStringList &arguments, BatchOptions *options,
                                        QString *message)
{
    QCommandLineParser parser;
    // With this mode a single dash before a word is read as a long option, so -quiet means
    // --quiet, not -q -u -i -e -t.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QString value = u"value"_s;
    parser.addOptions({
        {u"import-set"_s, {}, value},
        {u"sheet"_s, {}, value},
        {u"first"_s, {}, value},
        {u"last"_s, {}, value},
        {u"title-row"_s, {}, value},
        {u"exemption"_s, {}, value},
        {u"template"_s, {}, value},
        {u"title"_s, {}, value},
        {u"history"_s, {}},
        {u"json"_s, {}},
        {u"quiet"_s, {}},
        {{u"h"_s, u"help"_s}, {}},
        {{u"v"_s, u"version"_s}, {}},
    });
    // An unknown option is named on its own; any other parse error gives the parser's text.
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        *message = unknown.isEmpty() ? u"命令行有误：%1"_s.arg(parser.errorText())
                                     : u"未知选项：%1"_s.arg(unknown.first());
        return Parse::Error;
    }
    if (parser.isSet(u"help"_s))
        return Parse::Help;
    if (parser.isSet(u"version"_s))
        return Parse::Version;

    BatchOptions o;
    const QStringList files = parser.positionalArguments();
    // Exactly two positional arguments are needed, input then output.
    if (files.size() != 2) {
        *message = u"需要输入文件和输出文件两个参数（varo-batch --help 显示用法）。"_s;
        return Parse::Error;
    }
    o.input = files[0];
    o.output = files[1];
    if (parser.isSet(u"import-set"_s))
        o.importSet = parser.value(u"import-set"_s);
    if (parser.isSet(u"sheet"_s))
        o.sheet = parser.value(u"sheet"_s);
    if (!readRow(parser, u"first"_s, 1, &o.first, message) || !readRow(parser, u"last"_s, 0, &o.last, message)
        || !readRow(parser, u"title-row"_s, 0, &o.titleRow, message)) {
        return Parse::Error;
    }
    if (parser.isSet(u"exemption"_s)) {
        const QString text = parser.value(u"exemption"_s);
        // Only these two exact texts are accepted, so "3500.0" or "4,800" is an error.
        if (text == u"3500"_s) {
            o.exemption = TaxCalculator::StandardExemption;
        } else if (text == u"4800"_s) {
            o.exemption = TaxCalculator::ForeignExemption;
        } else {
            *message = u"--exemption 只能是 3500 或 4800，不能是“%1”。"_s.arg(text);
            return Parse::Error;
        }
    }
    if (parser.isSet(u"template"_s))
        o.exportTemplate = parser.value(u"template"_s);
    if (parser.isSet(u"title"_s))
        o.title = parser.value(u"title"_s);
    o.history = parser.isSet(u"history"_s);
    o.json = parser.isSet(u"json"_s);
    o.quiet = parser.isSet(u"quiet"_s);
    *options = o;
    // *options is written only on this path, so on Help, Version or Error the caller's options
    // stay as they were.
    return Parse::Run;
}

QString BatchOptions::sheetTitle() const
{
    // An empty --title is kept, because only a missing one falls back. completeBaseName drops only
    // the last suffix: "result.final.xlsx" gives "result.final".
    return title ? *title : QFileInfo(output).completeBaseName();
}
