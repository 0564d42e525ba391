#pragma once
// The expression builder behind every formula box's "…" button: a catalogue
// of what a formula may contain (source columns, built-in columns, constants,
// operators, functions) in three linked lists, a description of the selected
// entry, and tool bars of operators. It only edits text: the formula is
// checked when the import calculates it.

#include <QDialog>
#include <QMap>
#include <QHash>
#include <QStringList>

class CatalogModel;
class KListView;
class QLabel;
class QPushButton;
class QStringListModel;
class QTextEdit;
class QToolBar;

class FormulaDlg : public QDialog
{
    Q_OBJECT

public:
    explicit FormulaDlg(const QStringList &sourceColumns, QWidget *parent = nullptr);

    void setPlainText(const QString &text);
    QString toPlainText() const;

    QTextEdit *editor() const { return m_editor; }
    KListView *catalogView() const { return m_catalogView; }
    KListView *classView() const { return m_classView; }
    KListView *detailView() const { return m_detailView; }
    QLabel *descriptionLabel() const { return m_description; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

public Q_SLOTS:
    void catalogChanged(const QModelIndex &index);
    void classChanged(const QModelIndex &index);
    void detailChanged(const QModelIndex &index);
    void insertDetail(const QModelIndex &index);
    void insertPlus();
    void insertSubtract();
    void insertStar();
    void insertDivide();
    void insertEqual();
    void insertGreat();
    void insertLittle();
    void insertUnequa();
    void insertLBlacket();
    void insertRBlacket();

private:
    // Catalogue rows and the one class whose entries are wrapped in brackets.
    enum { DataSourceRow = 0, BuiltInColumnClass = 1 };

    void buildCatalog();
    void buildDescriptions();
    void buildToolBars();
    QStringListModel *addModel(const QStringList &entries);
    void insertText(const QString &text);

    QStringList m_sourceColumns;
    QTextEdit *m_editor = nullptr;
    QToolBar *m_arithmeticBar = nullptr;
    QToolBar *m_logicBar = nullptr;
    QToolBar *m_bracketBar = nullptr;
    KListView *m_catalogView = nullptr;
    KListView *m_classView = nullptr;
    KListView *m_detailView = nullptr;
    QLabel *m_description = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    CatalogModel *m_catalogModel = nullptr;
    QMap<int, QStringListModel *> m_classModels;
    // Key: catalogue row × 256 + class row.
    QMap<quint16, QStringListModel *> m_detailModels;
    QHash<QString, QString> m_descriptions;
};
