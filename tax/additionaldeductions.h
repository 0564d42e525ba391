#pragma once
// The monthly 专项附加扣除 from the items an employee declares, at the
// standards in force since 2023. Housing is one choice, since the rent cannot
// be deducted beside the loan interest.

#include <QtGlobal>

struct AdditionalDeductions
{
    enum class Elderly : qint32 { None, OnlyChild, Shared };
    enum class Housing : qint32 { None, LoanInterest, RentLargeCity, RentMediumCity, RentSmallCity };

    static constexpr qint64 PerChild = 200000;          // 子女教育
    static constexpr qint64 PerInfant = 200000;         // 3岁以下婴幼儿照护
    static constexpr qint64 ElderlyOnlyChild = 300000;  // 赡养老人, only child
    static constexpr qint64 ElderlyShareLimit = 150000; // a sibling's share at most
    static constexpr qint64 ContinuingEducation = 40000;
    static constexpr qint32 MaxChildren = 20;

    qint32 children = 0;
    qint32 infants = 0;
    Elderly elderly = Elderly::None;
    qint64 elderlyShare = 0; // fen, the agreed share when Shared
    Housing housing = Housing::None;
    bool continuingEducation = false;

    // Fen per month. Counts outside 0…MaxChildren and a share outside
    // 0…1,500 yuan are taken at the nearest limit.
    qint64 monthlyTotal() const;
    static qint64 housingAmount(Housing housing);

    bool operator==(const AdditionalDeductions &) const = default;
};
