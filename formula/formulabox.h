#pragma once
// The rule of one target column on the import's mapping page: an editable
// drop-down offering the source columns, and a "…" button that opens the
// formula dialog on the current text.

#include <QStringList>
#include <QWidget>

#include <functional>

class FormulaDlg;
class QComboBox;
class QLabel;
class QToolButton;

class FormulaBox : public QWidget
{
    Q_OBJECT

public:
    // A non-empty label is shown in red before the drop-down ("*" marks a
    // column that must not stay empty).
    explicit FormulaBox(const QString &label = {}, QWidget *parent = nullptr);

    // The entries offered: an empty first entry, then the source column
    // letters. The dialog's source column list is the same without the blank.
    void setOfferList(const QStringList &entries);
    QStringList sourceColumns() const { return m_sourceColumns; }

    QString formula() const;
    void setFormula(const QString &text);

    QComboBox *comboBox() const { return m_combo; }
    QToolButton *button() const { return m_button; }
    QLabel *label() const { return m_label; }

    // How edit() runs its dialog; tests answer it without blocking. Returns
    // QDialog::Accepted or QDialog::Rejected.
    using DialogRunner = std::function<int(FormulaDlg &)>;
    static void setDialogRunner(DialogRunner runner);

public Q_SLOTS:
    void edit();

private:
    QLabel *m_label = nullptr;
    QComboBox *m_combo = nullptr;
    QToolButton *m_button = nullptr;
    QStringList m_sourceColumns;
};
