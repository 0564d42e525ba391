#pragma once
// What the application says about the rules it computes by, wherever it says
// it (the about dialog, the single page's notes): the months each rule set
// belongs to, and for the 2011 rules the ruling behind the annuity rule and
// what replaced it, so that nobody applies them to another payroll unawares.

#include <QString>

// The 2011 rules: their months, exemptions and brackets, and the annuity ruling.
QString wages2011RulesNote();
// Every rule set the application offers, then the 2011 note.
QString appliedRulesNote();
