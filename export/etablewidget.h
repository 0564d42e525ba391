#pragma once
// The column lists of the export's column page: a table of (group, title)
// rows that hands rows to another list by drag and drop in its own format
// "application/kelm.etable". A taken row stays in its source list, hidden.
//
// The payload names the dragging list by a 64-bit identity and the source
// rows; the drop looks the identity up among the lists alive in this
// process, so a payload from elsewhere or from a list gone since is refused.

#include <QTableWidget>

#include <vector>

struct ColumnDef;

class ETableWidget : public QTableWidget
{
    Q_OBJECT

public:
    static inline const QString MimeType = QStringLiteral("application/kelm.etable");
    // Cell 0 of a row carries its column's identity in this role.
    static constexpr int ColumnRole = Qt::UserRole + 1;

    explicit ETableWidget(QWidget *parent = nullptr);
    ~ETableWidget() override;

    // Appends a row for the column.
    void addColumnRow(const ColumnDef *column);
    // The column of a row, found among `known`; null for none.
    const ColumnDef *columnAt(int row, const std::vector<const ColumnDef *> &known) const;
    // Appends copies of cells 0 and 1 of each of the source's rows, in the
    // given order, and hides them there. Rows out of range or hidden already
    // are skipped, so a column is never taken twice.
    void takeRows(ETableWidget *source, const std::vector<int> &rows);

    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QTableWidgetItem *> &items) const override;

protected:
    bool dropMimeData(int row, int column, const QMimeData *data, Qt::DropAction action) override;
    // Rows are copied, never moved: the view must not delete the dragged rows.
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }

private:
    static ETableWidget *find(quint64 identity);
};
