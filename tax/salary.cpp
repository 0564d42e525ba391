/*
 * Implements Salary's deep copy and the setters that derive its taxed items from the entered
 * figures. Items are optional and heap-held: a setter drops an item when its figure is zero, and
 * otherwise creates the item if needed and sets its amount, with negative amounts becoming 0. Copy
 * assignment builds a full copy first and then moves it in, so a throw while cloning leaves the
 * target unchanged.
 */
#include "salary.h"

namespace {

std::unique_ptr<TaxItem> cloneItem(const std::unique_ptr<TaxItem> &item)
{
    // The whole TaxItem is copied, so the copy keeps its results and bracket pointer until they
    // are computed again.
    return item ? std::make_unique<TaxItem>(*item) : nullptr;
}

// Sets an optional item as the bonus and annuity setters both do.
void setOptionalItem(std::unique_ptr<TaxItem> &item, qint64 value)
{
    if (value == 0) {
        item.reset();
        return;
    }
    if (!item)
        item = std::make_unique<TaxItem>();
    item->amount = value < 0 ? 0 : value;
}

} // namespace

Salary::Salary(const Salary &other)
    : monthly(cloneItem(other.monthly)),
      grossWage(other.grossWage),
      insurance(other.insurance),
      bonus(cloneItem(other.bonus)),
      annuity(cloneItem(other.annuity)),
      months(other.months),
      cumulative(other.cumulative),
      grossWageTotal(other.grossWageTotal),
      monthlyTaxTotal(other.monthlyTaxTotal),
      monthlyNetTotal(other.monthlyNetTotal),
      payableTotal(other.payableTotal),
      taxableTotal(other.taxableTotal),
      taxTotal(other.taxTotal),
      netTotal(other.netTotal),
      memo(other.memo)
{
}

Salary &Salary::operator=(const Salary &other)
{
    if (this != &other) {
        Salary copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void Salary::setMonthly(qint64 gross, qint64 insuranceFen, qint32 monthCount)
{
    grossWage = gross;
    insurance = insuranceFen;
    // The entered figures are stored even when the item is dropped, so the totals still see them.
    months = monthCount;
    if (gross == 0 && insuranceFen == 0) {
        monthly.reset();
        return;
    }
    if (!monthly)
        monthly = std::make_unique<TaxItem>();
    // For example, a gross wage of 800000 and insurance of 100000 give an amount of 700000 fen;
    // insurance above the gross gives 0.
    const qint64 taxable = gross - insuranceFen;
    monthly->amount = taxable < 0 ? 0 : taxable;
}

void Salary::setBonus(qint64 value)
{
    setOptionalItem(bonus, value);
}

void Salary::setAnnuity(qint64 value)
{
    setOptionalItem(annuity, value);
}
