// Writes the standard payroll workbooks of examples/ with our own writer:
//   examplegen OUTDIR   →  OUTDIR/标准工资表.xls and OUTDIR/标准工资表.xlsx
// Thirty employees under the payroll's own column titles, with the columns a
// real payroll has besides (部门, 基本工资, 岗位工资); the import set
// "标准工资表导入设定" maps exactly this layout.

#include "book.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

struct Employee
{
    const char16_t *name;
    const char16_t *department;
    double basic;
    double post;
    double bonus;   // 0: none this month
    double annuity; // 0: none
};

// Amounts that reach every bracket of the monthly table, wages below the
// exemption, bonuses large and small, and a few annuities.
const Employee staff[] = {
    {u"王伟", u"总经理室", 38000, 12000, 120000, 2000},
    {u"李娜", u"财务部", 9000, 2500, 30000, 500},
    {u"张敏", u"财务部", 6200, 1200, 12000, 0},
    {u"刘洋", u"人力资源部", 5800, 1000, 0, 0},
    {u"陈静", u"人力资源部", 4200, 600, 6000, 0},
    {u"杨磊", u"销售部", 7000, 3000, 48000, 0},
    {u"赵勇", u"销售部", 5000, 2200, 18000, 0},
    {u"黄艳", u"销售部", 3200, 300, 0, 0},
    {u"周杰", u"技术部", 15000, 5000, 60000, 1000},
    {u"吴娟", u"技术部", 12000, 4000, 36000, 800},
    {u"徐涛", u"技术部", 9800, 3000, 24000, 0},
    {u"孙明", u"技术部", 8500, 2000, 0, 0},
    {u"胡超", u"技术部", 7600, 1800, 15000, 0},
    {u"朱秀英", u"生产部", 3800, 500, 3000, 0},
    {u"高平", u"生产部", 3000, 400, 0, 0},
    {u"林刚", u"生产部", 2800, 300, 2000, 0},
    {u"何桂兰", u"生产部", 3300, 450, 0, 0},
    {u"郭霞", u"质检部", 4600, 700, 5000, 0},
    {u"马建国", u"质检部", 5200, 900, 0, 300},
    {u"罗丽", u"采购部", 6800, 1500, 20000, 0},
    {u"梁晨", u"采购部", 5500, 1100, 0, 0},
    {u"宋文", u"行政部", 4000, 500, 4000, 0},
    {u"郑海", u"行政部", 3600, 400, 0, 0},
    {u"谢芳", u"市场部", 11000, 3500, 40000, 600},
    {u"韩冰", u"市场部", 8000, 2000, 16000, 0},
    {u"唐志强", u"法务部", 20000, 6000, 80000, 1500},
    {u"冯雪", u"法务部", 10000, 2800, 0, 0},
    {u"于洋", u"客服部", 3500, 350, 1500, 0},
    {u"董明", u"客服部", 4300, 650, 0, 0},
    {u"萧红", u"研究院", 60000, 20000, 300000, 3000},
};

bool writePayroll(const QString &path)
{
    auto book = workbook::createBook(path);
    workbook::Font *boldFont = book->addFont();
    workbook::Format *title = book->addFormat();
    workbook::Format *money = book->addFormat();
    workbook::Sheet *sheet = book->addSheet(u"工资表"_s);
    if (!sheet || !boldFont || !title || !money) {
        std::fprintf(stderr, "%s\n", qPrintable(book->errorMessage()));
        return false;
    }
    boldFont->setBold(true);
    title->setFont(boldFont);
    title->setAlignH(workbook::AlignH::Center);
    money->setNumFormat(4); // #,##0.00

    const QString titles[] = {u"编码"_s, u"姓名"_s, u"部门"_s, u"基本工资"_s, u"岗位工资"_s,
                              u"月应发工资"_s, u"三险一金"_s, u"年终奖金"_s, u"企业年金"_s};
    bool ok = true;
    for (int c = 0; c < 9; ++c)
        ok = ok && sheet->writeStr(0, c, titles[c], title);
    ok = ok && sheet->setCol(0, 0, 8) && sheet->setCol(1, 2, 12) && sheet->setCol(3, 8, 13);
    int row = 1;
    for (const Employee &e : staff) {
        const double gross = e.basic + e.post;
        // Social insurance and housing fund: 22.5 % of the wage, as a payroll
        // office rounds it, capped at the local ceiling.
        const double insurance = std::min(std::round(gross * 22.5) / 100, 4500.0);
        ok = ok && sheet->writeStr(row, 0, u"%1"_s.arg(row, 4, 10, QChar(u'0')))
             && sheet->writeStr(row, 1, QString::fromUtf16(e.name))
             && sheet->writeStr(row, 2, QString::fromUtf16(e.department))
             && sheet->writeNum(row, 3, e.basic, money) && sheet->writeNum(row, 4, e.post, money)
             && sheet->writeNum(row, 5, gross, money) && sheet->writeNum(row, 6, insurance, money);
        if (e.bonus > 0)
            ok = ok && sheet->writeNum(row, 7, e.bonus, money);
        if (e.annuity > 0)
            ok = ok && sheet->writeNum(row, 8, e.annuity, money);
        ++row;
    }
    if (!ok || !book->save(path)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(book->errorMessage()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: examplegen OUTDIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    const bool ok = writePayroll(out.filePath(u"标准工资表.xls"_s)) && writePayroll(out.filePath(u"标准工资表.xlsx"_s));
    return ok ? 0 : 1;
}
