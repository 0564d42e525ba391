/*
 * Extends a table widget with frozen leading columns or rows, column drags in its own format, and
 * the adding of rule columns. Freezing creates a QTableView overlay that shares this table's
 * model, selection model and delegate and is stacked above the viewport. The overlay shows only
 * the frozen part and is kept aligned by three things: the header-resize slots, the geometry
 * overrides, and scroll bars coupled both ways along the frozen edge. Whenever both counts are
 * set, frozen columns win over frozen rows. A drag carries a column's source letters and its
 * title-row text; a drop writes them into the target column's formula box and header, first adding
 * a column when the drop lands on the last one.
 */
#include "ktablewidget.h"

#include "columnformula.h"
#include "formulabox.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <QHeaderView>
#include <QMimeData>
#include <QScrollBar>
#include <QTableView>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The number of label and base columns in a rules table: the columns after
// them are extra columns whose header takes a dropped column's title.
constexpr int RulesFixedColumns = 7;

} // namespace

KTableWidget::KTableWidget(QWidget *parent)
    : QTableWidget(parent)
{
}

KTableWidget::KTableWidget(int rows, int columns, QWidget *parent)
    : QTableWidget(rows, columns, parent)
{
}

KTableWidget::~KTableWidget()
{
    // Gone before the table's own parts: the overlay's event filter is this table.
    if (m_overlay)
        removeOverlay();
}

// Writes the letters, then the title; dropMimeData reads them back in the same order and refuses
// the drop if the stream reports an error.
QByteArray KTableWidget::columnPayload(const QString &letters, const QString &title)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << letters << title;
    return bytes;
}

void KTableWidget::setFrozenColumns(int n)
{
    setFreezing(&m_frozenColumns, n);
}

void KTableWidget::setFrozenRows(int n)
{
    setFreezing(&m_frozenRows, n);
}

// Both freeze setters share this. A positive n makes sure the overlay exists and rebuilds it only
// when the count really changes. Zero or less clears that count, and the overlay is removed only
// when neither count is left. Example: with 2 columns and 1 row frozen, setFrozenColumns(0) keeps
// the overlay and redraws it as frozen rows.
void KTableWidget::setFreezing(int *count, int n)
{
    if (n > 0) {
        if (!m_overlay)
            createOverlay();
        if (*count != n) {
            *count = n;
            refreshOverlay();
        }
    } else if (*count > 0) {
        *count = 0;
        if (m_frozenColumns == 0 && m_frozenRows == 0)
            removeOverlay();
        else
            refreshOverlay();
    }
}

void KTableWidget::createOverlay()
{
    m_overlay = new QTableView(this);
    // The overlay never scrolls by itself: not to a selected cell, not by
    // the wheel (which goes to the table).
    m_overlay->setAutoScroll(false);
    m_overlay->viewport()->installEventFilter(this);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &KTableWidget::updateSectionWidth);
    connect(verticalHeader(), &QHeaderView::sectionResized, this, &KTableWidget::updateSectionHeight);

    // The scroll bars along the frozen edge are coupled both ways (frozen
    // rows follow sideways scrolling, frozen columns up and down); the
    // overlay's other bar stays at 0, so the frozen cells stay in view.
    const std::pair<QScrollBar *, QScrollBar *> bars[] = {
        {horizontalScrollBar(), m_overlay->horizontalScrollBar()},
        {verticalScrollBar(), m_overlay->verticalScrollBar()}};
    // Index 0 pairs the horizontal bars and index 1 the vertical ones. coupled() is asked at every
    // change, so switching between frozen columns and frozen rows needs no new connections. With
    // frozen columns only the vertical pair is coupled; with frozen rows only the horizontal pair.
    for (int i = 0; i < 2; ++i) {
        const bool vertical = i == 1;
        auto coupled = [this, vertical] { return vertical == (m_frozenColumns > 0); };
        QScrollBar *mine = bars[i].first;
        QScrollBar *theirs = bars[i].second;
        connect(mine, &QAbstractSlider::valueChanged, m_overlay, [theirs, coupled](int v) {
            if (coupled())
                theirs->setValue(v);
        });
        // A change on an uncoupled overlay bar is pushed back to 0, which keeps the frozen cells
        // at the overlay's origin.
        connect(theirs, &QAbstractSlider::valueChanged, this, [mine, theirs, coupled](int v) {
            if (coupled())
                mine->setValue(v);
            else if (v != 0)
                theirs->setValue(0);
        });
    }
}

// Wheel events on the overlay are resent to the table's viewport and then swallowed, so the table
// scrolls and the coupled bars carry the overlay along with it.
bool KTableWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (m_overlay && watched == m_overlay->viewport() && event->type() == QEvent::Wheel) {
        QCoreApplication::sendEvent(viewport(), event);
        return true;
    }
    return QTableWidget::eventFilter(watched, event);
}

void KTableWidget::removeOverlay()
{
    // The recorded spans go with the overlay, so a later freeze starts with none.
    m_frozenSpans.clear();
    disconnect(horizontalHeader(), &QHeaderView::sectionResized, this, &KTableWidget::updateSectionWidth);
    disconnect(verticalHeader(), &QHeaderView::sectionResized, this, &KTableWidget::updateSectionHeight);
    // Forgotten before it is deleted: its destruction sends events through
    // the filter, which must not look at a half-destroyed view.
    QTableView *overlay = std::exchange(m_overlay, nullptr);
    overlay->viewport()->removeEventFilter(this);
    delete overlay;
}

// Copies the table's model, selection model, delegate and look into the overlay, so the two views
// share selection and editing. setFreezing calls this, and setRows calls it when rows are frozen.
void KTableWidget::refreshOverlay()
{
    if (!m_overlay)
        return;
    m_overlay->setModel(model());
    m_overlay->setFocusPolicy(Qt::NoFocus);
    m_overlay->setSelectionModel(selectionModel());
    m_overlay->setSelectionMode(selectionMode());
    m_overlay->setSelectionBehavior(selectionBehavior());
    m_overlay->setEditTriggers(editTriggers());
    m_overlay->setAlternatingRowColors(alternatingRowColors());
    m_overlay->setShowGrid(showGrid());
    m_overlay->setFont(font());
    m_overlay->setStyleSheet(styleSheet());
    m_overlay->setItemDelegate(itemDelegate());
    // Keeps the viewport below the overlay, so the overlay paints over the frozen cells.
    viewport()->stackUnder(m_overlay);

    if (m_frozenColumns > 0) {
        m_overlay->verticalHeader()->hide();
        m_overlay->horizontalHeader()->show();
        m_overlay->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_overlay->horizontalHeader()->setMinimumHeight(horizontalHeader()->minimumHeight());
        // This replaces the style sheet set just above, adding a borderless frame for the column
        // case.
        m_overlay->setStyleSheet(styleSheet() + u"QTableView { border: none;}"_s);
        // Every column past the frozen count is hidden in the overlay, so only the frozen columns
        // and their header show.
        for (int c = 0; c < columnCount(); ++c)
            m_overlay->setColumnHidden(c, c >= m_frozenColumns);
        for (int c = 0; c < m_frozenColumns; ++c)
            m_overlay->setColumnWidth(c, columnWidth(c));
        // Section changes cost a pass over the header each: touch only
        // what differs, so that long tables stay fast.
        for (int r = 0; r < rowCount(); ++r) {
            // Every row must show in a column overlay, with its height matched to the table's.
            if (m_overlay->isRowHidden(r))
                m_overlay->setRowHidden(r, false);
            if (m_overlay->rowHeight(r) != rowHeight(r))
                m_overlay->setRowHeight(r, rowHeight(r));
        }
    } else {
        m_overlay->horizontalHeader()->hide();
        // The overlay shows a row header only when the table does, fixed to the same width so that
        // the columns line up.
        m_overlay->verticalHeader()->setVisible(!verticalHeader()->isHidden());
        m_overlay->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_overlay->verticalHeader()->setFixedWidth(verticalHeader()->width());
        m_overlay->setStyleSheet(styleSheet() + u"QTableView {border: none;background-color:rgb(232,232,232);}"_s);
        // The rows below the frozen ones are not hidden one by one (that
        // costs a pass over the header per row on a long payroll): the
        // overlay is only as high as the frozen rows and never scrolls.
        for (int c = 0; c < columnCount(); ++c) {
            m_overlay->setColumnHidden(c, false);
            m_overlay->setColumnWidth(c, columnWidth(c));
        }
        for (int r = 0; r < m_frozenRows && r < rowCount(); ++r)
            m_overlay->setRowHeight(r, rowHeight(r));
    }
    // clearSpans drops every overlay span, so the recorded frozen spans are laid down again.
    m_overlay->clearSpans();
    for (const QRect &span : std::as_const(m_frozenSpans))
        m_overlay->setSpan(span.y(), span.x(), span.height(), span.width());
    // With no scroll bars of its own, the overlay moves only through the coupled bars of the
    // table.
    m_overlay->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_overlay->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_overlay->show();
    placeOverlay();
    // Both views scroll by pixels, so one scroll bar value means the same offset in each.
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    m_overlay->setHorizontalScrollMode(ScrollPerPixel);
    m_overlay->setVerticalScrollMode(ScrollPerPixel);
    // The connections react only to later changes, so the coupled bar is brought into step here at
    // once.
    if (m_frozenColumns > 0)
        m_overlay->verticalScrollBar()->setValue(verticalScrollBar()->value());
    else
        m_overlay->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
}

// Sizes the overlay to cover only the frozen part. For frozen columns it starts at the row
// header's right edge, is as wide as the frozen columns, and is as high as the viewport plus the
// column header. Example: a 40-pixel row header, a frame of 1 and frozen columns of 80 and 60 give
// x 41 and width 140. For frozen rows it starts below the column header and is as high as those
// rows.
void KTableWidget::placeOverlay()
{
    if (!m_overlay)
        return;
    const int frame = frameWidth();
    if (m_frozenColumns > 0) {
        int width = 0;
        for (int c = 0; c < m_frozenColumns && c < columnCount(); ++c)
            width += columnWidth(c);
        const int x = (verticalHeader()->isHidden() ? 0 : verticalHeader()->width()) + frame;
        m_overlay->setGeometry(x, frame, width, viewport()->height() + horizontalHeader()->height());
    } else if (m_frozenRows > 0) {
        // The row header widens as row numbers gain digits, so its width is matched again on each
        // placement.
        if (m_overlay->verticalHeader()->width() != verticalHeader()->width())
            m_overlay->verticalHeader()->setFixedWidth(verticalHeader()->width());
        int height = 0;
        for (int r = 0; r < m_frozenRows && r < rowCount(); ++r)
            height += rowHeight(r);
        const int y = (horizontalHeader()->isHidden() ? 0 : horizontalHeader()->height()) + frame;
        const int headerWidth = verticalHeader()->isHidden() ? 0 : verticalHeader()->width();
        m_overlay->setGeometry(frame, y, viewport()->width() + headerWidth, height);
    }
}

void KTableWidget::setRows(int n)
{
    setRowCount(n);
    if (m_frozenRows > 0)
        refreshOverlay();
}

void KTableWidget::setCellSpan(int row, int column, int rowSpanCount, int columnSpanCount)
{
    setSpan(row, column, rowSpanCount, columnSpanCount);
    // Whether a span is frozen is judged by its top-left cell against the mode in use: column mode
    // when columns are frozen, else row mode.
    const bool inFrozen = (m_frozenColumns > 0 && column < m_frozenColumns)
                          || (m_frozenColumns == 0 && m_frozenRows > 0 && row < m_frozenRows);
    if (!m_overlay || !inFrozen)
        return;
    const QRect span(column, row, columnSpanCount, rowSpanCount);
    // Older records that overlap the new span are removed, so refreshOverlay repeats only the
    // latest span for any area.
    m_frozenSpans.removeIf([&](const QRect &old) { return old.intersects(span); });
    m_frozenSpans.append(span);
    m_overlay->setSpan(row, column, rowSpanCount, columnSpanCount);
}

void KTableWidget::setOfferList(const QStringList &list)
{
    m_offerList = list;
    // Each formula box in row 0 gets the list, except the one in the last column, which the loop
    // stops before. addEntryCol later hands the stored list to every box it creates.
    for (int c = 0; c + 1 < columnCount(); ++c) {
        if (auto *box = qobject_cast<FormulaBox *>(cellWidget(0, c)))
            box->setOfferList(list);
    }
}

void KTableWidget::resizeEvent(QResizeEvent *event)
{
    QTableWidget::resizeEvent(event);
    placeOverlay();
}

void KTableWidget::updateGeometries()
{
    // The row header widens as the row numbers grow: the overlay follows.
    QTableWidget::updateGeometries();
    placeOverlay();
}

void KTableWidget::updateSectionWidth(int logicalIndex, int, int newSize)
{
    if (!m_overlay)
        return;
    // With frozen columns only their widths are copied. With frozen rows the overlay shows every
    // column, so every width is copied.
    if (m_frozenColumns == 0 || logicalIndex < m_frozenColumns) {
        m_overlay->setColumnWidth(logicalIndex, newSize);
        placeOverlay();
    }
}

void KTableWidget::updateSectionHeight(int logicalIndex, int, int newSize)
{
    if (!m_overlay)
        return;
    // With frozen rows only their heights are copied. With frozen columns the overlay shows every
    // row, so every height is copied.
    if (m_frozenRows == 0 || logicalIndex < m_frozenRows) {
        m_overlay->setRowHeight(logicalIndex, newSize);
        placeOverlay();
    }
}

void KTableWidget::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // Frozen cells are always in view, so scrolling to them is skipped and the scroll position is
    // kept.
    if (index.column() < m_frozenColumns)
        return;
    if (m_frozenRows > 0 && index.row() < m_frozenRows)
        return;
    QTableWidget::scrollTo(index, hint);
}

QModelIndex KTableWidget::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableWidget::moveCursor(action, modifiers);
    // After a left move onto a cell partly under the frozen columns, the table scrolls left by the
    // overlap. Example: the frozen width is 150 and the cell's left edge is at 90, so the scroll
    // value drops by 60.
    if (m_frozenColumns > 0 && action == MoveLeft && current.column() >= m_frozenColumns) {
        int frozenWidth = 0;
        for (int c = 0; c < m_frozenColumns; ++c)
            frozenWidth += columnWidth(c);
        const int left = visualRect(current).topLeft().x();
        if (left < frozenWidth)
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + left - frozenWidth);
    }
    return current;
}

QStringList KTableWidget::mimeTypes() const
{
    return {MimeType};
}

QMimeData *KTableWidget::mimeData(const QList<QTableWidgetItem *> &items) const
{
    auto *data = new QMimeData;
    if (items.isEmpty())
        return data;
    // Only the first item's column is used, because a drag carries one whole column. m_titleRow
    // counts from 1, so the default of -1 gives an empty title.
    const int c = column(items.first());
    QString title;
    if (m_titleRow >= 1 && m_titleRow <= rowCount()) {
        if (const QTableWidgetItem *cell = item(m_titleRow - 1, c))
            title = cell->text();
    }
    data->setData(MimeType, columnPayload(sourceColumnLetters(c), title));
    return data;
}

bool KTableWidget::dropMimeData(int row, int column, const QMimeData *data, Qt::DropAction)
{
    if (!data || !data->hasFormat(MimeType))
        return false;
    bool added = false;
    // A drop on the last column first inserts a new column before it (as addEntryCol does) and
    // then targets that new column.
    if (column == columnCount() - 1) {
        addEntryCol(false);
        column = columnCount() - 2;
        added = true;
    }
    QDataStream in(data->data(MimeType));
    QString letters;
    QString title;
    in >> letters >> title;
    if (in.status() != QDataStream::Ok)
        return false;
    if (auto *box = qobject_cast<FormulaBox *>(cellWidget(row, column)))
        box->setFormula(letters);
    // Only extra columns after RulesFixedColumns take the dragged title; the fixed label and base
    // columns keep their headers.
    if (column >= RulesFixedColumns && !title.isEmpty()) {
        if (QTableWidgetItem *header = horizontalHeaderItem(column))
            header->setText(title);
    }
    // A newly added column with no title asks for its header to be edited.
    if (added && title.isEmpty())
        Q_EMIT requestEdit(column);
    return true;
}

void KTableWidget::addEntryCol(bool headerEditFlag)
{
    // Inserts before the last column, or at 0 in an empty table. Row 0 of the new column gets an
    // editable, droppable cell holding a FormulaBox with the current offer list.
    const int at = std::max(columnCount() - 1, 0);
    insertColumn(at);
    setHorizontalHeaderItem(at, new QTableWidgetItem(u"未命名"_s));
    QTableWidgetItem *cell = item(0, at);
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(0, at, cell);
    }
    cell->setFlags(Qt::ItemIsEditable | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled);
    auto *box = new FormulaBox(QString(), this);
    box->setOfferList(m_offerList);
    setCellWidget(0, at, box);
    if (headerEditFlag)
        Q_EMIT requestEdit(at);
}

void KTableWidget::removeEntryCol(int logicalIndex)
{
    removeColumn(logicalIndex);
}
