#pragma once
// The mouse wheel over a box the user is not typing in scrolls on past it
// instead of changing it (an amount, the month, the rule set): such a box
// takes wheel steps only while it has the keyboard focus, and the wheel
// never gives it the focus.

class QWidget;

void takeWheelOnlyWithFocus(QWidget *box);
