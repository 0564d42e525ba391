#pragma once
// The table widget behind every payroll grid. Beyond QTableWidget it keeps
// leading rows or columns in view (drawn by an overlay view that shares the
// model), drags whole source columns in its own format, and adds or removes
// the rule columns of the import's mapping table.

#include <QList>
#include <QRect>
#include <QStringList>
#include <QTableWidget>

class QTableView;

class KTableWidget : public QTableWidget
{
    Q_OBJECT

public:
    static inline const QString MimeType = QStringLiteral("application/kelm.ptable");

    explicit KTableWidget(QWidget *parent = nullptr);
    KTableWidget(int rows, int columns, QWidget *parent = nullptr);
    ~KTableWidget() override;

    void setFrozenColumns(int n);
    void setFrozenRows(int n);
    int frozenColumns() const { return m_frozenColumns; }
    int frozenRows() const { return m_frozenRows; }
    QTableView *overlay() const { return m_overlay; }

    // Every owner changes the row count through this, so that frozen rows stay in step.
    void setRows(int n);
    void setCellSpan(int row, int column, int rowSpan, int columnSpan);
    void setOfferList(const QStringList &list);
    QStringList offerList() const { return m_offerList; }
    void setTitleRow(int row) { m_titleRow = row; }
    int titleRow() const { return m_titleRow; }

    // The drag payload for a column: its letters and title.
    static QByteArray columnPayload(const QString &letters, const QString &title);

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

Q_SIGNALS:
    void requestEdit(int column);

public Q_SLOTS:
    void addEntryCol(bool headerEditFlag);
    void addEntryCol() { addEntryCol(true); }
    void removeEntryCol(int logicalIndex);
    void updateSectionWidth(int logicalIndex, int oldSize, int newSize);
    void updateSectionHeight(int logicalIndex, int oldSize, int newSize);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QTableWidgetItem *> &items) const override;
    bool dropMimeData(int row, int column, const QMimeData *data, Qt::DropAction action) override;

private:
    void setFreezing(int *count, int n);
    void createOverlay();
    void removeOverlay();
    void refreshOverlay();
    void placeOverlay();

    QList<QRect> m_frozenSpans; // spans the overlay repeats: (column, row, columns, rows)
    int m_titleRow = -1;
    QStringList m_offerList;
    QTableView *m_overlay = nullptr;
    int m_frozenColumns = 0;
    int m_frozenRows = 0;
};
