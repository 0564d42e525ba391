#pragma once
// The kind of a payroll table cell, carried as its item type: set when a
// workbook cell is read and when a column formula is calculated.

enum CellType : int {
    NumberCell = 1001,
    TextCell = 1002,
    DateTimeCell = 1003,
    DateCell = 1004,
    TimeCell = 1005,
};
