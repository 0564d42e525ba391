/*
 * Hosts one editable formula field with a button that opens FormulaDlg on the field's text. When
 * the dialog is accepted, the edited text is written back into the field. The dialog is run
 * through one runner shared by every box, and setDialogRunner replaces that runner.
 */
#include "formulabox.h"

#include "formuladlg.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

FormulaBox::DialogRunner &dialogRunner()
{
    // A function-local static, so one runner serves every FormulaBox; the default blocks in exec()
    // until the dialog closes.
    static FormulaBox::DialogRunner runner = [](FormulaDlg &dlg) { return dlg.exec(); };
    return runner;
}

} // namespace

FormulaBox::FormulaBox(const QString &label, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!label.isEmpty()) {
        m_label = new QLabel(u"<font color=red>"_s + label + u"</font>"_s, this);
        layout->addWidget(m_label, 0);
    }
    m_combo = new QComboBox(this);
    m_combo->setEditable(true);
    layout->addWidget(m_combo, 10, Qt::AlignVCenter);
    m_button = new QToolButton(this);
    m_button->setText(u"…"_s);
    layout->addWidget(m_button, 0, Qt::AlignVCenter);
    connect(m_button, &QToolButton::clicked, this, &FormulaBox::edit);
}

void FormulaBox::setOfferList(const QStringList &entries)
{
    m_combo->clear();
    m_combo->addItems(entries);
    m_sourceColumns = entries;
    // Only an empty first entry is dropped, so the dialog gets the column letters without the
    // blank offer.
    if (!m_sourceColumns.isEmpty() && m_sourceColumns.first().isEmpty())
        m_sourceColumns.removeFirst();
}

QString FormulaBox::formula() const
{
    return m_combo->currentText();
}

void FormulaBox::setFormula(const QString &text)
{
    m_combo->setEditText(text);
}

void FormulaBox::setDialogRunner(DialogRunner runner)
{
    // An empty function restores the blocking exec() runner instead of leaving edit() with nothing
    // to call.
    dialogRunner() = runner ? std::move(runner) : [](FormulaDlg &dlg) { return dlg.exec(); };
}

void FormulaBox::edit()
{
    // A new dialog each time, so its catalogue starts at the first entries.
    FormulaDlg dlg(m_sourceColumns, this);
    dlg.setPlainText(formula());
    if (dialogRunner()(dlg) == QDialog::Accepted)
        m_combo->setEditText(dlg.toPlainText());
}
