#pragma once
// What the application says about the rules it computes by, wherever it says
// it (the about dialog, the single page's notes): the months the wage and
// bonus rules belong to, and the ruling behind the annuity rule and what
// replaced it, so that nobody applies them to a later payroll unawares.

#include <QString>

QString appliedRulesNote();
