/*
 * Builds the expression dialog from fixed string-list models. The catalogue view's row picks a
 * class model. The catalogue and class rows together pick a detail model by the key catalogue row
 * × 256 + class row. Selecting a detail entry shows its rich-text description. Double-clicking the
 * entry or triggering a tool-bar action inserts text, padded with spaces, at the editor's cursor.
 * All models are children of the dialog and live as long as it does.
 */
#include "formuladlg.h"

#include "catalogmodel.h"
#include "columnregistry.h"
#include "klistview.h"

#include <QBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QStringListModel>
#include <QTextEdit>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

struct OperatorAction
{
    QString icon;
    QString text;
    QString statusTip;
    void (FormulaDlg::*slot)();
};

// Each action is wired straight to a member slot of the dialog, so an entry needs a slot pointer
// taking no arguments; the tool bar is owned by the dialog.
QToolBar *makeToolBar(FormulaDlg *dlg, const QString &title, const QList<OperatorAction> &actions)
{
    auto *bar = new QToolBar(title, dlg);
    for (const OperatorAction &a : actions) {
        QAction *action = bar->addAction(QIcon(a.icon), a.text);
        action->setStatusTip(a.statusTip);
        QObject::connect(action, &QAction::triggered, dlg, a.slot);
    }
    return bar;
}

// Swaps the model of a view and drops the selection model that went with
// the old one, so that moving through the catalogue does not pile them up.
void showModel(QAbstractItemView *view, QAbstractItemModel *model)
{
    // With the same model nothing needs swapping, and deleting the selection model here would
    // remove one the view is still using.
    if (view->model() == model)
        return;
    QItemSelectionModel *old = view->selectionModel();
    view->setModel(model);
    delete old;
}

KListView *makeListView(QWidget *parent)
{
    auto *view = new KListView(parent);
    // Catalogue entries are fixed, so editing them in place is turned off.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return view;
}

} // namespace

FormulaDlg::FormulaDlg(const QStringList &sourceColumns, QWidget *parent)
    : QDialog(parent)
    , m_sourceColumns(sourceColumns)
{
    m_catalogModel = new CatalogModel(this);
    m_catalogView = makeListView(this);
    m_classView = makeListView(this);
    m_detailView = makeListView(this);
    m_catalogView->setModel(m_catalogModel);
    // The three views chain: a new catalogue row shows a class list and selects its first row,
    // which shows a detail list, whose current entry sets the description.
    connect(m_catalogView, &KListView::changedToCurrent, this, &FormulaDlg::catalogChanged);
    connect(m_classView, &KListView::changedToCurrent, this, &FormulaDlg::classChanged);
    connect(m_detailView, &KListView::changedToCurrent, this, &FormulaDlg::detailChanged);
    // Only a double-click inserts a detail entry; moving the selection just updates the
    // description.
    connect(m_detailView, &QAbstractItemView::doubleClicked, this, &FormulaDlg::insertDetail);

    m_editor = new QTextEdit(this);
    // Rich text is refused so pasted formatting never enters the formula text.
    m_editor->setAcceptRichText(false);
    // buildCatalog reads m_sourceColumns, so the member initialiser must run first; the tool bars
    // must exist before the layout below adds them.
    buildCatalog();
    buildDescriptions();
    buildToolBars();

    // The label must exist before the first selection at the end of the constructor, which writes
    // into it through detailChanged.
    m_description = new QLabel(this);
    m_description->setWordWrap(true);
    m_description->setFixedHeight(38);
    m_description->setTextFormat(Qt::RichText);

    m_ok = new QPushButton(u"确定(&O)"_s, this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(u"取消(&C)"_s, this);
    // The buttons answer pressed rather than clicked, so the dialog closes on the mouse press.
    connect(m_ok, &QPushButton::pressed, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::pressed, this, &QDialog::reject);

    auto *bars = new QHBoxLayout;
    bars->setSpacing(5);
    bars->setContentsMargins(10, 2, 10, 2);
    bars->addWidget(m_arithmeticBar);
    bars->addWidget(m_logicBar);
    bars->addWidget(m_bracketBar);
    bars->addStretch();

    auto *views = new QHBoxLayout;
    views->setSpacing(5);
    views->addWidget(m_catalogView);
    views->addWidget(m_classView);
    views->addWidget(m_detailView);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addSpacing(10);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bars);
    layout->addWidget(m_editor, 10);
    layout->addLayout(views);
    layout->addWidget(m_description);
    layout->addLayout(buttons);

    setWindowTitle(u"表达式构造器"_s);
    resize(500, 450);

    // Fills the class and detail views and the description in turn.
    m_catalogView->setCurrentIndex(m_catalogModel->index(0, 0));
}

void FormulaDlg::setPlainText(const QString &text)
{
    m_editor->setPlainText(text);
}

QString FormulaDlg::toPlainText() const
{
    return m_editor->toPlainText();
}

QStringListModel *FormulaDlg::addModel(const QStringList &entries)
{
    return new QStringListModel(entries, this);
}

void FormulaDlg::buildCatalog()
{
    // Class models are keyed by catalogue row; a catalogue row with no entry here leaves the class
    // view unchanged in catalogChanged.
    m_classModels.insert(0, addModel({u"来源数据列"_s, u"内置系统列"_s}));
    m_classModels.insert(1, addModel({u"<全部>"_s}));
    m_classModels.insert(2, addModel({u"算术"_s, u"比较"_s, u"逻辑"_s}));
    m_classModels.insert(3, addModel({u"<全部>"_s}));

    QStringList builtIn;
    // The range FieldCode..FieldAnnuity is inclusive, so each field between them becomes one
    // built-in column name in enum order.
    for (int field = FieldCode; field <= FieldAnnuity; ++field)
        builtIn << ColumnRegistry::fieldName(field);

    // Detail keys are catalogue row × 256 + class row: catalogue row 2 with class row 1 gives 2 ×
    // 256 + 1 = 513, the comparison operators. The source columns are copied now, so this list
    // stays as it was when the dialog was built.
    m_detailModels.insert(0, addModel(m_sourceColumns));
    m_detailModels.insert(1, addModel(builtIn));
    m_detailModels.insert(256, addModel({u"False"_s, u"Null"_s, u"Pi"_s, u"True"_s}));
    m_detailModels.insert(512, addModel({u"+"_s, u"-"_s, u"*"_s, u"/"_s}));
    m_detailModels.insert(513, addModel({u"<"_s, u"<="_s, u"<>"_s, u"=="_s, u">"_s, u">="_s}));
    m_detailModels.insert(514, addModel({u"&&"_s, u"||"_s}));
    // The natural logarithm "log(" works in a formula but is not offered here.
    m_detailModels.insert(768, addModel({u"sin(数字)"_s, u"cos(数字)"_s, u"tan(数字)"_s, u"sinh(数字)"_s,
                                         u"cosh(数字)"_s, u"tanh(数字)"_s, u"asin(数字)"_s, u"acos(数字)"_s,
                                         u"atan(数字)"_s, u"exp(数字)"_s, u"log10(数字)"_s, u"sqrt(数字)"_s,
                                         u"ceil(数字)"_s, u"floor(数字)"_s, u"abs(数字)"_s}));
}

void FormulaDlg::buildDescriptions()
{
    // Descriptions are looked up by the exact text of a detail entry, so each key here must match
    // a string in buildCatalog; entries without one, such as column names, get an empty
    // description.
    const QString head = u"<font size='3' color='#0033ff'><b>"_s;
    const QString headEnd = u"</b></font>"_s;
    auto constant = [&](const QString &entry, const QString &word) {
        m_descriptions.insert(entry, head + word + headEnd);
    };
    auto described = [&](const QString &entry, const QString &title, const QString &text) {
        m_descriptions.insert(entry, head + title + headEnd + u"<br><font size='3'>"_s + text + u"</font>"_s);
    };

    constant(u"False"_s, u"假"_s);
    constant(u"Null"_s, u"虚无"_s);
    constant(u"Pi"_s, u"圆周率 3.1415926"_s);
    constant(u"True"_s, u"真"_s);

    described(u"+"_s, u"[数字1] + [数字2]"_s, u"两个数字相加求和。"_s);
    described(u"-"_s, u"[数字1] - [数字2]"_s, u"两个数字相减求差。"_s);
    described(u"*"_s, u"[数字1] * [数字2]"_s, u"两个数字相乘求积。"_s);
    described(u"/"_s, u"[数字1] / [数字2]"_s, u"两个数字相除求商。"_s);
    described(u"<"_s, u"[数字1] &lt; [数字2]"_s, u"判断数字1是否小于数字2。"_s);
    described(u"<="_s, u"[数字1] &lt;= [数字2]"_s, u"判断数字1是否小于等于数字2。"_s);
    described(u"<>"_s, u"[数字1] &lt;&gt; [数字2]"_s, u"判断数字1是否不等于数字2。"_s);
    described(u"=="_s, u"[数字1] == [数字2]"_s, u"判断数字1是否等于数字2。"_s);
    described(u">"_s, u"[数字1] &gt; [数字2]"_s, u"判断数字1是否大于数字2。"_s);
    described(u">="_s, u"[数字1] &gt;= [数字2]"_s, u"判断数字1是否大于等于数字2。"_s);
    described(u"&&"_s, u"[条件1] && [条件2]"_s, u"判断条件1和条件2是否都为真。"_s);
    described(u"||"_s, u"[条件1] || [条件2]"_s, u"判断条件1或条件2其中之一是否为真。"_s);

    // The function entries double as keys and titles, so the description heading repeats the entry
    // text itself.
    const std::pair<const char16_t *, const char16_t *> functions[] = {
        {u"sin(数字)", u"计算数字正弦值。"},
        {u"cos(数字)", u"计算数字余弦值。"},
        {u"tan(数字)", u"计算数字正切值。"},
        {u"sinh(数字)", u"计算数字双曲正弦值。"},
        {u"cosh(数字)", u"计算数字双曲余弦值。"},
        {u"tanh(数字)", u"计算数字双曲正切值。"},
        {u"asin(数字)", u"计算数字反正弦值。"},
        {u"acos(数字)", u"计算数字反余弦值。"},
        {u"atan(数字)", u"计算数字反正切值。"},
        {u"exp(数字)", u"计算以e为底的指定数字的次方的值。"},
        {u"log10(数字)", u"计算以10为底的指定数字的对数值。"},
        {u"sqrt(数字)", u"计算指定数字的平方根。"},
        {u"ceil(数字)", u"计算大于或者等于指定数字的最小整数。"},
        {u"floor(数字)", u"计算小于或者等于指定数字的最大整数。"},
        {u"abs(数字)", u"计算指定数字的绝对值。"},
    };
    for (const auto &[entry, text] : functions)
        described(QString::fromUtf16(entry), QString::fromUtf16(entry), QString::fromUtf16(text));
}

void FormulaDlg::buildToolBars()
{
    m_arithmeticBar = makeToolBar(this, u"算术运算符"_s, {
        {u":/sysButton/plus"_s, u"加号"_s, u"插入加号"_s, &FormulaDlg::insertPlus},
        {u":/sysButton/subtract"_s, u"减号"_s, u"插入减号"_s, &FormulaDlg::insertSubtract},
        {u":/sysButton/star"_s, u"乘号"_s, u"插入乘号"_s, &FormulaDlg::insertStar},
        {u":/sysButton/divide"_s, u"除号"_s, u"插入除号"_s, &FormulaDlg::insertDivide},
    });
    m_logicBar = makeToolBar(this, u"逻辑运算符"_s, {
        {u":/sysButton/equal"_s, u"等于号"_s, u"插入等于号"_s, &FormulaDlg::insertEqual},
        {u":/sysButton/great"_s, u"大于号"_s, u"插入大于号"_s, &FormulaDlg::insertGreat},
        {u":/sysButton/little"_s, u"小于号"_s, u"插入小于号"_s, &FormulaDlg::insertLittle},
        {u":/sysButton/unequal"_s, u"不等号"_s, u"插入不等号"_s, &FormulaDlg::insertUnequa},
    });
    m_bracketBar = makeToolBar(this, u"括号"_s, {
        {u":/sysButton/lblacket"_s, u"左括号"_s, u"插入左括号"_s, &FormulaDlg::insertLBlacket},
        {u":/sysButton/rblacket"_s, u"右括号"_s, u"插入右括号"_s, &FormulaDlg::insertRBlacket},
    });
}

void FormulaDlg::catalogChanged(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // value() gives null for a row with no class model, and then the views are left as they are.
    QStringListModel *classes = m_classModels.value(index.row());
    if (!classes)
        return;
    showModel(m_classView, classes);
    // Starts the new class list at its first row, so the detail view follows it.
    m_classView->setCurrentIndex(classes->index(0, 0));
}

void FormulaDlg::classChanged(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const int catalogRow = m_catalogView->currentIndex().row();
    // Catalogue row 3 with class row 0 gives key 768, the function list; the modulo keeps the
    // class row within the low byte, and quint16 matches the map's key type.
    const auto key = quint16(catalogRow * 256 + index.row() % 256);
    QStringListModel *details = m_detailModels.value(key);
    if (!details)
        return;
    showModel(m_detailView, details);
    // An empty list (no source columns) selects nothing: leave no description
    // of an entry that is no longer shown.
    if (details->rowCount() == 0)
        m_description->clear();
    // On an empty list index(0, 0) is invalid, so nothing becomes current and the cleared
    // description stays.
    m_detailView->setCurrentIndex(details->index(0, 0));
}

void FormulaDlg::detailChanged(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // Entries without a description yield an empty string, which clears the label.
    m_description->setText(m_descriptions.value(index.data().toString()));
}

void FormulaDlg::insertDetail(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    QString text = index.data().toString();
    // Only built-in column names, under the first catalogue row's second class, are wrapped as
    // [name]; source column letters and all other entries go in as shown.
    if (m_catalogView->currentIndex().row() == DataSourceRow
        && m_classView->currentIndex().row() == BuiltInColumnClass)
        text = u'[' + text + u']';
    insertText(text);
}

void FormulaDlg::insertText(const QString &text)
{
    // Spaces on both sides keep an inserted token apart from the text around the cursor; inserting
    // "+" right after "a" gives "a + ".
    m_editor->insertPlainText(u' ' + text + u' ');
}

void FormulaDlg::insertPlus() { insertText(u"+"_s); }
void FormulaDlg::insertSubtract() { insertText(u"-"_s); }
void FormulaDlg::insertStar() { insertText(u"*"_s); }
void FormulaDlg::insertDivide() { insertText(u"/"_s); }
void FormulaDlg::insertEqual() { insertText(u"=="_s); }
void FormulaDlg::insertGreat() { insertText(u">"_s); }
void FormulaDlg::insertLittle() { insertText(u"<"_s); }
void FormulaDlg::insertUnequa() { insertText(u"<>"_s); }
void FormulaDlg::insertLBlacket() { insertText(u"("_s); }
void FormulaDlg::insertRBlacket() { insertText(u")"_s); }
